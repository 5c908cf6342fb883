#pragma once

#include "store/class_letter.h"
#include "store/statement.h"

#include <QDate>
#include <QString>

// What the journal, category and member reports send, in the pages' dialect.
// Dates go in as "yyyy-MM-dd" text, names and class letters as bound values.
namespace reports::report_sql {

// -- daily journal ---------------------------------------------------------------------

// Empties the journal's scratch table.
store::Statement clearJournal();
// One row per day of the range with its income (s_a) or expenditure (s_b) sum.
store::Statement journalIncome(const QDate &from, const QDate &to);
store::Statement journalExpenditure(const QDate &from, const QDate &to);
// One line per day of the scratch table, newest first: x_d, a, b.
store::Statement journalSummary();
// The entries of one day of the class.
store::Statement journalDetails(store::EntryClass entryClass, const QString &day);

// -- category report ----------------------------------------------------------------------

// From this many entries (the highest entry id) the category report adds up kept month
// sums; below it, reading the range's entries through the category-and-date index is
// as cheap and needs no splitting of the range.
inline constexpr int KeptCategorySumsFrom = 20000;

// Totals per top category of a class over the range: 项目, 金额.
store::Statement categoryTotals(const QDate &from, const QDate &to, store::EntryClass entryClass);
// Totals per second-level category of one top category of the class: 项目, 金额.
store::Statement categoryBreakdown(const QDate &from, const QDate &to, const QString &topName,
                                   store::EntryClass entryClass);
// The top categories of a class (f_name).
store::Statement topCategories(store::EntryClass entryClass);
// The second-level categories of the top category of that name and class (f_name).
store::Statement subCategories(const QString &topName, store::EntryClass entryClass);
// Monthly sums over the range (aadate "yyyy-mm", YYY) of a top category, or of a
// second-level category, within the class.
store::Statement monthlyOfTop(const QString &topName, store::EntryClass entryClass,
                              const QDate &from, const QDate &to);
store::Statement monthlyOfSub(const QString &subName, store::EntryClass entryClass,
                              const QDate &from, const QDate &to);

// -- member report ---------------------------------------------------------------------

store::Statement memberNames();
// Empties the member report's scratch table.
store::Statement clearMembers();
// One row per month and member of the range with its income (s_s) or expenditure (s_z).
store::Statement memberIncome(const QDate &from, const QDate &to);
store::Statement memberExpenditure(const QDate &from, const QDate &to);
// Rows per member and month (sname, sdate, s_s, s_z); every member, or one.
store::Statement memberTable();
store::Statement memberTableOf(const QString &member);
// Rows per month (sdate, s_s, s_z); every member, or one.
store::Statement memberChart();
store::Statement memberChartOf(const QString &member);

} // namespace reports::report_sql
