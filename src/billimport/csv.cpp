#include "csv.h"

namespace billimport {

namespace {

// The most lines one quoted field may span. A bill's notes run to a few lines; a quote
// that would take in more is a stray one, and this bound keeps the reading after each
// stray quote short, so a hostile file cannot make it take time by the square of its size.
constexpr int MaxQuotedLines = 50;

// Reads the record that starts at `at` (on line `line`) and moves both past it. A
// quote that pairs with nothing up to the end of the text, or whose closing quote on
// a later line is followed by text (it paired with another field's quote), marks the
// record unterminated; reading then goes on from the line after the one the quote
// opened on, so one stray quote spoils one record only.
CsvRow readRecord(const QString &text, qsizetype &at, int &line)
{
    CsvRow row;
    row.line = line;
    QString field;
    bool quoted = false;
    bool fieldStarted = false;
    bool closedAcrossLines = false; // the last quoted field was closed on a later line
    qsizetype quoteAt = 0;
    int quoteLine = 0;

    // Text of fields past MaxFields is read over, not gathered.
    const auto keep = [&] { return row.fields.size() < MaxFields; };
    const auto endField = [&] {
        if (keep())
            row.fields.push_back(field);
        field.clear();
        fieldStarted = false;
        closedAcrossLines = false;
    };
    const auto malformed = [&] {
        if (keep())
            row.fields.push_back(field);
        row.unterminated = true;
        const qsizetype end = text.indexOf(u'\n', quoteAt);
        at = end < 0 ? text.size() : end + 1;
        line = quoteLine + 1;
        return row;
    };

    for (; at < text.size(); ++at) {
        const QChar character = text.at(at);
        if (quoted) {
            if (character == u'"') {
                if (at + 1 < text.size() && text.at(at + 1) == u'"') {
                    if (keep())
                        field += u'"';
                    ++at;
                } else {
                    quoted = false;
                    closedAcrossLines = line != quoteLine;
                }
            } else {
                if (character == u'\n' && ++line - quoteLine > MaxQuotedLines)
                    return malformed();
                if (keep())
                    field += character;
            }
            continue;
        }
        switch (character.unicode()) {
        case u',':
            endField();
            continue;
        case u'\r':
            continue;
        case u'\n':
            endField();
            ++at;
            ++line;
            return row;
        default:
            break;
        }
        if (closedAcrossLines)
            return malformed();
        if (character == u'"' && !fieldStarted && field.isEmpty()) {
            // A quote opens a quoted field only at its start; elsewhere it is text.
            quoted = true;
            quoteAt = at;
            quoteLine = line;
        } else if (keep()) {
            field += character;
        }
        fieldStarted = true;
    }
    if (quoted)
        return malformed();
    if (fieldStarted || !field.isEmpty() || !row.fields.isEmpty())
        endField();
    return row;
}

// Moves `at` past the line there when it holds nothing but commas and blanks, and
// says whether it did.
bool skipEmptyLine(const QString &text, qsizetype &at, int &line)
{
    for (qsizetype i = at; i < text.size(); ++i) {
        switch (text.at(i).unicode()) {
        case u',':
        case u' ':
        case u'\t':
        case u'\r':
            continue;
        case u'\n':
            at = i + 1;
            ++line;
            return true;
        default:
            return false;
        }
    }
    at = text.size();
    return true;
}

} // namespace

std::optional<CsvRow> CsvReader::next()
{
    while (m_at < m_text.size()) {
        // Empty lines are passed over without making a record of each, so a file of
        // nothing else is read quickly.
        if (skipEmptyLine(m_text, m_at, m_line))
            continue;
        CsvRow row = readRecord(m_text, m_at, m_line);
        if (!row.fields.isEmpty())
            return row;
    }
    return std::nullopt;
}

CsvText parseCsv(const QString &text)
{
    CsvText result;
    CsvReader reader(text);
    while (auto row = reader.next())
        result.rows.push_back(std::move(*row));
    return result;
}

} // namespace billimport
