#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

namespace billimport {

// The most fields kept of one record or worksheet row. A bill has a dozen or so
// columns; fields beyond this are stray text or a spreadsheet's empty cells far to the
// right, and no bill column can stand there, so they are passed over, not kept.
inline constexpr int MaxFields = 256;

// One record of a comma-separated text, with the line it starts on.
struct CsvRow
{
    int line = 0;
    QStringList fields;        // at most MaxFields
    bool unterminated = false; // a quote in it pairs with nothing; its fields are not whole
};

// Splits comma-separated text into records, one at a time: fields in double quotes may
// hold commas, line breaks and doubled quotes. A record whose quote pairs with nothing
// is given `unterminated`, and the lines after the quote's own are read as records
// again. Only the record being read is held, so a large text costs no more than itself.
class CsvReader
{
public:
    explicit CsvReader(const QString &text) : m_text(text) { }
    // The next record; lines of nothing but commas and blanks are passed over.
    // Nothing at the end of the text.
    std::optional<CsvRow> next();

private:
    const QString &m_text;
    qsizetype m_at = 0;
    int m_line = 1;
};

// Every record of a text at once, for small texts.
struct CsvText
{
    QVector<CsvRow> rows;
};
CsvText parseCsv(const QString &text);

} // namespace billimport
