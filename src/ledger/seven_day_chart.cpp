/*
 * Turns the seven-day query into bar data and builds a Qt Charts bar chart from it, with
 * sevenDayAxisMax choosing a rounded top for the value axis. The functions share no state. The
 * returned chart has no parent. The series and axes created here pass to the chart when they are
 * added.
 */
#include "seven_day_chart.h"

#include "store/query.h"
#include "widgets/grid_columns.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QGraphicsLayout>
#include <QLinearGradient>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

namespace ledger {

using namespace Qt::StringLiterals;

// Value axis intervals: few enough that upright labels of five digits fit.
constexpr int AxisSteps = 3;

QVector<DayTotal> sevenDayBars(const store::Query &query)
{
    QVector<DayTotal> bars;
    const int date = query.fieldIndex(u"s_date"_s);
    const int sum = query.fieldIndex(u"aaa"_s);
    // A query lacking either column gives no bars, and the chart is then empty.
    if (date < 0 || sum < 0)
        return bars;
    // Walks the rows from last to first, so rows that arrive newest first come out oldest first.
    for (int r = query.recordCount() - 1; r >= 0; --r) {
        const auto amount = store::Money::fromVariant(query.value(r, sum));
        bars.push_back(
            {query.value(r, date).toDate().toString(u"MM-dd"_s), amount ? amount->toDouble() : 0});
    }
    return bars;
}

double sevenDayAxisMax(const QVector<DayTotal> &bars)
{
    double high = 0;
    for (const DayTotal &b : bars)
        high = std::max(high, b.amount);
    // With no positive amount, the axis runs up to AxisSteps, one unit per step.
    if (high <= 0)
        return AxisSteps;
    // 10 % headroom, split into round steps so every tick label is a short number.
    const double step = high * 1.1 / AxisSteps;
    const double magnitude = std::pow(10.0, std::floor(std::log10(step)));
    // Takes the first multiplier whose step covers the need. Example: high 1234 gives step
    // 1234·1.1/3 ≈ 452.5 and magnitude 100. The first m with m·100 ≥ 452.5 is 5, so the top is
    // 3·500 = 1500, with ticks at 0, 500, 1000 and 1500.
    for (const double m : {1.0, 1.5, 2.0, 2.5, 3.0, 4.0, 5.0, 6.0, 8.0}) {
        if (m * magnitude >= step)
            return AxisSteps * m * magnitude;
    }
    return AxisSteps * 10 * magnitude;
}

QChart *sevenDayChart(const QVector<DayTotal> &bars)
{
    auto *chart = new QChart;
    chart->legend()->hide();
    chart->setBackgroundRoundness(0);
    chart->setMargins(QMargins(0, 16, 4, 0)); // room for the top value label
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    chart->setAnimationOptions(QChart::NoAnimation);

    const QColor color = widgets::colors::SkyBlue.darker(125);
    auto *set = new QBarSet(u"aaa"_s);
    QLinearGradient fade(0, 0, 0, 1);
    // ObjectBoundingMode makes 0..1 span each bar's own box, so every bar fades from the colour to
    // white whatever its height.
    fade.setCoordinateMode(QGradient::ObjectBoundingMode);
    fade.setColorAt(0, color);
    fade.setColorAt(1, Qt::white);
    set->setBrush(fade);
    set->setBorderColor(color.darker(130));
    QStringList labels;
    double low = 0;
    for (const DayTotal &b : bars) {
        set->append(b.amount);
        labels << b.label;
        // low starts at 0 and drops only for a negative amount, so the axis begins at zero unless
        // a day is below it.
        low = std::min(low, b.amount);
    }
    auto *series = new QBarSeries;
    series->append(set);
    series->setBarWidth(0.4);
    series->setLabelsVisible(false);
    chart->addSeries(series);

    auto *days = new QBarCategoryAxis;
    days->append(labels);
    QFont small = days->labelsFont();
    small.setPixelSize(9);
    days->setLabelsFont(small);
    days->setLabelsAngle(-90); // whole labels in the narrow slots
    auto *amounts = new QValueAxis;
    amounts->setRange(low, sevenDayAxisMax(bars));
    amounts->setLabelFormat(u"%g"_s);
    // Four ticks mark three intervals; with a zero bottom, each tick lands on a multiple of the
    // rounded step.
    amounts->setTickCount(AxisSteps + 1);
    amounts->setLabelsAngle(270);
    amounts->setLabelsFont(small);
    days->setLabelsBrush(QColor(60, 60, 60));
    amounts->setLabelsBrush(QColor(60, 60, 60));
    chart->addAxis(days, Qt::AlignBottom);
    chart->addAxis(amounts, Qt::AlignLeft);
    series->attachAxis(days);
    series->attachAxis(amounts);
    return chart;
}

} // namespace ledger
