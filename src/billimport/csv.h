#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

namespace billimport {

// One record of a comma-separated text, with the line it starts on.
struct CsvRow
{
    int line = 0;
    QStringList fields;
};

// Splits comma-separated text into records: fields in double quotes may hold
// commas, line breaks and doubled quotes. A quote left open at the end makes the
// last record `unterminated`.
struct CsvText
{
    QVector<CsvRow> rows;
    bool unterminated = false;
};
CsvText parseCsv(const QString &text);

} // namespace billimport
