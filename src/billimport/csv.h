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
    bool unterminated = false; // a quote in it pairs with nothing; its fields are not whole
};

// Splits comma-separated text into records: fields in double quotes may hold
// commas, line breaks and doubled quotes. A record whose quote pairs with nothing is
// kept `unterminated`, and the lines after the quote's own are read as records again.
struct CsvText
{
    QVector<CsvRow> rows;
};
CsvText parseCsv(const QString &text);

} // namespace billimport
