// What the accounts page, the transfers page and the totals rebuild send, taken from
// their statement builders and run in order on a starter database holding the shared
// data set: every statement must translate, run and give what the page relies on.
#include "../store/page_statements.h"

#include "accounts/account_totals.h"
#include "accounts/accounts_statements.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using namespace pagestatements;
namespace sql = accounts::sql;

// Derived totals of account 1 to 4 after a rebuild; nullptr: NULL.
using Totals = std::vector<std::vector<const char *>>;

void expectAllTotals(store::Connection &db, const Totals &totals)
{
    for (std::size_t i = 0; i < totals.size(); ++i)
        expectTotals(db, int(i + 1), totals[i]);
}

// Every statement of the rebuild as its own case; the last checks the totals, and
// that the routine itself, sending the same statements, gives them again.
void addRebuild(std::vector<Case> &c, const std::string &prefix, const Totals &totals)
{
    int n = 0;
    for (const store::Statement &statement : sql::accountTotals())
        c.push_back(sent(prefix + "_" + std::to_string(++n), statement));
    c.back().check = [totals](Outcome &r) {
        expectAllTotals(r.db, totals);
        EXPECT_EQ(count(r.db, u"x_chu"_s), 2); // the lost account's loan changes nothing
        Query q(r.db);
        accounts::rebuildAccountTotals(q);
        expectAllTotals(r.db, totals);
    };
}

std::vector<Case> buildCases()
{
    std::vector<Case> c;
    auto add = [&c](Case k) { c.push_back(std::move(k)); };

    // The loans register has stored what is outstanding before the main window rebuilds.
    add({"setup_loansOutstanding", u"update s_jie set  j_yuMoney=j_chuMoney-j_ruMoney"_s});
    addRebuild(c, "mainWindow_RebuildAccountTotals",
               {{"288.8", "86.6", "0", "800.5", "300", "50.25", "-248.55"},
                {"5800.3", "1800.7", "2000", "0", "0", "300", "6699.6"},
                {"0.7", "100.2", "0", "0", "50.25", "0", "1.25"},
                {"0", "0", "0", "0", "0", "0", nullptr}}); // no opening balance

    // Accounts page.
    add(sent("accounts_FormCreate", sql::accountGrid(), [](Outcome &r) {
        expectRows(r, 4);
        const int cash = rowOf(*r.rows, u"编号"_s, u"1"_s);
        ASSERT_GE(cash, 0);
        expectMoney(cell(*r.rows, cash, u"收入\u3000"_s), "288.8");
        expectMoney(cell(*r.rows, cash, u"余额"_s), "-248.55");
    }));
    add(sent("accounts_Button9Click_openingBalances", sql::zeroMissingOpeningBalances(),
             [](Outcome &r) {
                 EXPECT_EQ(r.changed, 1);
                 expectMoney(account(r.db, 4, u"z_qcje"_s), "0");
             }));
    add(sent("accounts_TabSheet6Show", sql::accountCharts(), [](Outcome &r) {
        expectRows(r, 4);
        const int bank = rowOf(*r.rows, u"账户名称"_s, u"银行卡"_s);
        ASSERT_GE(bank, 0);
        expectMoney(cell(*r.rows, bank, u"余额"_s), "6699.6");
        expectMoney(cell(*r.rows, bank, u"收入"_s), "5800.3");
        expectMoney(cell(*r.rows, bank, u"支出"_s), "1800.7");
    }));
    add(sent("accounts_Button28Click_guard_used", sql::entriesOfAccount(3),
             rows(2 + kCentEntries)));
    add(sent("accounts_Button28Click_guard_unused", sql::entriesOfAccount(4), rows(0)));

    // Transfers page.
    add(sent("transfers_accountList", sql::accountNames(), rows(4)));
    add(sent("transfers_Button41Click", sql::transferList(QDate(2012, 3, 1), QDate(2012, 3, 31)),
             [](Outcome &r) {
                 expectRows(r, 2); // both ends of the range count
                 const int row = rowOf(*r.rows, u"id"_s, u"2"_s);
                 ASSERT_GE(row, 0);
                 expectMoney(cell(*r.rows, row, u"转账金额"_s), "50.25");
                 EXPECT_EQ(text(*r.rows, row, u"转账时间"_s), u"2012-03-31"_s);
             }));
    add(sent("transfers_Button41Click_narrow",
             sql::transferList(QDate(2012, 3, 4), QDate(2012, 3, 30)), rows(0)));

    // ---- destructive chores, last ----

    // Transfers: a delete zeroes the transfer sums of every account, balances stay.
    add(sent("transfers_Button39Click", sql::deleteTransfer(1),
             [](Outcome &r) { EXPECT_EQ(r.changed, 1); }));
    add(sent("transfers_Button39Click_zeroIn", sql::zeroTransfersIn(), [](Outcome &r) {
        EXPECT_EQ(count(r.db, u"z_zhanghu where z_zhuanru<>0"_s), 0);
        expectMoney(account(r.db, 1, u"z_yue"_s), "-248.55");
    }));
    add(sent("transfers_Button39Click_zeroOut", sql::zeroTransfersOut(),
             [](Outcome &r) { EXPECT_EQ(count(r.db, u"z_zhanghu where z_zhuanchu<>0"_s), 0); }));

    // The next rebuild puts consistent totals back, without the deleted transfer.
    addRebuild(c, "desktop_RebuildAccountTotals",
               {{"288.8", "86.6", "0", "800.5", "0", "50.25", "-548.55"},
                {"5800.3", "1800.7", "2000", "0", "0", "0", "6999.6"},
                {"0.7", "100.2", "0", "0", "50.25", "0", "1.25"},
                {"0", "0", "0", "0", "0", "0", "0"}});

    // Accounts page: delete an account without entries.
    add(sent("accounts_Button28Click", sql::deleteAccount(4), [](Outcome &r) {
        EXPECT_EQ(r.changed, 1);
        EXPECT_EQ(count(r.db, u"z_zhanghu"_s), 3);
    }));
    return c;
}

const std::vector<Case> &cases()
{
    static const std::vector<Case> table = buildCases();
    return table;
}

using AccountsStatements = StatementSuite<&cases>;

TEST_P(AccountsStatements, TranslatesAndRuns)
{
    runThisCase();
}

INSTANTIATE_TEST_SUITE_P(Accounts, AccountsStatements, AccountsStatements::range(),
                         AccountsStatements::caseName);

} // namespace
