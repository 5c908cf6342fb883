#pragma once

#include <QDate>
#include <QString>

namespace bench {

// What a generated benchmark database holds.
struct BenchData
{
    qint64 entries = 0;
    int loans = 0;
    int transfers = 0;
    QDate firstDay;
    QDate lastDay;
};

// Makes a new encrypted database at `path` for timing pages on realistic volumes:
// the starter data (about 45 categories of both classes), four members, five
// accounts with opening balances, `entries` income and expenditure entries spread
// evenly over the ten years ending on `lastDay` (amounts with cents, notes from a
// small pool, a few without a note), a few hundred loans and transfers, and the
// account totals rebuilt. The same seed gives the same data. Entries are written
// in one transaction through prepared statements, so a million take seconds.
// Refuses to overwrite an existing file (throws store::StoreError).
BenchData createBenchmarkDatabase(const QString &path, const QString &password, qint64 entries,
                                  const QDate &lastDay = QDate::currentDate(),
                                  quint64 seed = 20120305);

} // namespace bench
