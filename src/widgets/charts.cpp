/*
 * Builds Qt Charts charts from a store::Query. points() reads each row's label column and value
 * column into Point pairs, and verticalBars, horizontalBars, twoBars and pie turn those pairs into
 * series on a fresh chart from newChart. The bar charts share barBrush for their fill, showValues
 * for the value marks, and bounds with addAxes for a value axis that keeps zero in range and adds
 * padding for the marks. makeView wraps a chart in a view, and setChart swaps a new chart into a
 * view and deletes the old one, so each refill builds a new chart rather than editing one.
 */
#include "charts.h"

#include "formats.h"
#include "store/query.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QGraphicsLayout>
#include <QHorizontalBarSeries>
#include <QHorizontalStackedBarSeries>
#include <QLinearGradient>
#include <QPieSeries>
#include <QValueAxis>
#include <cmath>

namespace widgets::charts {
namespace {

// Latin digits of the Ming face are wide; chart labels use the narrow "Arial" face
// (Chinese glyphs still come from the fallback fonts).
QFont chartFont(int pixels)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixels);
    return font;
}

QChart *newChart(const QString &title)
{
    // Every chart starts without a legend, animation or rounded corners, and with 4-pixel margins;
    // twoBars turns the legend back on afterwards.
    auto *chart = new QChart;
    chart->setTitle(title);
    chart->legend()->hide();
    chart->setBackgroundRoundness(0);
    chart->setMargins(QMargins(4, 4, 4, 4));
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    chart->setTitleFont(chartFont(12));
    chart->setAnimationOptions(QChart::NoAnimation);
    return chart;
}

QBrush barBrush(const QColor &color, bool gradient, Qt::Orientation orientation)
{
    if (!gradient)
        return color;
    // In ObjectBoundingMode the gradient runs over each bar's own box: top to bottom for vertical
    // bars and left to right for horizontal ones, so the full colour sits at the top or at the
    // right end and white at the other.
    QLinearGradient g(0, 0, orientation == Qt::Vertical ? 0 : 1,
                      orientation == Qt::Vertical ? 1 : 0);
    g.setCoordinateMode(QGradient::ObjectBoundingMode);
    g.setColorAt(0, orientation == Qt::Vertical ? color : Qt::white);
    g.setColorAt(1, orientation == Qt::Vertical ? Qt::white : color);
    return g;
}

void showValues(QAbstractBarSeries *series, bool on)
{
    series->setLabelsVisible(on);
    series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    series->setLabelsFormat(QStringLiteral("@value"));
    // The value is shown with up to 15 significant digits, so large amounts keep all their digits
    // instead of being rounded in the mark.
    series->setLabelsPrecision(15);
    for (QBarSet *set : series->barSets()) {
        set->setLabelColor(QColor(40, 48, 60));
        set->setLabelFont(chartFont(11));
    }
}

// Categories along one axis, values along the other, with room for the marks.
void addAxes(QChart *chart, QAbstractBarSeries *series, const QStringList &labels, double low,
             double high, const BarStyle &style, bool horizontal)
{
    auto *categories = new QBarCategoryAxis;
    categories->append(labels);
    categories->setLabelsAngle(style.labelAngle);
    categories->setLabelsFont(chartFont(11));
    auto *values = new QValueAxis;
    const double span = high - low;
    // The range is padded by 15% of the span on each side that has values and is pinned at 0
    // otherwise. Example: low -50, high 200 gives a span of 250 and a range of -87.5 to 237.5
    // before applyNiceNumbers rounds it outward. With no rows or all zeros the range is 0 to 1, so
    // the axis never collapses to a single point.
    values->setRange(low < 0 ? low - span * 0.15 : 0, high > 0 ? high + span * 0.15 : 1);
    // %g drops trailing zeros, so tick labels read 100 rather than 100.000000.
    values->setLabelFormat(QStringLiteral("%g"));
    values->applyNiceNumbers();
    values->setLabelsFont(chartFont(11));
    chart->addAxis(categories, horizontal ? Qt::AlignLeft : Qt::AlignBottom);
    chart->addAxis(values, horizontal ? Qt::AlignBottom : Qt::AlignLeft);
    series->attachAxis(categories);
    series->attachAxis(values);
}

