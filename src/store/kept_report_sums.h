#pragma once

#include <QString>
#include <QStringList>

namespace store {

class Connection;

// Version 6: the journal's and the member report's sums kept by every write, so that
// a report over the whole history reads one row per day or per month and member.
void addReportSums(Connection &connection);
void addReportSumsOnServer(Connection &connection);

namespace kept {

// The report sums (see kept_sums.h for the units and counts every kept table holds):
//
// - k_day_class: per date as stored and class ('S' income, 'Z' expenditure, by the
//   top category of the entry's category, as the entry view joins them), for the
//   entries whose member and account exist: the journal's rows;
// - k_month_member: per month, member id and class, for the entries whose account
//   exists: the member report's rows (the member is joined when read);
// - k_month_category: per month and category id, for every entry: the category
//   report's rows (the categories are joined when read).
//
// Both are counted again when a category, member or account that entries name comes,
// goes or moves; a write of entries changes one row of each.

// Creates the tables and triggers and fills them (the other kept tables must exist).
void createReportSums(Connection &connection);
// Fills them afresh from the other kept tables and the entries.
void fillReportSums(Connection &connection);
// Them against a fresh grouping: one line per difference.
QStringList reportSumDifferences(Connection &connection);

// Engine SQL pieces shared by the kept tables' triggers.
namespace detail {
QString units(const QString &x);
QString isAmount(const QString &x);
QString isFraction(const QString &x);
QString keepRow(const QString &table, const QStringList &columns, const QStringList &values,
                const QString &amount, int sign, bool withFractions, bool dropEmpty,
                const QString &condition = QStringLiteral("1"));
QString trigger(const QString &name, const QString &event, const QString &body,
                const QString &when = QStringLiteral("1"));
QStringList missing(Connection &connection, const QString &what, const QString &a,
                    const QString &b);
} // namespace detail

} // namespace kept
} // namespace store
