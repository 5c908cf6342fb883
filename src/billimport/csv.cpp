#include "csv.h"

namespace billimport {

CsvText parseCsv(const QString &text)
{
    CsvText result;
    CsvRow row;
    QString field;
    bool quoted = false;
    bool fieldStarted = false;
    int line = 1;
    row.line = 1;

    const auto endField = [&] {
        row.fields.push_back(field);
        field.clear();
        fieldStarted = false;
    };
    const auto endRow = [&] {
        endField();
        result.rows.push_back(row);
        row = {};
    };

    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar character = text.at(i);
        if (quoted) {
            if (character == u'"') {
                if (i + 1 < text.size() && text.at(i + 1) == u'"') {
                    field += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                if (character == u'\n')
                    ++line;
                field += character;
            }
            continue;
        }
        switch (character.unicode()) {
        case u'"':
            // A quote opens a quoted field only at its start; elsewhere it is text.
            if (!fieldStarted && field.isEmpty())
                quoted = true;
            else
                field += character;
            fieldStarted = true;
            break;
        case u',':
            endField();
            break;
        case u'\r':
            break;
        case u'\n':
            endRow();
            ++line;
            row.line = line;
            break;
        default:
            field += character;
            fieldStarted = true;
        }
    }
    if (quoted)
        result.unterminated = true;
    if (quoted || fieldStarted || !field.isEmpty() || !row.fields.isEmpty())
        endRow();
    return result;
}

} // namespace billimport