QString labelText(const QVariant &value, const QString &labelFormat)
{
    // An invalid or null value gives an empty category label.
    if (!value.isValid() || value.isNull())
        return {};
    if (value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QDateTime) {
        // A date-time is shown by its date alone.
        const QDate d = value.toDate();
        return labelFormat.isEmpty() ? formats::date(d) : d.toString(labelFormat);
    }
    if (value.typeId() == QMetaType::QString) {
        // Grouped results may carry a date as ISO text.
        const QDate d = labelFormat.isEmpty() ? QDate() : formats::parseDate(value.toString());
        // The ISO text is parsed only when a labelFormat is given; without one, or when the text
        // is not a date, it is shown as it stands.
        return d.isValid() ? d.toString(labelFormat) : value.toString();
    }
    return formats::general(value);
}

void bounds(const QVector<Point> &pts, double &low, double &high)
{
    // Both bounds start at 0, so low is never above 0 and high never below it; an empty list
    // leaves both at 0.
    low = 0;
    high = 0;
    for (const Point &p : pts) {
        low = std::min(low, p.value);
        high = std::max(high, p.value);
    }
}

} // namespace

QVector<Point> points(const store::Query &query, const QString &labelField,
                      const QString &valueField, const QString &labelFormat)
{
    QVector<Point> out;
    const int l = query.fieldIndex(labelField), v = query.fieldIndex(valueField);
    // If either field is missing from the query, the list is empty and the chart has no bars.
    if (l < 0 || v < 0)
        return out;
    out.reserve(query.recordCount());
    for (int r = 0; r < query.recordCount(); ++r) {
        const auto amount = store::Money::fromVariant(query.value(r, v));
        // A value that store::Money::fromVariant does not turn into an amount, such as an empty
        // one, counts as 0.
        out.push_back({labelText(query.value(r, l), labelFormat), amount ? amount->toDouble() : 0});
    }
    return out;
}

QChart *verticalBars(const store::Query &query, const QString &labelField,
                     const QString &valueField, const BarStyle &style)
{
    const QVector<Point> pts = points(query, labelField, valueField, style.labelFormat);
    QChart *chart = newChart(style.title);
    auto *set = new QBarSet(valueField);
    set->setBrush(barBrush(style.color, style.gradient, Qt::Vertical));
    set->setBorderColor(style.color.darker(130));
    QStringList labels;
    for (const Point &p : pts) {
        set->append(p.value);
        labels << p.label;
    }
    auto *series = new QBarSeries;
    series->append(set);
    series->setBarWidth(style.barWidth);
    showValues(series, style.showValues);
    chart->addSeries(series);
    double low, high;
    bounds(pts, low, high);
    addAxes(chart, series, labels, low, high, style, false);
    return chart;
}

QChart *horizontalBars(const store::Query &query, const QString &labelField,
                       const QString &valueField, const BarStyle &style,
                       const std::function<QColor(int row)> &colorOf)
{
    const QVector<Point> pts = points(query, labelField, valueField, style.labelFormat);
    const int n = int(pts.size());
    QChart *chart = newChart(style.title);
    // Categories run bottom-up, so rows go in last first: the first row is on top.
    QStringList labels;
    // For example, rows A, B, C give the labels C, B, A, and the axis draws them upward from the
    // bottom, which puts A on top.
    for (int i = n - 1; i >= 0; --i)
        labels << pts[i].label;
    QAbstractBarSeries *series = nullptr;
    if (!colorOf) {
        auto *set = new QBarSet(valueField);
        set->setBrush(barBrush(style.color, style.gradient, Qt::Horizontal));
        set->setBorderColor(style.color.darker(130));
        // Values go in the same reversed order as the labels so that each bar stays with its
        // label.
        for (int i = n - 1; i >= 0; --i)
            set->append(pts[i].value);
        series = new QHorizontalBarSeries;
        series->append(set);
    } else {
        // One set per row, stacked, so that every bar can have its own colour.
        series = new QHorizontalStackedBarSeries;
        // Example with three rows: row 0's set holds its value in slot 2 (the top slot) and zeros
        // in slots 0 and 1. Stacking adds nothing for the zeros, so each slot shows exactly one
        // coloured bar. colorOf still receives the row's original index.
        for (int i = 0; i < n; ++i) {
            auto *set = new QBarSet(pts[i].label);
            const QColor c = colorOf(i);
            set->setBrush(barBrush(c, style.gradient, Qt::Horizontal));
            set->setBorderColor(c.darker(130));
            for (int slot = 0; slot < n; ++slot)
                set->append(slot == n - 1 - i ? pts[i].value : 0.0);
            series->append(set);
        }
    }
    series->setBarWidth(style.barWidth);
    showValues(series, style.showValues);
    chart->addSeries(series);
    double low, high;
    bounds(pts, low, high);
    addAxes(chart, series, labels, low, high, style, true);
    return chart;
}

