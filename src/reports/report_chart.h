#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

QT_BEGIN_NAMESPACE
class QChart;
QT_END_NAMESPACE

namespace store {
class Query;
}

namespace reports {

// One series of a month chart: a value per month, empty where the month has none.
struct MonthSeries
{
    QString name; // shown in the legend when there are two series
    QColor color;
    QVector<std::optional<double>> values;
};

// Reads a series from a query: one value per row, NULL as empty.
MonthSeries seriesOf(const store::Query &query, const QString &valueField, const QString &name,
                     const QColor &color);
QStringList labelsOf(const store::Query &query, const QString &labelField);

// Vertical bars per month, side by side when there are several series, each bar
// with its value written above it (turned upright where the bars are too narrow
// for the text; empty months get neither bar nor mark). The value axis starts at 0
// with room above the highest bar for its mark. Without any month the chart shows
// the note "没有数据" instead of axes.
QChart *monthBars(const QString &title, const QStringList &months,
                  const QVector<MonthSeries> &series);

// The note an empty chart shows; empty when the chart has bars.
QString chartNote(const QChart *chart);

} // namespace reports
