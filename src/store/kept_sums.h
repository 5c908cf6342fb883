#pragma once

#include <QString>
#include <QStringList>

namespace store {

class Connection;

// Sums kept current by the engine's triggers in the same statement as every write of
// entries (s_shouru), loans (s_jie), transfers (s_zhanghistory), categories and members:
//
// - k_month: per month (the first seven characters of the date), category id, member id
//   and account id as stored (NULLs kept as such), the entries' sum as an integer count
//   of 1/10 000 yuan, how many amounts were not NULL, how many were not whole numbers
//   as stored (so that a figure read from it has the type the plain sum gives), and
//   how many entries;
// - k_account: the same over the whole history per account, category and member;
// - k_day: the same per date as stored and category, for the entries whose member and
//   account exist (the daily journal's rows);
// - k_total: per account and kind (1 income, 2 expenditure, 3 borrowed, 4 lent,
//   5 transfers in, 6 transfers out) what the full rebuild of the account totals sums.
//
// z_zhanghu's total columns and balance are derived from k_total and the opening balance
// by refreshAccounts, exactly as the full rebuild computes them, at a cost that does not
// grow with the history. A direct write of those columns (the transfers page zeroes the
// transfer sums, the wipe zeroes them all) stands until the next refresh, as it stood
// until the next full rebuild before.
namespace kept {

// Creates the tables and triggers and fills them from the rows the file holds.
void create(Connection &connection);

// Engine SQL, for either engine, of the amount the kept row `row` (an alias) stands
// for: NULL where only empty amounts were booked, a whole number where every amount
// was one, else the nearest double, the figure and type the engine's sum of those
// entries gives.
QString amountOf(const QString &row);
// The same for the kept rows of a group taken together (in a GROUP BY): their counts
// are added first, one division per group.
QString totalOf(const QString &row);

// Fills the kept tables afresh from every row and derives the account totals from them
// (the repair for a file whose kept sums went wrong). In one transaction.
void rebuild(Connection &connection);

// Derives z_zhanghu's totals and balances from the kept tables (one row per account and
// kind).
void refreshAccounts(Connection &connection);

// The kept tables against a fresh grouping of the rows: one line per difference,
// empty when they agree. Changes nothing.
QStringList differences(Connection &connection);

// While one lives, the triggers keep nothing (for a wipe of every entry, or to run the
// full rebuild as a check). Must live inside a transaction; whoever suspends rebuilds
// or rolls back before the transaction commits.
class Suspension
{
public:
    explicit Suspension(Connection &connection);
    ~Suspension();
    Suspension(const Suspension &) = delete;
    Suspension &operator=(const Suspension &) = delete;

private:
    Connection &m_connection;
};

} // namespace kept
} // namespace store