QChart *twoBars(const store::Query &query, const QString &labelField, const SeriesColumn &first,
                const SeriesColumn &second, const BarStyle &style)
{
    QChart *chart = newChart(style.title);
    auto *series = new QBarSeries;
    QStringList labels;
    double low = 0, high = 0;
    // Both columns are read from the same query and label field, so the labels are cleared and
    // rebuilt on each pass and the second pass's list is the one kept. low and high are merged
    // over both columns so that a single value axis fits them both.
    for (const SeriesColumn *column : {&first, &second}) {
        const QVector<Point> pts = points(query, labelField, column->valueField, style.labelFormat);
        auto *set = new QBarSet(column->name);
        // An invalid column colour falls back to the style's colour.
        const QColor c = column->color.isValid() ? column->color : style.color;
        set->setBrush(barBrush(c, style.gradient, Qt::Vertical));
        set->setBorderColor(c.darker(130));
        labels.clear();
        for (const Point &p : pts) {
            set->append(p.value);
            labels << p.label;
        }
        double l, h;
        bounds(pts, l, h);
        low = std::min(low, l);
        high = std::max(high, h);
        series->append(set);
    }
    series->setBarWidth(style.barWidth);
    showValues(series, style.showValues);
    chart->addSeries(series);
    addAxes(chart, series, labels, low, high, style, false);
    chart->legend()->show();
    chart->legend()->setAlignment(Qt::AlignTop);
    return chart;
}

QChart *pie(const store::Query &query, const QString &labelField, const QString &valueField,
            const PieStyle &style)
{
    QChart *chart = newChart(style.title);
    auto *series = new QPieSeries;
    // No labelFormat is passed here, so dates in the label field use the default date format.
    for (const Point &p : points(query, labelField, valueField)) {
        const QString label = style.showValues
            ? p.label + u' ' + formats::general(store::Money::fromDouble(p.value))
            : p.label;
        // Slices need a non-negative size, so the magnitude is used, while the label keeps the
        // sign through the signed value.
        QPieSlice *slice = series->append(label, std::fabs(p.value));
        slice->setLabelVisible(true);
        slice->setLabelFont(chartFont(11));
        slice->setBorderColor(Qt::white);
    }
    // The pie takes 55% of the plot area, which leaves room around it for the slice labels.
    series->setPieSize(0.55);
    chart->addSeries(series);
    return chart;
}

QChartView *makeView(QChart *chart, QWidget *parent)
{
    auto *view = new QChartView(chart, parent);
    view->setRenderHint(QPainter::Antialiasing);
    view->setRubberBand(QChartView::NoRubberBand);
    view->setFrameShape(QFrame::NoFrame);
    return view;
}

void setChart(QChartView *view, QChart *chart)
{
    // QChartView::setChart takes the new chart but does not delete the one it held, so the old one
    // is deleted here. Passing the chart already shown skips the delete, which would otherwise
    // free the chart now on screen.
    QChart *old = view->chart();
    view->setChart(chart);
    if (old != chart)
        delete old;
}

} // namespace widgets::charts
