// Account totals rebuilt from entries, loans and transfers, on the file and on a
// server book.
#include "accounts/account_totals.h"
#include "store/query.h"
#include "store/store_error.h"
#include "store/transaction.h"
#include "temp_database.h"

#include <gtest/gtest.h>

using store::Money;
using store::Query;

namespace {

class AccountTotals : public ::testing::TestWithParam<store::Connection::Engine>
{
protected:
    AccountTotals() : t(GetParam()), db(t.db()), q(db) { }

    void entry(int category, const char *amount, int account, int member = 1)
    {
        db.exec(QStringLiteral("insert into s_shouru (f_fenleiid,s_jine,s_userid,s_zhanghuid,"
                               "s_date,f_class) values (:c,:a,:u,:z,'2026-12-01','X')"),
                {{QStringLiteral("c"), category},
                 {QStringLiteral("a"), Money::parse(QString::fromLatin1(amount))->toDouble()},
                 {QStringLiteral("u"), member},
                 {QStringLiteral("z"), account}});
    }

    void rebuild() { accounts::rebuildAccountTotals(q); }

    // z_shouru, z_zhichu, z_jieru, z_jiechu, z_zhuanru, z_zhuanchu, z_yue of one account
    std::vector<std::string> totals(int account)
    {
        Query r(db);
        r.setSql(QStringLiteral("select z_shouru,z_zhichu,z_jieru,z_jiechu,z_zhuanru,z_zhuanchu,"
                                "z_yue from z_zhanghu where id=:id"));
        r.setParameter(QStringLiteral("id"), account);
        r.open();
        std::vector<std::string> out;
        for (int c = 0; c < r.fieldCount(); ++c)
            out.push_back(r.field(c).isNull() ? "NULL"
                                              : r.field(c).asMoney().toPlainString().toStdString());
        return out;
    }

    testsupport::TempDatabase t;
    store::Connection &db;
    Query q;
};

// Category 2 is an expenditure child; the income child is looked up by name.
int incomeChild(store::Connection &db)
{
    Query r(db);
    r.setSql(QStringLiteral("select id from v_fenlei where f_class='S'"));
    r.open();
    return int(r.field(0).asInteger());
}

TEST_P(AccountTotals, SumsEveryKindOfMovement)
{
    db.exec(QStringLiteral("update z_zhanghu set z_qcje=100 where id=1"));
    entry(incomeChild(db), "5000", 1);
    entry(2, "800.25", 1);
    entry(2, "0.75", 1);
    db.exec(QStringLiteral("insert into s_jie (j_class,z_id,j_chuMoney,j_ruMoney,j_yuMoney) "
                           "values ('S',1,1000,400,600), ('Z',1,300,0,300), ('Z',1,50,50,0)"));
    db.exec(QStringLiteral("insert into s_zhanghistory (zh1,zh2,zdate,zXmoney) values "
                           "(1,2,'2026-12-02',200), (2,1,'2026-12-03',70)"));
    rebuild();
    EXPECT_EQ(totals(1),
              (std::vector<std::string> {"5000", "801", "600", "300", "70", "200", "4469"}));
    EXPECT_EQ(totals(2), (std::vector<std::string> {"0", "0", "0", "0", "200", "70", "130"}));

    // Twice in a row gives the same.
    rebuild();
    EXPECT_EQ(totals(1),
              (std::vector<std::string> {"5000", "801", "600", "300", "70", "200", "4469"}));

    // Changed data between two rebuilds: a scratch row left from the last run would
    // keep an old sum alive.
    db.exec(QStringLiteral("delete from s_shouru where id=3")); // the 0.75
    db.exec(QStringLiteral("update s_jie set j_yuMoney=100 where j_class='S'"));
    db.exec(QStringLiteral("delete from s_jie where id=2"));          // the 300 lent
    db.exec(QStringLiteral("delete from s_zhanghistory where id=1")); // the 200 out
    entry(2, "9", 2);
    rebuild();
    EXPECT_EQ(totals(1),
              (std::vector<std::string> {"5000", "800.25", "100", "0", "70", "0", "4469.75"}));
    EXPECT_EQ(totals(2), (std::vector<std::string> {"0", "9", "0", "0", "0", "70", "-79"}));
}

TEST_P(AccountTotals, AccountWithoutMovementsKeepsItsOpeningBalance)
{
    db.exec(QStringLiteral("update z_zhanghu set z_qcje=12.5"));
    db.exec(QStringLiteral("update z_zhanghu set z_shouru=99, z_zhuanru=5"));
    db.exec(QStringLiteral("update z_zhanghu set z_qcje=null where id=2"));
    rebuild();
    EXPECT_EQ(totals(3), (std::vector<std::string> {"0", "0", "0", "0", "0", "0", "12.5"}));
    // No opening balance, no balance.
    EXPECT_EQ(totals(2), (std::vector<std::string> {"0", "0", "0", "0", "0", "0", "NULL"}));
}

TEST_P(AccountTotals, IgnoresWhatNoLongerExists)
{
    db.exec(QStringLiteral("update z_zhanghu set z_qcje=0"));
    entry(2, "10", 1);
    entry(2, "20", 1, 99); // member gone
    entry(2, "40", 99);    // account gone
    entry(1, "80", 1);     // a top category
    db.exec(QStringLiteral("insert into s_zhanghistory (zh1,zh2,zdate,zXmoney) values "
                           "(1,1,'2026-12-02',500), (99,1,'2026-12-02',7)"));
    rebuild();
    // The self-transfer counts both ways and leaves the balance alone.
    EXPECT_EQ(totals(1), (std::vector<std::string> {"0", "10", "0", "0", "507", "500", "-3"}));
}

TEST_P(AccountTotals, ExactOverManyCents)
{
    db.exec(QStringLiteral("update z_zhanghu set z_qcje=0"));
    store::Transaction transaction(db);
    for (int i = 0; i < 10000; ++i)
        entry(2, "0.01", 2);
    transaction.commit();
    rebuild();
    EXPECT_EQ(totals(2)[1], "100");
    EXPECT_EQ(totals(2)[6], "-100");
}

// A failing statement stops the run; the error reaches the caller and the totals
// of the last rebuild stay.
TEST_P(AccountTotals, StopsAtTheFirstFailure)
{
    db.exec(QStringLiteral("update z_zhanghu set z_qcje=0"));
    entry(2, "25", 1);
    rebuild();
    entry(2, "5", 1);
    db.exec(QStringLiteral("drop table x_zc"));
    EXPECT_THROW(rebuild(), store::StoreError);
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(totals(1), (std::vector<std::string> {"0", "25", "0", "0", "0", "0", "-25"}));
}

INSTANTIATE_TEST_SUITE_P(Engines, AccountTotals,
                         ::testing::Values(store::Connection::Engine::File,
                                           store::Connection::Engine::Server),
                         [](const auto &param) {
                             return std::string(testsupport::engineName(param.param));
                         });

} // namespace
