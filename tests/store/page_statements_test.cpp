// Every statement the pages and routines send, in the dialect they send it, run in
// order on one starter database holding a small known data set. Each is translated
// and run; the result is checked wherever its meaning depends on the translation:
// the views, TOP, '+' with NULL, dates and BETWEEN, format(), year()/month(),
// exact money sums, the account totals rebuild and the report scratch refills.
//
// The cases share the database and run in table order, so writes come after the
// reads that rely on the data set and the destructive chores come last. A read-back
// of a scratch table names the refill it needs; that refill runs again first, which
// also shows that refilling never piles up rows.
#include "page_statements.h"

#include "accounts/account_totals.h"
#include "store/store_error.h"
#include "temp_database.h"

#include <QStringList>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;
using store::Query;

namespace {

using namespace pagestatements;

// ---- the table -------------------------------------------------------------------

std::vector<Case> buildCases()
{
    std::vector<Case> c;
    auto add = [&c](Case k) { c.push_back(std::move(k)); };
    auto addAll = [&c](std::vector<Case> ks) {
        for (Case &k : ks)
            c.push_back(std::move(k));
    };

    // Start-up: the settings row and the rebuild of both views.
    add({"startup_settingsRow", u"Select * from sys_sys where id=1"_s, {}, [](Outcome &r) {
             expectRows(r, 1);
             EXPECT_EQ(text(*r.rows, 0, u"skinx"_s), u"1"_s);
         }});
    add({"startup_dropVFenlei", u"drop view v_fenlei"_s});
    add({"startup_createVFenlei",
         u"Create View v_fenlei as SELECT s_fenlei_x.f_class, s_fenlei.id, s_fenlei.f_id, "
         u"s_fenlei.f_name, s_fenlei.f_pinyin, s_fenlei.f_other, s_fenlei_x.f_name AS ff_name "
         u"FROM s_fenlei INNER JOIN s_fenlei as s_fenlei_x ON s_fenlei.f_id = s_fenlei_x.id"_s});
    add({"startup_dropSZAll", u"drop view s_z_all"_s});
    add({"startup_createSZAll",
         u"Create View s_z_all as SELECT v_fenlei.f_name, s_user.Sys_name, z_zhanghu.z_name, "
         u"s_shouru.id, s_shouru.s_jine, s_shouru.s_userid, s_shouru.s_other, s_shouru.s_date, "
         u"s_shouru.s_zhanghuid, v_fenlei.f_class\n FROM ((s_shouru INNER JOIN v_fenlei ON "
         u"s_shouru.f_fenleiid = v_fenlei.id) INNER JOIN s_user ON s_shouru.s_userid = "
         u"s_user.id) INNER JOIN z_zhanghu ON s_shouru.s_zhanghuid = z_zhanghu.id"_s,
         {},
         [](Outcome &r) {
             // Top categories never show; entries of a lost category, member or
             // account, or booked on a top category, show nowhere.
             EXPECT_EQ(count(r.db, u"v_fenlei where f_id=0"_s), 0);
             EXPECT_EQ(count(r.db, u"v_fenlei"_s), count(r.db, u"s_fenlei where f_id<>0"_s));
             EXPECT_EQ(count(r.db, u"s_z_all where s_date=#2012-05-06#"_s), 0);
             EXPECT_EQ(count(r.db, u"s_shouru where s_date=#2012-05-06#"_s), 4);
             EXPECT_EQ(count(r.db, u"s_z_all"_s), 13 + kCentEntries);
         }});

    // Login.
    add({"login_memberList", u"Select * from s_user"_s, {}, rows(3)});
    add({"login_attempt", u"select * from s_user where sys_name=\"管理员\""_s, {}, [](Outcome &r) {
             expectRows(r, 1);
             EXPECT_EQ(text(*r.rows, 0, u"id"_s), u"1"_s);
         }});
    add({"login_attempt_quoteBound",
         u"select * from s_user where sys_name=:sys_name"_s,
         {{u"sys_name"_s, u"O'Neil"_s}},
         rows(1)});
    add({"login_remember",
         u"update sys_sys set isuser=\"管理员\",ispwd=\"a1b2c3\",isji=1 where id=1"_s,
         {},
         [](Outcome &r) {
             EXPECT_EQ(scalar(r.db, u"select isuser from sys_sys"_s).toString(), u"管理员"_s);
             EXPECT_EQ(scalar(r.db, u"select isji from sys_sys"_s).toInt(), 1);
         }});
    add({"login_remember_quoteBound",
         u"update sys_sys set isuser=:isuser,ispwd=:ispwd,isji=1 where id=1"_s,
         {{u"isuser"_s, u"O'Neil"_s}, {u"ispwd"_s, u"x\"y'z"_s}},
         [](Outcome &r) {
             EXPECT_EQ(scalar(r.db, u"select isuser from sys_sys"_s).toString(), u"O'Neil"_s);
             EXPECT_EQ(scalar(r.db, u"select ispwd from sys_sys"_s).toString(), u"x\"y'z"_s);
         }});
    add({"login_forget", u"update sys_sys set  isji=0 where id =1 "_s, {}, [](Outcome &r) {
             EXPECT_EQ(scalar(r.db, u"select isji from sys_sys"_s).toInt(), 0);
             EXPECT_EQ(scalar(r.db, u"select isuser from sys_sys"_s).toString(), u"O'Neil"_s);
         }});

    // Loans come before the rebuild: their save stores the outstanding amounts.
    add({"loans_save_outstanding",
         u"update s_jie set  j_yuMoney=j_chuMoney-j_ruMoney"_s,
         {},
         [](Outcome &r) {
             EXPECT_EQ(r.changed, 4);
             expectMoney(scalar(r.db, u"select j_yuMoney from s_jie where id=3"_s), "800.5");
         }});
    add({"loans_accountList", u"select id,z_name as 账户 from z_zhanghu"_s, {}, rows(4)});
    for (const char *cls : {"S", "Z"}) {
        const bool lent = *cls == 'Z';
        const store::Params range = {{u"j_ZorS"_s, QString::fromLatin1(cls)},
                                     {u"t1"_s, u"2012-03-01"_s},
                                     {u"t2"_s, u"2012-03-31"_s}};
        add({lent ? "lent_Button41Click_all" : "borrowed_Button41Click_all",
             kLoanList + u"j_class=:j_ZorS and j_date between :t1 and :t2"_s, range,
             rows(lent ? 2 : 1)});
        add({lent ? "lent_Button41Click_settled" : "borrowed_Button41Click_settled",
             kLoanList + u"j_class=:j_ZorS and  j_yuMoney=0 and j_date between :t1 and :t2"_s,
             range, [lent](Outcome &r) {
                 expectRows(r, lent ? 1 : 0);
                 if (lent) {
                     EXPECT_EQ(text(*r.rows, 0, u"id"_s), u"2"_s);
                 }
             }});
        add({lent ? "lent_Button41Click_outstanding" : "borrowed_Button41Click_outstanding",
             kLoanList + u"j_class=:j_ZorS and  j_yuMoney<>0 and j_date between :t1 and :t2"_s,
             range, [lent](Outcome &r) {
                 expectRows(r, 1);
                 EXPECT_EQ(text(*r.rows, 0, u"id"_s), lent ? u"3"_s : u"1"_s);
                 expectMoney(cell(*r.rows, 0, u"借出金额"_s), lent ? "800.5" : "3000");
             }});
    }

    // Main window: the account totals rebuild.
    addAll(rebuild("mainWindow_RebuildAccountTotals", [](Outcome &r) {
        expectTotals(r.db, 1, {"288.8", "86.6", "0", "800.5", "300", "50.25", "-248.55"});
        expectTotals(r.db, 2, {"5800.3", "1800.7", "2000", "0", "0", "300", "6699.6"});
        expectTotals(r.db, 3, {"0.7", "100.2", "0", "0", "50.25", "0", "1.25"});
        expectTotals(r.db, 4, {"0", "0", "0", "0", "0", "0", nullptr}); // no opening balance
        EXPECT_EQ(count(r.db, u"x_chu"_s), 2); // the lost account's loan changes nothing
        // The routine sends the same statements.
        Query q(r.db);
        accounts::RebuildAccountTotals(q);
        expectTotals(r.db, 1, {"288.8", "86.6", "0", "800.5", "300", "50.25", "-248.55"});
    }));

    // Desktop.
    add({"desktop_signature", u"select daytxt from sys_sys"_s, {}, rows(1)});
    add({"desktop_assets",
         u"select sum(z_jieru) as 借入,sum(z_jiechu) as 借出,sum(z_yue) as 余额 from z_zhanghu"_s,
         {},
         [](Outcome &r) {
             expectSum(cell(*r.rows, 0, u"借入"_s), "2000");
             expectSum(cell(*r.rows, 0, u"借出"_s), "800.5");
             expectSum(cell(*r.rows, 0, u"余额"_s), "6452.3");
         }});
    struct Month
    {
        const char *name, *sql, *field, *sum; // sum nullptr: no entries
    };
    const Month months[] = {
        {"desktop_thisMonth_income",
         "select sum(s_jine) as 收入 from s_z_all where year(s_date)=2012 and month(s_date)=03 "
         "and f_class='S'",
         "收入", "5089.5"},
        {"desktop_thisMonth_expenditure",
         "select sum(s_jine) as 支出 from s_z_all where year(s_date)=2012 and month(s_date)=03 "
         "and f_class='Z'",
         "支出", "136.5"},
        {"desktop_lastMonth_income",
         "select sum(s_jine) as 收入 from s_z_all where year(s_date)=2012 and "
         "month(s_date)=03-1 and f_class='S'",
         "收入", "800.3"},
        {"desktop_lastMonth_expenditure",
         "select sum(s_jine) as 支出 from s_z_all where year(s_date)=2012 and "
         "month(s_date)=03-1 and f_class='Z'",
         "支出", "201"},
        {"desktop_lastMonth_august",
         "select sum(s_jine) as 支出 from s_z_all where year(s_date)=2012 and "
         "month(s_date)=08-1 and f_class='Z'",
         "支出", nullptr},
        {"desktop_thisMonth_september",
         "select sum(s_jine) as 收入 from s_z_all where year(s_date)=2012 and month(s_date)=09 "
         "and f_class='S'",
         "收入", nullptr},
        {"desktop_lastMonth_january_income",
         "select sum(s_jine) as 收入 from s_z_all where year(s_date)=2012-1 and "
         "month(s_date)=12 and f_class='S'",
         "收入", "200"},
        {"desktop_lastMonth_january_expenditure",
         "select sum(s_jine) as 支出 from s_z_all where year(s_date)=2012-1  and "
         "month(s_date)=12 and f_class='Z'",
         "支出", "50"},
    };
    for (const Month &m : months)
        add({m.name, QString::fromUtf8(m.sql), {}, [m](Outcome &r) {
                 expectRows(r, 1);
                 const QVariant v = cell(*r.rows, 0, QString::fromUtf8(m.field));
                 if (m.sum)
                     expectSum(v, m.sum);
                 else
                     EXPECT_TRUE(v.isNull()) << v.toString().toStdString();
             }});
    add({"desktop_expenditureRanking",
         u"select top 5  f_name as xxname,sum(s_jine) as jine  from s_z_all where f_class='Z' "
         u"group  by f_name order by sum(s_jine) desc"_s,
         {},
         [](Outcome &r) {
             expectRows(r, 5);
             const QStringList names
                 = {u"房租"_s, u"水电煤气"_s, u"公共交通"_s, u"零钱"_s, u"手机话费"_s};
             const char *sums[] = {"1500", "200", "100.7", "100", "50"};
             for (int i = 0; i < 5 && i < r.rows->recordCount(); ++i) {
                 EXPECT_EQ(text(*r.rows, i, u"xxname"_s), names[i]);
                 expectSum(cell(*r.rows, i, u"jine"_s), sums[i]);
             }
         }});
    add({"desktop_incomeRanking",
         u"select top 5  f_name as xxname,sum(s_jine) as jine  from s_z_all where f_class='S' "
         u"group  by f_name  order by sum(s_jine) desc"_s,
         {},
         [](Outcome &r) {
             expectRows(r, 5);
             EXPECT_EQ(text(*r.rows, 0, u"xxname"_s), u"工资"_s);
             EXPECT_EQ(text(*r.rows, 4, u"xxname"_s), u"利息收入"_s);
             expectSum(cell(*r.rows, 4, u"jine"_s), "0.7");
         }});
    add({"desktop_Button57Click", u"update sys_sys set daytxt='勤俭持家'"_s, {}, [](Outcome &r) {
             EXPECT_EQ(scalar(r.db, u"select daytxt from sys_sys"_s).toString(), u"勤俭持家"_s);
         }});
    add({"desktop_Button57Click_quoteBound",
         u"update sys_sys set daytxt=:daytxt"_s,
         {{u"daytxt"_s, u"It's ours"_s}},
         [](Outcome &r) {
             EXPECT_EQ(scalar(r.db, u"select daytxt from sys_sys"_s).toString(), u"It's ours"_s);
         }});

    // Accounts page.
    add({"accounts_FormCreate",
         u"select id as 编号,z_name as 账户名称,z_qcje as 起始金额,z_shouru as 收入\u3000,"
         u"z_zhichu as 支出,z_jieru as 借入,z_jiechu as 借出,z_zhuanru as 转入,"
         u"z_zhuanchu as 转出,z_yue as 余额,z_other as 备注 from z_zhanghu"_s,
         {},
         [](Outcome &r) {
             expectRows(r, 4);
             const int cash = rowOf(*r.rows, u"编号"_s, u"1"_s);
             ASSERT_GE(cash, 0);
             expectMoney(cell(*r.rows, cash, u"收入\u3000"_s), "288.8");
             expectMoney(cell(*r.rows, cash, u"余额"_s), "-248.55");
         }});
    add({"accounts_Button9Click_openingBalances",
         u"update z_zhanghu set z_qcje=0 where z_qcje is null"_s,
         {},
         [](Outcome &r) {
             EXPECT_EQ(r.changed, 1);
             expectMoney(account(r.db, 4, u"z_qcje"_s), "0");
         }});
    add({"accounts_TabSheet6Show",
         u"select z_name as 账户名称,z_yue as 余额,z_shouru as 收入 ,z_zhichu as 支出 from "
         u"z_zhanghu"_s,
         {},
         rows(4)});
    add({"accounts_Button28Click_guard_used",
         u"select * from s_z_all where s_zhanghuid=3"_s,
         {},
         rows(2 + kCentEntries)});
    add({"accounts_Button28Click_guard_unused",
         u"select * from s_z_all where s_zhanghuid=4"_s,
         {},
         rows(0)});

    // Transfers.
    add({"transfers_accountList", u"select id,z_name as 账户 from z_zhanghu"_s, {}, rows(4)});
    const QString transfers
        = u"select id,zh1,zh2,zdate as 转账时间,zXmoney as 转账金额,"
          u"other as 备注 from s_zhanghistory where zdate between :t1 and :t2"_s;
    add({"transfers_Button41Click",
         transfers,
         {{u"t1"_s, u"2012-03-01"_s}, {u"t2"_s, u"2012-03-31"_s}},
         [](Outcome &r) {
             expectRows(r, 2); // both ends of the range count
             const int row = rowOf(*r.rows, u"id"_s, u"2"_s);
             ASSERT_GE(row, 0);
             expectMoney(cell(*r.rows, row, u"转账金额"_s), "50.25");
             EXPECT_EQ(text(*r.rows, row, u"转账时间"_s), u"2012-03-31"_s);
         }});
    add({"transfers_Button41Click_narrow",
         transfers,
         {{u"t1"_s, u"2012-03-04"_s}, {u"t2"_s, u"2012-03-30"_s}},
         rows(0)});

    // Category pages (reads and the clean-ups that run on opening and saving).
    add({"categories_topList_Z",
         u"select id,f_class,f_name as 项目大类 from s_fenlei where f_id=0 and f_class=:fenlei"_s,
         {{u"fenlei"_s, u"Z"_s}},
         rows(11)});
    add({"categories_topList_S",
         u"select id,f_class,f_name as 项目大类 from s_fenlei where f_id=0 and f_class=:fenlei"_s,
         {{u"fenlei"_s, u"S"_s}},
         rows(2)});
    add({"categories_childList",
         u"select id,f_id,f_class,f_name as 项目名称,f_pinyin as 快速代码 from s_fenlei where  "
         u"f_id=:fid"_s,
         {{u"fid"_s, u"1"_s}},
         rows(5)}); // the current top id is given as text
    add({"categories_FormCreate_cleanUp",
         u"delete from s_fenlei where f_id=0 and f_class is null"_s,
         {},
         [](Outcome &r) {
             EXPECT_EQ(r.changed, 1);
             EXPECT_EQ(count(r.db, u"s_fenlei where id=61"_s), 0);
         }});
    const QString budgetRows
        = u"insert into s_yushuan (f_id) select id from s_fenlei where "
          u"f_id=0 and f_class='Z' and id not in (select f_id from s_yushuan)"_s;
    add({"categories_Button31Click_budgetRows", budgetRows, {}, [](Outcome &r) {
             EXPECT_EQ(r.changed, 1);
             EXPECT_EQ(count(r.db, u"s_yushuan where f_id=62 and y_money is null"_s), 1);
         }});
    add({"categories_Button31Click_budgetRows_again", budgetRows, {}, [](Outcome &r) {
             EXPECT_EQ(r.changed, 0);
             EXPECT_EQ(count(r.db, u"s_yushuan"_s), 11);
         }});
    add({"expenditureCategories_Button30Click_guard",
         u"select id from s_fenlei where f_class='Z'"_s,
         {},
         rows(51)});

    // Budget page.
    add({"budget_cleanUp",
         u"update s_yushuan set y_money=0 where y_money is null"_s,
         {},
         [](Outcome &r) {
             EXPECT_EQ(r.changed, 1);
             expectMoney(scalar(r.db, u"select y_money from s_yushuan where f_id=62"_s), "0");
         }});
    add({"budget_budgetList", u"select * from s_yushuan"_s, {}, rows(11)});
    add({"budget_categoryNames",
         u"select id,f_name as 项目名称 from s_fenlei where f_id=0 and f_class='Z'"_s,
         {},
         rows(11)});
    const QString comparison = u"SELECT s_ys_2.f_name, s_ys_2.xxmoney, s_yushuan.y_money, "
                               u"s_yushuan.y_x\n"
                               u"FROM s_yushuan INNER JOIN (SELECT s_ys.xid, s_ys.f_name, "
                               u"Sum(s_ys.s_jine) AS xxmoney\n"
                               u"FROM s_ys where year(s_date)=:xyear and month(s_date)=:xmonth\n"
                               u"GROUP BY s_ys.xid, s_ys.f_name\n"
                               u") s_ys_2 ON s_yushuan.f_id = s_ys_2.xid;"_s;
    add({"budget_Button42Click",
         comparison,
         {{u"xyear"_s, u"2012"_s}, {u"xmonth"_s, u"3"_s}},
         [](Outcome &r) {
             expectRows(r, 2); // categories without spending are not listed
             const int food = rowOf(*r.rows, u"f_name"_s, u"食品酒水"_s);
             const int travel = rowOf(*r.rows, u"f_name"_s, u"行车交通"_s);
             ASSERT_GE(food, 0);
             ASSERT_GE(travel, 0);
             expectSum(cell(*r.rows, food, u"xxmoney"_s), "35.8");
             expectMoney(cell(*r.rows, food, u"y_money"_s), "500");
             EXPECT_EQ(text(*r.rows, food, u"y_x"_s), u"伙食"_s);
             expectSum(cell(*r.rows, travel, u"xxmoney"_s), "100.7");
             expectMoney(cell(*r.rows, travel, u"y_money"_s), "80");
         }});
    add({"budget_Button42Click_april",
         comparison,
         {{u"xyear"_s, u"2012"_s}, {u"xmonth"_s, u"4"_s}},
         [](Outcome &r) {
             expectRows(r, 1);
             EXPECT_EQ(text(*r.rows, 0, u"f_name"_s), u"居家物业"_s);
             expectMoney(cell(*r.rows, 0, u"y_money"_s), "1000.5");
         }});
    add({"budget_Button42Click_cents",
         comparison,
         {{u"xyear"_s, u"2010"_s}, {u"xmonth"_s, u"6"_s}},
         [](Outcome &r) {
             expectRows(r, 1);
             expectSum(cell(*r.rows, 0, u"xxmoney"_s), "100");
         }});
    add({"budget_Button42Click_emptyMonth",
         comparison,
         {{u"xyear"_s, u"2012"_s}, {u"xmonth"_s, u"7"_s}},
         rows(0)});

    // Entry pages: lists of the editor.
    add({"entry_memberList", u"select * from s_user"_s, {}, rows(3)});
    add({"entry_accountList", u"select * from z_zhanghu order by id desc"_s, {}, [](Outcome &r) {
             expectRows(r, 4);
             EXPECT_EQ(text(*r.rows, 0, u"id"_s), u"4"_s);
         }});
    add({"entry_pickerTops_Z",
         u"select id,f_name from s_fenlei where f_id=0 and f_class=:sorz;"_s,
         {{u"sorz"_s, u"Z"_s}},
         rows(11)});
    add({"entry_pickerTops_S",
         u"select id,f_name from s_fenlei where f_id=0 and f_class=:sorz;"_s,
         {{u"sorz"_s, u"S"_s}},
         rows(2)});
    add({"expenditure_Edit3Click",
         u"select  f_name as 项目 ,f_pinyin as 助记码 ,f_id from v_fenlei where f_class='Z'"_s,
         {},
         [](Outcome &r) {
             expectRows(r, 40); // second-level rows only
             EXPECT_EQ(rowOf(*r.rows, u"项目"_s, u"食品酒水"_s), -1);
             EXPECT_GE(rowOf(*r.rows, u"项目"_s, u"零钱"_s), 0); // listed though its code is NULL
         }});
    add({"income_Edit3Click",
         u"select  f_name as 项目 ,f_pinyin as 助记码 ,f_id from v_fenlei where f_id<>0 and "
         u"f_class='S'"_s,
         {},
         rows(9)});
    const QString typedZ = u"select  f_name as 项目 ,f_pinyin as 助记码 ,f_id from v_fenlei "
                           u"where  f_class='Z' and f_name+f_pinyin like '%"_s;
    add({"expenditure_Edit3Change_code", typedZ + u"zw%'"_s, {}, [](Outcome &r) {
             expectRows(r, 1);
             EXPECT_EQ(text(*r.rows, 0, u"项目"_s), u"早午晚餐"_s);
             EXPECT_EQ(text(*r.rows, 0, u"f_id"_s), u"1"_s);
         }});
    add({"expenditure_Edit3Change_name", typedZ + u"早午%'"_s, {}, rows(1)});
    add({"expenditure_Edit3Change_nullCode", typedZ + u"零钱%'"_s, {}, rows(0)});
    add({"expenditure_Edit3Change_quoteBound",
         u"select  f_name as 项目 ,f_pinyin as 助记码 ,f_id from v_fenlei where  f_class='Z' and "
         u"f_name+f_pinyin like :pattern"_s,
         {{u"pattern"_s, u"%Tom's%"_s}},
         rows(1)});
    add({"income_Edit3Change",
         u"select  f_name as 项目 ,f_pinyin as 助记码 ,f_id from s_fenlei where f_id<>0 and "
         u"f_class='S' and f_name+f_pinyin like '%gz%'"_s,
         {},
         [](Outcome &r) {
             expectRows(r, 1);
             EXPECT_EQ(text(*r.rows, 0, u"项目"_s), u"工资"_s);
         }});
    add({"income_Edit3Change_quoteBound",
         u"select  f_name as 项目 ,f_pinyin as 助记码 ,f_id from s_fenlei where f_id<>0 and "
         u"f_class='S' and f_name+f_pinyin like :pattern"_s,
         {{u"pattern"_s, u"%O'%"_s}},
         rows(0)});
    add({"entry_DBLookupComboboxEh3Change",
         u"select  f_name as 项目 ,f_pinyin as 助记码 ,f_id from v_fenlei where  f_class='Z' and "
         u"f_id=1"_s,
         {},
         rows(5)});

    // Expenditure page: budget panel; income page: month comparison.
    add({"income_DBLookupComboboxEh3Change",
         u"select  f_name as 项目 ,f_pinyin as 助记码 ,f_id from v_fenlei where  f_class='S' and "
         u"f_id=48"_s,
         {},
         rows(4)});
    add({"expenditure_budgetPanel_title",
         u"Select f_name from s_fenlei where id=1"_s,
         {},
         [](Outcome &r) { EXPECT_EQ(text(*r.rows, 0, u"f_name"_s), u"食品酒水"_s); }});
    add({"expenditure_budgetPanel_budget",
         u"Select y_money from s_yushuan where f_id=1"_s,
         {},
         [](Outcome &r) { expectMoney(cell(*r.rows, 0, u"y_money"_s), "500"); }});
    add({"expenditure_budgetPanel_spending",
         u"Select sum(s_jine) as a from v_flbb where  f_id= 1 and  s_date between #2012-03-01#   "
         u"and  #2012-03-31#"_s,
         {},
         [](Outcome &r) { expectSum(cell(*r.rows, 0, u"a"_s), "35.8"); }});
    add({"expenditure_budgetPanel_spending_cents",
         u"Select sum(s_jine) as a from v_flbb where  f_id= 1 and  s_date between #2010-06-01#   "
         u"and  #2010-06-30#"_s,
         {},
         [](Outcome &r) { expectSum(cell(*r.rows, 0, u"a"_s), "100"); }});
    add({"expenditure_budgetPanel_noSpending",
         u"Select sum(s_jine) as a from v_flbb where  f_id= 62 and  s_date between #2012-03-01#   "
         u"and  #2012-03-31#"_s,
         {},
         [](Outcome &r) {
             expectRows(r, 1);
             EXPECT_TRUE(cell(*r.rows, 0, u"a"_s).isNull());
         }});
    add({"income_FormShow_lastMonth",
         u"Select sum(s_jine) as a from s_z_all where f_class='S' and  s_date between "
         u"#2012-02-01#  and #2012-02-29#"_s,
         {},
         [](Outcome &r) { expectSum(cell(*r.rows, 0, u"a"_s), "800.3"); }});
    add({"income_FormShow_thisMonth",
         u"Select sum(s_jine) as a from s_z_all where f_class='S' and s_date between #2012-03-01#  "
         u"and #2012-03-20#"_s,
         {},
         [](Outcome &r) { expectSum(cell(*r.rows, 0, u"a"_s), "5088.8"); }});
    add({"income_FormShow_lastMonth_january",
         u"Select sum(s_jine) as a from s_z_all where f_class='S' and  s_date between "
         u"#2011-12-01#  and #2011-12-31#"_s,
         {},
         [](Outcome &r) { expectSum(cell(*r.rows, 0, u"a"_s), "200"); }});

    // Entry pages: day list, search, seven-day chart.
    add({"expenditure_LoadDayList",
         kDayList + u"f_class='Z' and s_date=#2012-03-05#"_s,
         {},
         [](Outcome &r) {
             expectRows(r, 2);
             const int row = rowOf(*r.rows, u"编号"_s, u"2"_s);
             ASSERT_GE(row, 0);
             EXPECT_EQ(text(*r.rows, row, u"项目"_s), u"烟酒茶"_s);
             EXPECT_EQ(text(*r.rows, row, u"收付款人"_s), u"小明"_s);
             EXPECT_EQ(text(*r.rows, row, u"账户"_s), u"现金"_s);
             EXPECT_EQ(text(*r.rows, row, u"时间"_s), u"2012-03-05"_s);
             EXPECT_TRUE(cell(*r.rows, row, u"备注"_s).isNull());
         }});
    add({"income_LoadDayList", kDayList + u"f_class='S' and s_date=#2012-03-05#"_s, {}, rows(1)});
    add({"expenditure_LoadDayList_lostRows",
         kDayList + u"f_class='Z' and s_date=#2012-05-06#"_s,
         {},
         rows(0)});
    add({"expenditure_Button9Click_text",
         kDayList
             + u"f_name+s_other like '%早午%' and f_class='Z' and s_date between "
               u"#2012-03-01# and #2012-03-31#"_s,
         {},
         rows(2)}); // the entry with an empty note is found
    add({"expenditure_Button9Click_note",
         kDayList
             + u"f_name+s_other like '%午饭%' and f_class='Z' and s_date between "
               u"#2012-03-01# and #2012-03-31#"_s,
         {},
         [](Outcome &r) {
             expectRows(r, 1);
             EXPECT_EQ(text(*r.rows, 0, u"编号"_s), u"1"_s);
         }});
    add({"expenditure_Button9Click_nullNote",
         kDayList
             + u"f_name+s_other like '%烟酒%' and f_class='Z' and s_date between "
               u"#2012-03-01# and #2012-03-31#"_s,
         {},
         rows(0)}); // name + NULL note is NULL: never found
    add({"expenditure_Button9Click_quoteBound",
         kDayList
             + u"f_name+s_other like :pattern and f_class='Z' and s_date between "
               u"#2012-02-01# and #2012-02-29#"_s,
         {{u"pattern"_s, u"%Tom's%"_s}},
         rows(1)});
    add({"expenditure_Button9Click_range",
         kDayList + u"f_class='Z' and s_date between #2012-03-01# and #2012-03-31#"_s,
         {},
         rows(4)}); // both ends included
    add({"income_Button9Click_range",
         kDayList + u"f_class='S' and s_date between #2012-03-01# and #2012-03-31#"_s,
         {},
         rows(3)});
    add({"income_Button9Click_text",
         kDayList
             + u"f_name+s_other like '%工资%' and f_class='S' and s_date between "
               u"#2012-03-01# and #2012-03-31#"_s,
         {},
         rows(1)});
    add({"income_Button9Click_reversed",
         kDayList + u"f_class='S' and s_date between #2012-03-31# and #2012-03-01#"_s,
         {},
         rows(0)});
    const QString chart = u"select top 7 sum(s_jine) as aaa ,s_date from s_z_all where f_class "
                          u"=:fenlei group by s_date order by s_date desc"_s;
    add({"expenditure_sevenDayChart", chart, {{u"fenlei"_s, u"Z"_s}}, [](Outcome &r) {
             expectRows(r, 7);
             EXPECT_EQ(text(*r.rows, 0, u"s_date"_s), u"2012-04-01"_s);
             EXPECT_EQ(text(*r.rows, 2, u"s_date"_s), u"2012-03-05"_s);
             expectSum(cell(*r.rows, 2, u"aaa"_s), "10.3");
             EXPECT_EQ(text(*r.rows, 6, u"s_date"_s), u"2011-12-15"_s);
         }});
    add({"income_sevenDayChart", chart, {{u"fenlei"_s, u"S"_s}}, rows(5)});

    // Entry pages: saving and deleting.
    add({"expenditure_Button3Click_lookup",
         u"Select id from s_fenlei where f_name=\"早午晚餐\""_s,
         {},
         [](Outcome &r) {
             expectRows(r, 1);
             EXPECT_EQ(text(*r.rows, 0, u"id"_s), u"2"_s);
         }});
    add({"expenditure_Button3Click_lookup_quoteBound",
         u"Select id from s_fenlei where f_name=:f_name"_s,
         {{u"f_name"_s, u"Tom's 礼物"_s}},
         [](Outcome &r) {
             expectRows(r, 1);
             EXPECT_EQ(text(*r.rows, 0, u"id"_s), u"60"_s);
         }});
    add({"income_Button3Click_lookup",
         u"Select id from v_fenlei where f_name=\"工资\""_s,
         {},
         rows(1)});
    add({"income_Button3Click_lookup_top",
         u"Select id from v_fenlei where f_name=\"职业收入\""_s,
         {},
         rows(0)});
    const QString insert = u"insert into s_shouru (f_fenleiid,s_jine,s_userid, s_other, "
                           u"s_zhanghuid,s_date,f_class) values ("_s;
    const QString newId = QString::number(kFirstNewEntry);
    add({"expenditure_Button3Click_add",
         insert + u"2,12.,1,'午饭',3,'2012-03-07','Z')"_s,
         {},
         [](Outcome &r) {
             EXPECT_EQ(r.db.lastInsertId(), kFirstNewEntry);
             Query q(r.db);
             q.setSql(kDayList + u"f_class='Z' and s_date=#2012-03-07#"_s);
             q.open();
             ASSERT_EQ(q.recordCount(), 1);
             expectMoney(cell(q, 0, u"金额"_s), "12");
             EXPECT_EQ(text(q, 0, u"备注"_s), u"午饭"_s);
         }});
    add({"expenditure_Button3Click_edit",
         u"update  s_shouru set f_fenleiid=3,s_jine=.5,s_userid=2, s_other='改', s_zhanghuid=1,"
         u"s_date='2012-03-08' where id="_s
             + newId,
         {},
         [](Outcome &r) {
             EXPECT_EQ(r.changed, 1);
             Query q(r.db);
             q.setSql(kDayList + u"f_class='Z' and s_date=#2012-03-08#"_s);
             q.open();
             ASSERT_EQ(q.recordCount(), 1);
             expectMoney(cell(q, 0, u"金额"_s), "0.5");
             EXPECT_EQ(text(q, 0, u"项目"_s), u"烟酒茶"_s);
             EXPECT_EQ(scalar(r.db,
                              u"select f_class from s_shouru where id="_s
                                  + QString::number(kFirstNewEntry))
                           .toString(),
                       u"Z"_s);
         }});
    add({"expenditure_Button2Click",
         u"delete from s_shouru where id="_s + newId,
         {},
         [](Outcome &r) { EXPECT_EQ(r.changed, 1); }});
    add({"income_Button3Click_add_quoteBound",
         insert + u"49,88,1,:s_other,2,'2012-03-07','S')"_s,
         {{u"s_other"_s, u"Tom's 奖金"_s}},
         [](Outcome &r) {
             EXPECT_EQ(scalar(r.db,
                              u"select s_other from s_shouru where id="_s
                                  + QString::number(kFirstNewEntry + 1))
                           .toString(),
                       u"Tom's 奖金"_s);
         }});
    add({"income_Button2Click",
         u"delete from s_shouru where id="_s + QString::number(kFirstNewEntry + 1),
         {},
         [](Outcome &r) { EXPECT_EQ(r.changed, 1); }});
    add({"expenditure_Button3Click_add_pointOnly",
         insert + u"2,.,1,'',3,'2012-03-07','Z')"_s,
         {},
         {},
         {},
         true});
    add({"expenditure_Button3Click_add_divisionByZero",
         insert + u"2,除数不能为0,1,'',3,'2012-03-07','Z')"_s,
         {},
         {},
         {},
         true});

    // Journal report: refill of s_ls, day summary, day details.
    add({"journal_Button43Click_empty", u"delete from s_ls"_s});
    add({"journal_Button43Click_income",
         u"INSERT INTO s_ls (s_date,s_a) SELECT s_date, sum(s_z_all.s_jine) AS a FROM s_z_all "
         u"WHERE f_class='S' and s_date between :s1 and :s2 GROUP BY s_date;"_s,
         journalRange("s1", "s2"), [](Outcome &r) { EXPECT_EQ(r.changed, 3); }});
    add({"journal_Button43Click_expenditure",
         u"INSERT INTO s_ls (s_date,s_b) SELECT s_date, sum(s_z_all.s_jine) AS a FROM s_z_all "
         u"WHERE f_class='Z' and s_date between :s3 and :s4 GROUP BY s_date;"_s,
         journalRange("s3", "s4"), [](Outcome &r) { EXPECT_EQ(r.changed, 3); }});
    const QStringList journalRefill
        = {u"journal_Button43Click_empty"_s, u"journal_Button43Click_income"_s,
           u"journal_Button43Click_expenditure"_s};
    add({"journal_daySummary",
         u"select s_date as x_d,sum(s_a) as a ,sum(s_b) as b from s_ls group by s_date order by "
         u"s_date desc"_s,
         {},
         [](Outcome &r) {
             expectRows(r, 4);
             EXPECT_EQ(text(*r.rows, 0, u"x_d"_s), u"2012-03-31"_s);
             expectSum(cell(*r.rows, 0, u"a"_s), "0.7");
             expectSum(cell(*r.rows, 0, u"b"_s), "100.7");
             EXPECT_EQ(text(*r.rows, 1, u"x_d"_s), u"2012-03-20"_s);
             EXPECT_TRUE(cell(*r.rows, 1, u"b"_s).isNull());
             expectSum(cell(*r.rows, 2, u"b"_s), "10.3");
             EXPECT_EQ(text(*r.rows, 3, u"x_d"_s), u"2012-03-01"_s);
             EXPECT_TRUE(cell(*r.rows, 3, u"a"_s).isNull());
         },
         journalRefill});
    const QString details = u"select f_name as 项目,sys_name as 收付款人,s_jine as 金额,"
                            u"z_name as 账户,s_other as 备注 from s_z_all where s_date=:s_date "
                            u"and f_class="_s;
    add({"journal_ADOQuery17AfterScroll_expenditure",
         details + u"'Z'"_s,
         {{u"s_date"_s, u"2012-03-05"_s}},
         rows(2)});
    add({"journal_ADOQuery17AfterScroll_income",
         details + u"'S'"_s,
         {{u"s_date"_s, u"2012-03-05"_s}},
         [](Outcome &r) {
             expectRows(r, 1);
             EXPECT_EQ(text(*r.rows, 0, u"项目"_s), u"工资"_s);
         }});

    // Category report.
    const QString byTop = u"SELECT dfenlei AS 项目,Sum(s_jine) AS 金额\nFROM v_flbb\n"
                          u"WHERE (s_date Between :t1 And :t2) and( f_class=:sorz)\n"
                          u"GROUP BY dfenlei"_s;
    add({"categoryReport_Button44Click_Z",
         byTop,
         {{u"t1"_s, u"2012-03-01"_s}, {u"t2"_s, u"2012-03-31"_s}, {u"sorz"_s, u"Z"_s}},
         [](Outcome &r) {
             expectRows(r, 2);
             const int food = rowOf(*r.rows, u"项目"_s, u"食品酒水"_s);
             ASSERT_GE(food, 0);
             expectSum(cell(*r.rows, food, u"金额"_s), "35.8");
         }});
    add({"categoryReport_Button44Click_S",
         byTop,
         {{u"t1"_s, u"2012-03-01"_s}, {u"t2"_s, u"2012-03-31"_s}, {u"sorz"_s, u"S"_s}},
         [](Outcome &r) {
             expectRows(r, 2);
             const int job = rowOf(*r.rows, u"项目"_s, u"职业收入"_s);
             ASSERT_GE(job, 0);
             expectSum(cell(*r.rows, job, u"金额"_s), "5088.8");
         }});
    add({"categoryReport_ADOQuery20AfterScroll",
         u"SELECT xfenlei AS 项目,Sum(s_jine) AS 金额 FROM v_flbb\r\n"
         u"WHERE (s_date Between :t1 And :t2) and( dfenlei=:dfl)\r\nGROUP BY xfenlei;"_s,
         {{u"t1"_s, u"2012-03-01"_s}, {u"t2"_s, u"2012-03-31"_s}, {u"dfl"_s, u"食品酒水"_s}},
         [](Outcome &r) {
             expectRows(r, 2);
             const int meals = rowOf(*r.rows, u"项目"_s, u"早午晚餐"_s);
             ASSERT_GE(meals, 0);
             expectSum(cell(*r.rows, meals, u"金额"_s), "25.7");
         }});
    add({"categoryReport_topList",
         u"Select * from s_fenlei where f_id=0 and f_class='Z'"_s,
         {},
         rows(11)});
    add({"categoryReport_RadioButton1Click_topList",
         u"Select * from s_fenlei where f_id=0 and f_class='S'"_s,
         {},
         rows(2)});
    add({"categoryReport_childList",
         u"Select f_name from s_fenlei where f_id in (select id from s_fenlei where "
         u"f_name='食品酒水')"_s,
         {},
         rows(5)});
    add({"categoryReport_childList_quoteBound",
         u"Select f_name from s_fenlei where f_id in (select id from s_fenlei where "
         u"f_name=:f_name)"_s,
         {{u"f_name"_s, u"Tom's 礼物"_s}},
         rows(0)});
    const store::Params chartRange = {{u"t1"_s, u"2010-01-01"_s}, {u"t2"_s, u"2012-04-30"_s}};
    add({"categoryReport_Button1Click_top",
         u"select aadate,sum(s_jine) as YYY from (select format(s_date,'yyyy-mm') as aadate,"
         u"s_jine  from v_flbb where dfenlei='食品酒水' and  s_date between :t1 and :t2) group by  "
         u"aadate"_s,
         chartRange, [](Outcome &r) {
             expectRows(r, 2);
             const int june = rowOf(*r.rows, u"aadate"_s, u"2010-06"_s);
             const int march = rowOf(*r.rows, u"aadate"_s, u"2012-03"_s);
             ASSERT_GE(june, 0);
             ASSERT_GE(march, 0);
             expectSum(cell(*r.rows, june, u"YYY"_s), "100");
             expectSum(cell(*r.rows, march, u"YYY"_s), "35.8");
         }});
    add({"categoryReport_Button1Click_second",
         u"select aadate,sum(s_jine) as YYY from (select format(s_date,'yyyy-mm') as aadate,"
         u"s_jine  from v_flbb where xfenlei='早午晚餐' and  s_date between :t1 and :t2) group by  "
         u"aadate"_s,
         chartRange, [](Outcome &r) {
             expectRows(r, 1);
             EXPECT_EQ(text(*r.rows, 0, u"aadate"_s), u"2012-03"_s);
             expectSum(cell(*r.rows, 0, u"YYY"_s), "25.7");
         }});
    add({"categoryReport_Button1Click_quoteBound",
         u"select aadate,sum(s_jine) as YYY from (select format(s_date,'yyyy-mm') as aadate,"
         u"s_jine  from v_flbb where xfenlei=:xfenlei and  s_date between :t1 and :t2) group by  "
         u"aadate"_s,
         {{u"xfenlei"_s, u"Tom's 礼物"_s}, {u"t1"_s, u"2010-01-01"_s}, {u"t2"_s, u"2012-04-30"_s}},
         [](Outcome &r) {
             expectRows(r, 1);
             EXPECT_EQ(text(*r.rows, 0, u"aadate"_s), u"2012-02"_s);
         }});

    // Member report: refill of s_renls, table and chart.
    add({"memberReport_refill_empty", u"delete from s_renls"_s});
    add({"memberReport_refill_income",
         u"INSERT INTO s_renls ( sdate, sname, s_s )\n"
         u"SELECT format(s_date,'YYYY-MM') AS s_month, sys_name, sum(s_jine) AS s_Xjine\n"
         u"FROM s_z_all\nWHERE f_class='S' and s_date between :t1 and :t2\n"
         u"GROUP BY format(s_date,'YYYY-MM'), sys_name;"_s,
         {{u"t1"_s, u"2012-01-01"_s}, {u"t2"_s, u"2012-03-31"_s}},
         [](Outcome &r) { EXPECT_EQ(r.changed, 3); }});
    add({"memberReport_refill_expenditure",
         u"INSERT INTO s_renls ( sdate, sname, s_z )\n"
         u"SELECT format(s_date,'YYYY-MM') AS s_month, sys_name, sum(s_jine) AS s_Xjine\n"
         u"FROM s_z_all\nWHERE f_class='Z' and s_date between :t3 and :t4\n"
         u"GROUP BY format(s_date,'YYYY-MM'), sys_name;"_s,
         {{u"t3"_s, u"2012-01-01"_s}, {u"t4"_s, u"2012-03-31"_s}},
         [](Outcome &r) { EXPECT_EQ(r.changed, 3); }});
    const QStringList memberRefill
        = {u"memberReport_refill_empty"_s, u"memberReport_refill_income"_s,
           u"memberReport_refill_expenditure"_s};
    add({"memberReport_Button45Click_all",
         u"SELECT sname,sdate,sum(s_s) as s_s,sum(s_z) as s_z from s_renls group by sname,sdate"_s,
         {},
         [](Outcome &r) {
             expectRows(r, 5);
             int admin = -1;
             for (int row = 0; row < r.rows->recordCount(); ++row)
                 if (text(*r.rows, row, u"sname"_s) == u"管理员"_s
                     && text(*r.rows, row, u"sdate"_s) == u"2012-03"_s)
                     admin = row;
             ASSERT_GE(admin, 0);
             expectSum(cell(*r.rows, admin, u"s_s"_s), "5000.7");
             expectSum(cell(*r.rows, admin, u"s_z"_s), "25.7");
         },
         memberRefill});
    add({"memberReport_Button45Click_one",
         u"SELECT sname,sdate,sum(s_s) as s_s,sum(s_z) as s_z from s_renls  where sname='小明' "
         u"group by sname,sdate "_s,
         {},
         [](Outcome &r) {
             expectRows(r, 2);
             const int feb = rowOf(*r.rows, u"sdate"_s, u"2012-02"_s);
             ASSERT_GE(feb, 0);
             expectSum(cell(*r.rows, feb, u"s_s"_s), "800.3");
             EXPECT_TRUE(cell(*r.rows, feb, u"s_z"_s).isNull());
         },
         memberRefill});
    add({"memberReport_Button45Click_quoteBound",
         u"SELECT sname,sdate,sum(s_s) as s_s,sum(s_z) as s_z from s_renls  where sname=:sname "
         u"group by sname,sdate "_s,
         {{u"sname"_s, u"O'Neil"_s}},
         [](Outcome &r) {
             expectRows(r, 1);
             expectSum(cell(*r.rows, 0, u"s_s"_s), "88.8");
         },
         memberRefill});
    add({"memberReport_Button56Click_all",
         u"SELECT sdate,sum(s_s) as s_s,sum(s_z) as s_z from s_renls group by sdate "_s,
         {},
         [](Outcome &r) {
             expectRows(r, 2);
             const int march = rowOf(*r.rows, u"sdate"_s, u"2012-03"_s);
             ASSERT_GE(march, 0);
             expectSum(cell(*r.rows, march, u"s_s"_s), "5089.5");
             expectSum(cell(*r.rows, march, u"s_z"_s), "136.5");
         },
         memberRefill});
    add({"memberReport_Button56Click_one",
         u"SELECT sdate,sum(s_s) as s_s,sum(s_z) as s_z from  s_renls where sname='小明' group by "
         u"sdate"_s,
         {},
         rows(2),
         memberRefill});
    add({"memberReport_Button56Click_one_quoteBound",
         u"SELECT sdate,sum(s_s) as s_s,sum(s_z) as s_z from  s_renls where sname=:sname group by "
         u"sdate"_s,
         {{u"sname"_s, u"O'Neil"_s}},
         rows(1),
         memberRefill});
    add({"memberReport_FormCreate_members", u"select sys_name from s_user"_s, {}, rows(3)});

    // Diary.
    add({"diary_Button54Click",
         u"select id,n_date as 日期,n_info from notebook where Year(n_date)=:y and "
         u"month(n_date)=:m order by n_date desc"_s,
         {{u"y"_s, u"2012"_s}, {u"m"_s, u"3"_s}},
         [](Outcome &r) {
             expectRows(r, 2);
             EXPECT_EQ(text(*r.rows, 0, u"日期"_s), u"2012-03-20"_s);
             EXPECT_EQ(text(*r.rows, 1, u"n_info"_s), u"晴"_s);
         }});

    // Print and export page.
    add({"print_Button58Click_all", kPrint + u"Z' order by s_date asc"_s, {}, [](Outcome &r) {
             expectRows(r, 4);
             EXPECT_EQ(text(*r.rows, 0, u"日期"_s), u"2012-03-01"_s);
             EXPECT_EQ(text(*r.rows, 3, u"日期"_s), u"2012-03-31"_s);
         }});
    add({"print_Button58Click_all_S", kPrint + u"S' order by s_date asc"_s, {}, rows(3)});
    add({"print_Button58Click_one",
         kPrint + u"Z' and sys_name='小明' order by s_date asc"_s,
         {},
         rows(2)});
    add({"print_Button58Click_one_quoteBound",
         kPrint + u"S' and sys_name=:sys_name order by s_date asc"_s,
         {{u"sys_name"_s, u"O'Neil"_s}},
         rows(1)});
    add({"print_FormCreate_members", u"select sys_name from s_user"_s, {}, rows(3)});

    // Settings page (reads and the start page).
    add({"settings_members",
         u"select id,sys_name as 用户名 ,sys_pwd as 密码 from s_user"_s,
         {},
         rows(3)});
    add({"settings_saveStartPage", u"update sys_sys set skinx='3'"_s, {}, [](Outcome &r) {
             EXPECT_EQ(scalar(r.db, u"select skinx from sys_sys where id=1"_s).toString(), u"3"_s);
         }});

    // ---- destructive chores, last ----

    // Transfers: a delete zeroes the transfer sums of every account, balances stay.
    add({"transfers_Button39Click", u"delete from s_zhanghistory where id=1"_s});
    add({"transfers_Button39Click_zeroIn",
         u"UPDATE z_zhanghu   SET z_zhanghu.z_zhuanru=0"_s,
         {},
         [](Outcome &r) {
             EXPECT_EQ(count(r.db, u"z_zhanghu where z_zhuanru<>0"_s), 0);
             expectMoney(account(r.db, 1, u"z_yue"_s), "-248.55");
         }});
    add({"transfers_Button39Click_zeroOut",
         u"UPDATE z_zhanghu   SET z_zhanghu.z_zhuanchu=0"_s,
         {},
         [](Outcome &r) { EXPECT_EQ(count(r.db, u"z_zhanghu where z_zhuanchu<>0"_s), 0); }});

    // Loans: the same for the loan sums.
    add({"loans_Button36Click", u"delete from s_jie where id=3"_s});
    add({"loans_Button36Click_zeroLent",
         u"UPDATE z_zhanghu  SET z_zhanghu.z_jiechu=0"_s,
         {},
         [](Outcome &r) { EXPECT_EQ(count(r.db, u"z_zhanghu where z_jiechu<>0"_s), 0); }});
    add({"loans_Button36Click_zeroBorrowed",
         u"UPDATE z_zhanghu SET z_zhanghu.z_jieru=0"_s,
         {},
         [](Outcome &r) {
             EXPECT_EQ(count(r.db, u"z_zhanghu where z_jieru<>0"_s), 0);
             expectMoney(account(r.db, 2, u"z_yue"_s), "6699.6");
         }});

    // The next rebuild puts consistent totals back.
    addAll(rebuild("desktop_RebuildAccountTotals", [](Outcome &r) {
        expectTotals(r.db, 1, {"288.8", "86.6", "0", "0", "0", "50.25", "251.95"});
        expectTotals(r.db, 2, {"5800.3", "1800.7", "2000", "0", "0", "0", "6999.6"});
        expectTotals(r.db, 4, {"0", "0", "0", "0", "0", "0", "0"});
    }));

    // Accounts page: delete an account without entries.
    add({"accounts_Button28Click", u"delete from z_zhanghu where id=4"_s, {}, [](Outcome &r) {
             EXPECT_EQ(r.changed, 1);
         }});

    // Category pages: delete a top category with everything under it.
    add({"categories_Button30Click_top", u"delete from s_fenlei where id=62"_s, {}, [](Outcome &r) {
             // Its child vanishes from the view at once.
             EXPECT_EQ(count(r.db, u"v_fenlei where id=63"_s), 0);
         }});
    add({"categories_Button30Click_budget",
         u"delete from  s_yushuan where f_id=62"_s,
         {},
         [](Outcome &r) { EXPECT_EQ(r.changed, 1); }});
    add({"categories_Button30Click_children",
         u"delete from  s_fenlei where f_id=62"_s,
         {},
         [](Outcome &r) { EXPECT_EQ(r.changed, 1); }});
    add({"categories_Button30Click_entries",
         u"delete from  s_shouru where f_fenleiid not in (select id from s_fenlei)"_s,
         {},
         [](Outcome &r) {
             EXPECT_EQ(r.changed, 1); // the entry whose category had vanished long ago
             EXPECT_EQ(count(r.db, u"s_shouru where id=30"_s), 0);
         }});
    add({"categories_Button33Click", u"delete from s_fenlei where id=60"_s});
    add({"categories_Button33Click_entries",
         u"delete from  s_shouru where f_fenleiid=60"_s,
         {},
         [](Outcome &r) { EXPECT_EQ(r.changed, 1); }});

    // Settings page: delete a member with their entries.
    add({"settings_deleteMember", u"delete from s_user where id=2"_s});
    add({"settings_deleteMember_entries",
         u"delete from s_shouru where s_userid=2"_s,
         {},
         [](Outcome &r) {
             EXPECT_EQ(r.changed, 4);
             EXPECT_EQ(count(r.db, u"s_z_all where sys_name='小明'"_s), 0);
         }});

    // Settings page: clear all data.
    add({"settings_clearAll_entries", u"delete from s_shouru"_s});
    add({"settings_clearAll_loans", u"delete from s_jie"_s});
    add({"settings_clearAll_transfers", u"delete from s_zhanghistory"_s});
    add({"settings_clearAll_accounts",
         u"UPDATE z_zhanghu SET z_qcje=0,z_shouru=0,z_zhichu=0,z_jiechu=0,z_jieru=0,"
         u"z_zhuanchu=0,z_yue=0"_s,
         {},
         [](Outcome &r) {
             EXPECT_EQ(count(r.db, u"s_shouru"_s), 0);
             EXPECT_EQ(count(r.db, u"s_jie"_s), 0);
             EXPECT_EQ(count(r.db, u"s_zhanghistory"_s), 0);
             EXPECT_EQ(count(r.db, u"z_zhanghu where z_yue<>0 or z_qcje<>0"_s), 0);
             expectMoney(account(r.db, 3, u"z_zhuanru"_s), "50.25"); // left as it was
             EXPECT_EQ(count(r.db, u"notebook"_s), 3);
         }});
    return c;
}

const std::vector<Case> &cases()
{
    static const std::vector<Case> table = buildCases();
    return table;
}

const Case *findCase(const QString &name)
{
    for (const Case &k : cases())
        if (QString::fromStdString(k.name) == name)
            return &k;
    return nullptr;
}

bool returnsRows(const QString &sql)
{
    return sql.trimmed().startsWith(u"select"_s, Qt::CaseInsensitive);
}

// Runs one statement as a page does; the rows stay in `query`.
int send(Query &query, const Case &k)
{
    query.setSql(k.sql);
    for (auto it = k.params.begin(); it != k.params.end(); ++it)
        query.setParameter(it.key(), it.value());
    if (returnsRows(k.sql)) {
        query.open();
        return 0;
    }
    return query.execSql();
}

std::string describe(store::Connection &db, const Case &k, const QString &message)
{
    QString translated;
    try {
        translated = db.translate(k.sql);
    } catch (const store::StoreError &e) {
        translated = u"(not translated: "_s + e.message() + u")"_s;
    }
    const QString text = u"\nstatement:  "_s + k.sql + u"\ntranslated: "_s + translated
        + u"\nmessage:    "_s + message;
    return text.toStdString();
}

// ---- the test ----------------------------------------------------------------------

class PageStatements : public ::testing::TestWithParam<std::size_t>
{
public:
    static void SetUpTestSuite()
    {
        s_db = new testsupport::TempDatabase;
        ASSERT_EQ(count(s_db->db(), u"s_fenlei"_s), 58) << "the starter tree changed";
        seed(s_db->db());
    }
    static void TearDownTestSuite()
    {
        delete s_db;
        s_db = nullptr;
    }

protected:
    static testsupport::TempDatabase *s_db;
};

testsupport::TempDatabase *PageStatements::s_db = nullptr;

TEST_P(PageStatements, TranslatesAndRuns)
{
    const Case &k = cases().at(GetParam());
    if (k.knownFault)
        GTEST_SKIP() << k.knownFault;
    ASSERT_NE(s_db, nullptr);
    store::Connection &db = s_db->db();

    for (const QString &name : k.needs) {
        const Case *before = findCase(name);
        ASSERT_NE(before, nullptr) << name.toStdString();
        Query q(db);
        try {
            send(q, *before);
        } catch (const store::StoreError &e) {
            FAIL() << "needed " << before->name << describe(db, *before, e.message());
        }
    }

    Query query(db);
    Outcome run {db, &query};
    try {
        run.changed = send(query, k);
    } catch (const store::StoreError &e) {
        if (k.refused)
            return;
        FAIL() << describe(db, k, e.message());
    }
    if (k.refused)
        FAIL() << "accepted" << describe(db, k, {});
    if (!returnsRows(k.sql))
        run.rows = nullptr;
    if (k.check)
        k.check(run);
}

std::string caseName(const ::testing::TestParamInfo<std::size_t> &info)
{
    return cases().at(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(AllPages, PageStatements, ::testing::Range(std::size_t(0), cases().size()),
                         caseName);

} // namespace
