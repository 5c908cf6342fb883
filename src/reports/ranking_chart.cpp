/*
 * Turns a query's label and value rows into a horizontal bar chart with one bar set, no legend,
 * margins or animation, value labels at the bar ends and a hidden value axis. A query with no
 * points gets a bare chart with no series or axes. The chart is created without a parent, so the
 * caller takes it over.
 */
#include "ranking_chart.h"

#include "widgets/charts.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QHorizontalBarSeries>
#include <QValueAxis>
#include <algorithm>

namespace reports {

QChart *rankingChart(const store::Query &query, const QString &labelField,
                     const QString &valueField, const QColor &color)
{
    const QVector<widgets::charts::Point> points
        = widgets::charts::points(query, labelField, valueField);
    auto *chart = new QChart;
    chart->legend()->hide();
    chart->setBackgroundRoundness(0);
    chart->setMargins(QMargins(0, 0, 0, 0));
    chart->setAnimationOptions(QChart::NoAnimation);
    if (points.isEmpty())
        return chart;

    auto *set = new QBarSet(valueField);
    set->setBrush(color);
    set->setBorderColor(color.darker(130));
    QStringList names;
    double high = 0;
    // Appended in reverse because a left category axis draws its first category at the bottom;
    // rows A, B, C go in as C, B, A and A ends up on top.
    for (auto it = points.crbegin(); it != points.crend(); ++it) {
        set->append(it->value);
        names << it->label;
        high = std::max(high, it->value);
    }
    auto *series = new QHorizontalBarSeries;
    series->append(set);
    series->setBarWidth(0.66);
    series->setLabelsVisible(true);
    series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    series->setLabelsFormat(QStringLiteral("@value"));
    // A high precision keeps the value labels from being rounded to the few digits Qt shows by
    // default.
    series->setLabelsPrecision(15);
    chart->addSeries(series);

    QFont small(QStringLiteral("宋体"));
    small.setPixelSize(11);
    set->setLabelFont(small);
    set->setLabelColor(QColor(0x33, 0x4a, 0x60));

    auto *categories = new QBarCategoryAxis;
    categories->append(names);
    categories->setLabelsFont(small);
    categories->setGridLineVisible(false);
    categories->setTruncateLabels(false);
    auto *values = new QValueAxis;
    // Room on the right for the value marks.
    values->setRange(0, high > 0 ? high * 1.45 : 1);
    values->setVisible(false);
    chart->addAxis(categories, Qt::AlignLeft);
    chart->addAxis(values, Qt::AlignBottom);
    series->attachAxis(categories);
    series->attachAxis(values);
    return chart;
}

} // namespace reports
