// Every row of the reference sample must match the computed calendar in every column.
#include "calendar/chinese_date.h"
#include "temp_database.h"

#include <QDate>
#include <QFile>
#include <QStringList>
#include <QTextStream>

#include <gtest/gtest.h>

using namespace calendar;
using namespace Qt::StringLiterals;

namespace {

// Builds a line in the sample's column order, tab-joined, so it can be compared with the file's
// line as a whole. An out-of-range date yields a marker text that never equals a sample line.
QString computedRow(const QDate &date)
{
    const int y = date.year(), m = date.month(), d = date.day();
    LunarDate lunar;
    if (!lunarDate(y, m, d, &lunar))
        return u"(out of range)"_s;
    QString term;
    // Month m can hold only terms 2m-2 and 2m-1; terms 2 and 23 fall on 4 February and 21
    // December. The name index is shifted by 22 mod 24, so term 2 gets name 0 and terms 0 and 1 in
    // January get names 22 and 23.
    for (int k : {2 * m - 2, 2 * m - 1}) {
        const TermMoment t = solarTermMoment(y, k);
        if (t.month == m && t.day == d)
            term = solarTermName((k + 22) % 24);
    }
    return QStringList {date.toString(u"yyyy-MM-dd"_s),
                        QString::number(lunar.year),
                        QString::number(lunar.month),
                        lunar.leap ? u"1"_s : u"0"_s,
                        QString::number(lunar.day),
                        stemBranchName(yearStemBranchIndex(y, m, d)),
                        stemBranchName(monthStemBranchIndex(y, m, d)),
                        stemBranchName(dayStemBranchIndex(y, m, d)),
                        term,
                        animalName(animalIndex(lunar.year)),
                        starSignName(starSignIndex(m, d))}
        .join(u'\t');
}

// Blank lines are skipped. Every mismatch is reported with both lines before the count is checked,
// and the minimum row count makes a truncated or empty sample fail.
TEST(CalendarSample, EveryRowMatches)
{
    const QString path = testsupport::testDataPath(u"calendar-sample.tsv"_s);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text)) << qPrintable(path);
    QTextStream in(&file);
    const QString header = in.readLine();
    ASSERT_TRUE(header.startsWith(u"gdate\t"_s));

    int rows = 0, mismatches = 0;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.isEmpty())
            continue;
        ++rows;
        const QDate date = QDate::fromString(line.section(u'\t', 0, 0), u"yyyy-MM-dd"_s);
        ASSERT_TRUE(date.isValid()) << qPrintable(line);
        const QString got = computedRow(date);
        if (got != line) {
            ++mismatches;
            ADD_FAILURE() << "expected " << qPrintable(line) << "\n     got " << qPrintable(got);
        }
    }
    EXPECT_GT(rows, 10000);
    EXPECT_EQ(mismatches, 0);
}

} // namespace
