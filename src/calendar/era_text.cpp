/*
 * Builds the era-year text of a Gregorian year. It finds the kEraRows row whose start year is at
 * or before the year and whose next row starts after it, then joins that row's fields.
 */
#include "era_table.h"

#include <QStringList>

#include <array>

namespace calendar {

using namespace Qt::StringLiterals;

namespace {

int startYear(int row)
{
    // Each row's first field is parsed once, on first use, and the result is kept for all later
    // calls.
    static const std::array<int, kEraRowCount> starts = [] {
        std::array<int, kEraRowCount> a {};
        for (int i = 0; i < kEraRowCount; ++i) {
            const QStringView v(kEraRows[i]);
            a[i] = v.left(v.indexOf(u',')).trimmed().toInt();
        }
        return a;
    }();
    return starts[row];
}

} // namespace

QString eraText(int year)
{
    if (year >= 1949)
        return {};
    for (int i = 0; i + 1 < kEraRowCount; ++i) {
        const int start = startYear(i);
        if (start <= year && year < startYear(i + 1)) {
            QStringList f = QString::fromUtf16(kEraRows[i]).split(u',');
            for (QString &s : f)
                s = s.trimmed();
            while (f.size() < 7)
                f.append(QString());
            // With a start of 1862, the year 1864 gives "3年" and the start year itself gives "元年".
            const QString number = year == start ? u"元"_s : QString::number(year - start + 1);
            return u"["_s + f[3] + u"]"_s + f[4] + u" "_s + f[5] + u" "_s + f[6] + number + u"年"_s;
        }
    }
    return {};
}

} // namespace calendar
