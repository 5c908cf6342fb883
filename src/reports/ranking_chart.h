#pragma once

#include <QColor>
#include <QString>

QT_BEGIN_NAMESPACE
class QChart;
QT_END_NAMESPACE

namespace store {
class Query;
}

namespace reports {

// A ranking as one series of horizontal bars in one colour, the query's first row
// at the top, each bar marked with its value. The bars and the category names are
// added bottom row first, so the names and bars line up without reversing an axis.
QChart *rankingChart(const store::Query &query, const QString &labelField,
                     const QString &valueField, const QColor &color);

} // namespace reports
