#include "report_chart.h"

#include "store/money.h"
#include "store/query.h"
#include "widgets/formats.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QFontMetricsF>
#include <QGraphicsLayout>
#include <QGraphicsSimpleTextItem>
#include <QLegend>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <memory>

namespace reports {
namespace {

using namespace Qt::StringLiterals;

constexpr qreal BarShare = 0.7; // of a month's slot, shared by its bars
constexpr int NoteKey = 1;      // item data key marking the empty chart's note

// Latin digits of the Ming face are wide; chart texts use the narrow "Arial" face,
// Chinese glyphs come from the fallback fonts.
QFont chartFont(int pixels, bool bold = false)
{
    QFont font(u"Arial"_s);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

QString valueText(double value)
{
    // A bar's value came from an amount and reads back as one; at the very end of
    // money's range the double may not, and is written as the number it is.
    const auto amount = store::Money::fromVariant(value);
    return amount ? widgets::formats::general(*amount) : widgets::formats::general(value);
}

// The marks above the bars, placed again whenever the plot area moves.
class ValueMarks
{
public:
    ValueMarks(QChart *chart, QBarSeries *series, const QVector<MonthSeries> &data)
        : m_chart(chart), m_series(series), m_sets(int(data.size()))
    {
        const QFont font = chartFont(11);
        for (int s = 0; s < data.size(); ++s) {
            for (int m = 0; m < data[s].values.size(); ++m) {
                if (!data[s].values[m])
                    continue;
                auto *item = new QGraphicsSimpleTextItem(valueText(*data[s].values[m]), chart);
                item->setFont(font);
                item->setBrush(QColor(40, 48, 60));
                item->setZValue(10);
                m_marks.push_back({item, s, m, *data[s].values[m]});
            }
        }
        m_months = data.isEmpty() ? 0 : int(data.first().values.size());
    }

    void place()
    {
        const QRectF plot = m_chart->plotArea();
        if (m_months == 0 || plot.isEmpty())
            return;
        const qreal slot = plot.width() / m_months;
        const qreal bar = slot * BarShare / m_sets;
        // Upright marks where the widest one would run into its neighbour.
        qreal widest = 0;
        for (const Mark &m : m_marks)
            widest = std::max(widest, m.item->boundingRect().width());
        const bool upright = widest + 4 > bar * m_sets && widest + 2 > slot / m_sets;
        for (const Mark &m : m_marks) {
            const QPointF top = m_chart->mapToPosition(QPointF(m.month, m.value), m_series);
            const qreal centre
                = plot.left() + slot * m.month + slot * (1 - BarShare) / 2 + bar * (m.set + 0.5);
            const QRectF r = m.item->boundingRect();
            if (upright) {
                m.item->setRotation(-90);
                // Turned about its top-left corner: the text now runs upwards from there.
                m.item->setPos(centre - r.height() / 2, top.y() - 3);
            } else {
                m.item->setRotation(0);
                m.item->setPos(centre - r.width() / 2, top.y() - r.height() - 1);
            }
        }
    }

private:
    struct Mark
    {
        QGraphicsSimpleTextItem *item;
        int set;
        int month;
        double value;
    };
    QChart *m_chart;
    QBarSeries *m_series;
    int m_sets;
    int m_months = 0;
    QVector<Mark> m_marks;
};

QChart *newChart(const QString &title)
{
    auto *chart = new QChart;
    chart->setTitle(title);
    chart->setTitleFont(chartFont(13, true));
    chart->legend()->hide();
    chart->setBackgroundRoundness(0);
    chart->setMargins(QMargins(6, 6, 6, 6));
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    chart->setAnimationOptions(QChart::NoAnimation);
    return chart;
}

void addNote(QChart *chart)
{
    auto *note = new QGraphicsSimpleTextItem(u"没有数据"_s, chart);
    note->setFont(chartFont(14));
    note->setBrush(QColor(110, 120, 135));
    note->setData(NoteKey, true);
    const auto centre = [chart, note] {
        const QRectF r = note->boundingRect();
        const QRectF area = chart->boundingRect();
        note->setPos(area.center().x() - r.width() / 2, area.center().y() - r.height() / 2);
    };
    QObject::connect(chart, &QGraphicsWidget::geometryChanged, chart, centre);
    centre();
}

// A top for the value axis: the highest bar plus room for its mark, made of five
// equal ticks of a round step (1, 1.5, 2, 2.5, 3, 4, 5, 6 or 8 times a power of ten).
double tickStep(double high, bool roomForUpright)
{
    if (high <= 0)
        return 0.2;
    const double wanted = high * (roomForUpright ? 1.3 : 1.12) / 5;
    const double power = std::pow(10.0, std::floor(std::log10(wanted)));
    for (const double step : {1.0, 1.5, 2.0, 2.5, 3.0, 4.0, 5.0, 6.0, 8.0}) {
        if (step * power >= wanted)
            return step * power;
    }
    return 10 * power;
}

} // namespace

MonthSeries seriesOf(const store::Query &query, const QString &valueField, const QString &name,
                     const QColor &color)
{
    MonthSeries s {name, color, {}};
    const int column = query.fieldIndex(valueField);
    for (int row = 0; column >= 0 && row < query.recordCount(); ++row) {
        const auto amount = store::Money::fromVariant(query.value(row, column));
        s.values.push_back(amount ? std::optional<double>(amount->toDouble()) : std::nullopt);
    }
    return s;
}

QStringList labelsOf(const store::Query &query, const QString &labelField)
{
    QStringList out;
    const int column = query.fieldIndex(labelField);
    for (int row = 0; column >= 0 && row < query.recordCount(); ++row)
        out << query.value(row, column).toString();
    return out;
}

QChart *monthBars(const QString &title, const QStringList &months,
                  const QVector<MonthSeries> &series)
{
    QChart *chart = newChart(title);
    if (months.isEmpty() || series.isEmpty()) {
        addNote(chart);
        return chart;
    }

    auto *bars = new QBarSeries;
    double high = 0;
    int marks = 0;
    for (const MonthSeries &s : series) {
        auto *set = new QBarSet(s.name);
        set->setBrush(s.color);
        set->setBorderColor(s.color.darker(140));
        for (const std::optional<double> &v : s.values) {
            set->append(v.value_or(0));
            high = std::max(high, v.value_or(0));
            marks += v ? 1 : 0;
        }
        bars->append(set);
    }
    bars->setBarWidth(BarShare);
    chart->addSeries(bars);

    auto *axisX = new QBarCategoryAxis;
    axisX->append(months);
    axisX->setLabelsFont(chartFont(11));
    axisX->setTruncateLabels(false);
    axisX->setGridLineVisible(false);
    // Many months side by side: the month names stand upright to stay whole.
    if (months.size() > 14)
        axisX->setLabelsAngle(-90);
    auto *axisY = new QValueAxis;
    const double step = tickStep(high, marks > 12);
    axisY->setRange(0, step * 5);
    axisY->setTickCount(6);
    axisY->setLabelFormat(step >= 1 && step == std::floor(step) ? u"%.0f"_s : u"%.2f"_s);
    axisY->setLabelsFont(chartFont(11));
    chart->addAxis(axisX, Qt::AlignBottom);
    chart->addAxis(axisY, Qt::AlignLeft);
    bars->attachAxis(axisX);
    bars->attachAxis(axisY);

    if (series.size() > 1) {
        chart->legend()->show();
        chart->legend()->setAlignment(Qt::AlignTop);
        chart->legend()->setFont(chartFont(12));
    }

    auto marksOf = std::make_shared<ValueMarks>(chart, bars, series);
    QObject::connect(chart, &QChart::plotAreaChanged, chart, [marksOf] { marksOf->place(); });
    return chart;
}

QString chartNote(const QChart *chart)
{
    for (const QGraphicsItem *item : chart->childItems()) {
        if (item->data(NoteKey).toBool())
            return static_cast<const QGraphicsSimpleTextItem *>(item)->text();
    }
    return {};
}

} // namespace reports
