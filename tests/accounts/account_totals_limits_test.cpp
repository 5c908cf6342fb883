// Account totals rebuilt from amounts near the end of what money can hold: exact when
// they fit, refused when any total would not.
#include "accounts/account_totals.h"
#include "store/money.h"
#include "store/query.h"
#include "temp_database.h"

#include <gtest/gtest.h>

using store::Money;

namespace {

class AccountTotalsLimits : public ::testing::Test
{
protected:
    // Every account's opening balance starts at 0, so totals come only from what each test adds.
    AccountTotalsLimits() : db(t.db()), q(db)
    {
        db.exec(QStringLiteral("update z_zhanghu set z_qcje=0"));
    }

    // An entry of a whole number of yuan in account 1: income or expenditure.
    void entry(qint64 yuan, bool income)
    {
        store::Query r(db);
        // The category is looked up by class, S for income and Z for expenditure, and the first
        // row found is used.
        r.setSql(QStringLiteral("select id from v_fenlei where f_class=:c"));
        r.setParameter(QStringLiteral("c"), income ? QStringLiteral("S") : QStringLiteral("Z"));
        r.open();
        db.exec(QStringLiteral("insert into s_shouru (f_fenleiid,s_jine,s_userid,s_zhanghuid,"
                               "s_date) values (:c,:a,1,1,'2026-12-01')"),
                {{QStringLiteral("c"), r.field(0).asInteger()}, {QStringLiteral("a"), yuan}});
    }

    void rebuild() { accounts::rebuildAccountTotals(q); }

    // z_shouru, z_zhichu and z_yue of account 1.
    std::vector<QString> totals()
    {
        store::Query r(db);
        r.setSql(QStringLiteral("select z_shouru,z_zhichu,z_yue from z_zhanghu where id=1"));
        r.open();
        std::vector<QString> out;
        for (int c = 0; c < r.fieldCount(); ++c)
            out.push_back(r.field(c).asMoney().toPlainString());
        return out;
    }

    testsupport::TempDatabase t;
    store::Connection &db;
    store::Query q;
};

TEST_F(AccountTotalsLimits, LargeTotalsThatFitAreExact)
{
    // Income and expenditure each sum to 600,000,000,000,000 + 922,000,000,000,000 =
    // 1,522,000,000,000,000, which the test expects the rebuild to refuse.
    entry(600'000'000'000'000, true);
    entry(600'000'000'000'000, false);
    entry(922'000'000'000'000, true);
    entry(922'000'000'000'000, false);
    db.exec(QStringLiteral("update z_zhanghu set z_qcje=-7 where id=1"));
    EXPECT_THROW(rebuild(), store::MoneyOverflow); // income and expenditure each too large

    // Removing both 600,000,000,000,000 rows leaves 922,000,000,000,000 each way; balance -7 +
    // 922,000,000,000,000 - 922,000,000,000,000 = -7.
    db.exec(QStringLiteral("delete from s_shouru where s_jine=600000000000000"));
    rebuild();
    EXPECT_EQ(totals(),
              (std::vector<QString> {QStringLiteral("922000000000000"),
                                     QStringLiteral("922000000000000"), QStringLiteral("-7")}));
}

// Totals beyond the range leave the totals of the last rebuild and say why.
TEST_F(AccountTotalsLimits, TotalsBeyondTheRangeAreRefused)
{
    struct Case
    {
        const char *what;
        std::vector<qint64> incomes;
        qint64 opening;
    };
    // Income totals: 11 × 92,233,720,368,547 = 1,014,570,924,054,017; 2 × 500,000,000,000,000 =
    // 1,000,000,000,000,000; and in the last case the balance 900,000,000,000,000 +
    // 100,000,000,000,000 = 1,000,000,000,000,000.
    const Case cases[] = {
        {"eleven rows the import once took", std::vector<qint64>(11, 92'233'720'368'547), 0},
        {"two rows crossing the end", {500'000'000'000'000, 500'000'000'000'000}, 0},
        {"a balance crossing it", {100'000'000'000'000}, 900'000'000'000'000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        db.exec(QStringLiteral("delete from s_shouru"));
        db.exec(QStringLiteral("update z_zhanghu set z_qcje=0 where id=1"));
        entry(25, true);
        // A first good rebuild, with 25 of income, gives a known state to compare with after the
        // refused one.
        rebuild();
        const std::vector<QString> before = totals();
        ASSERT_EQ(before[0], QStringLiteral("25"));

        db.exec(QStringLiteral("delete from s_shouru"));
        db.exec(QStringLiteral("update z_zhanghu set z_qcje=:a where id=1"),
                {{QStringLiteral("a"), c.opening}});
        for (const qint64 yuan : c.incomes)
            entry(yuan, true);
        // Catching the base StoreError lets the test check the message text, not only the type.
        try {
            rebuild();
            ADD_FAILURE() << "no error";
        } catch (const store::StoreError &e) {
            EXPECT_EQ(e.message(), store::MoneyOverflow::text());
        }
        // Income and expenditure must still read 25 and 0 from the first rebuild.
        EXPECT_EQ(totals()[0], before[0]);
        EXPECT_EQ(totals()[1], before[1]);
    }
}

} // namespace
