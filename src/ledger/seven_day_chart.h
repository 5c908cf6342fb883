#pragma once

#include <QString>
#include <QVector>

QT_BEGIN_NAMESPACE
class QChart;
QT_END_NAMESPACE

namespace store {
class Query;
}

namespace ledger {

struct DayTotal
{
    QString label; // "MM-dd"
    double amount = 0;
};

// The rows of the seven-day query (newest first) as bars in ascending date order.
QVector<DayTotal> sevenDayBars(const store::Query &query);

// The top of the value axis: just above the largest day, so every bar shows in full.
double sevenDayAxisMax(const QVector<DayTotal> &bars);

// "最近七次金额变化": one series of bars 40 per cent of the slot wide, a top-to-bottom
// gradient on white, no marks, legend or title; value labels turned upright.
QChart *sevenDayChart(const QVector<DayTotal> &bars);

} // namespace ledger
