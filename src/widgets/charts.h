#pragma once

#include "grid_columns.h"

#include <QColor>
#include <QString>
#include <QVector>
#include <functional>

class QWidget;

QT_BEGIN_NAMESPACE
class QChart;
class QChartView;
QT_END_NAMESPACE

namespace store {
class Query;
}

// Chart helpers over Qt Charts, each filled from two columns of a query: one that
// names a bar or slice and one that gives its value. Charts are made anew for each
// fill; setChart() puts one in a view and frees the one it replaces.
namespace widgets::charts {

struct Point
{
    QString label;
    double value = 0; // an empty value counts as 0
};

// The label and value of every row, in row order. Dates in the label field are
// written with labelFormat (Qt date pattern, e.g. "MM-dd"); other values as shown
// in grids.
QVector<Point> points(const store::Query &query, const QString &labelField,
                      const QString &valueField, const QString &labelFormat = {});

struct BarStyle
{
    QColor color = colors::SkyBlue;
    bool gradient = false;  // each bar fades from its colour to white, top to bottom
    bool showValues = true; // a mark with the value at the end of each bar
    qreal barWidth = 0.6;   // share of the slot
    QString title;          // none when empty
    QString labelFormat;    // for date labels
    int labelAngle = 0;     // of the category labels; -90 keeps them whole in narrow slots
};

// One series of vertical bars.
QChart *verticalBars(const store::Query &query, const QString &labelField,
                     const QString &valueField, const BarStyle &style = {});

// One series of horizontal bars, the first row at the top. colorOf gives each bar's
// colour by row; without it every bar has style.color.
QChart *horizontalBars(const store::Query &query, const QString &labelField,
                       const QString &valueField, const BarStyle &style = {},
                       const std::function<QColor(int row)> &colorOf = {});

struct SeriesColumn
{
    QString valueField;
    QString name; // shown in the legend
    QColor color;
};

// Two series of vertical bars side by side in each slot, with a legend.
QChart *twoBars(const store::Query &query, const QString &labelField, const SeriesColumn &first,
                const SeriesColumn &second, const BarStyle &style = {});

struct PieStyle
{
    QString title;
    bool showValues = true; // slice labels "name value"; else "name"
};

// One slice per row, labelled. Slice sizes are the values' magnitudes (a negative
// balance still gets its slice); labels show the values with their sign.
QChart *pie(const store::Query &query, const QString &labelField, const QString &valueField,
            const PieStyle &style = {});

// A chart view with antialiasing and no zoom or panning.
QChartView *makeView(QChart *chart, QWidget *parent = nullptr);
// Shows chart in view and deletes the chart it held before.
void setChart(QChartView *view, QChart *chart);

} // namespace widgets::charts
