#pragma once

// Pieces shared by the timed cases.
#include "bench_cases.h"
#include "bench_timing.h"
#include "raw_sql.h"

#include "store/query.h"

#include <memory>

namespace bench {

// s_z_all and v_flbb written out over the base tables. The engine's sum() is
// replaced by the store's exact one on this handle, so the yardstick adds with
// the built-in total() instead.
inline const std::string Entries
    = " FROM s_shouru e JOIN s_fenlei c ON e.f_fenleiid = c.id "
      "JOIN s_fenlei p ON c.f_id = p.id JOIN s_user u ON e.s_userid = u.id "
      "JOIN z_zhanghu a ON e.s_zhanghuid = a.id ";
inline const std::string EntriesByCategory
    = " FROM s_shouru e JOIN s_fenlei c ON e.f_fenleiid = c.id "
      "JOIN s_fenlei p ON c.f_id = p.id ";

std::string iso(const QDate &day);
QString isoText(const QDate &day);
store::Money moneyOf(const QVariant &value);
store::Money moneyOf(const RawValue &value);
// Row count and the sums of one or two money columns (-1: none).
Outcome outcomeOf(const store::Query &query, int first, int second = -1);
Outcome outcomeOf(const std::vector<RawRow> &rows, int first, int second = -1);
Outcome &operator+=(Outcome &a, const Outcome &b);

using QueryPtr = std::shared_ptr<store::Query>;
QueryPtr makeQuery(store::Connection &db, const QString &sql = {});

// The report pages, the budget and the totals rebuild (bench_reports.cpp).
std::vector<Case> reportCases(const Context &context);
// The journal, category and member report pages (bench_report_pages.cpp).
std::vector<Case> reportPageCases(const Context &context);

} // namespace bench
