// The statements the store shares between pages (start-up, figures) and those of the
// pages, each built by its subsystem's builder as the page builds it, run in order on
// one starter database holding a small known data set. Each is translated and run; the
// result is checked wherever its meaning depends on the translation: the views, TOP,
// '+' with NULL, dates and BETWEEN, format(), year()/month(), exact money sums and the
// report scratch refills. Each subsystem's own statements are run the same way by its tests.
//
// The cases share the database and run in table order, so writes come after the
// reads that rely on the data set and the destructive chores come last. A read-back
// of a scratch table names the refill it needs; that refill runs again first, which
// also shows that refilling never piles up rows.
#include "page_statements.h"

#include "accounts/account_totals.h"
#include "budget/budget_statements.h"
#include "diary/diary_statements.h"
#include "ledger/ledger_statements.h"
#include "loans/loans_statements.h"
#include "printing/printing_statements.h"
#include "reports/report_statements.h"
#include "settings/settings_statements.h"
#include "shell/login_statements.h"
#include "store/statements.h"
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
    // Cases run in the order they are appended here and share one database per engine, so a case
    // may rely on every write made by the cases above it; moving a write higher up can break the
    // checks of later cases.
    std::vector<Case> c;
    auto add = [&c](Case k) { c.push_back(std::move(k)); };

    // Start-up: the settings row and the rebuild of both views. The entry view reads the
    // category view, so it goes first and comes back last (the server insists).
    using namespace store::statements;
    // Reads skinx while it still holds 1; settings_saveStartPage near the end sets it to 3, so
    // this case must stay ahead of that one.
    add({"startup_settingsRow", selectSettingsRow(), {}, [](Outcome &r) {
             expectRows(r, 1);
             EXPECT_EQ(text(*r.rows, 0, u"skinx"_s), u"1"_s);
         }});
    add({"startup_dropSZAll", dropEntryView()});
    add({"startup_dropVFenlei", dropCategoryView()});
    add({"startup_createVFenlei", createCategoryView()});
    add({"startup_createSZAll", createEntryView(), {}, [](Outcome &r) {
             // Top categories never show; entries of a lost category, member or
             // account, or booked on a top category, show nowhere.
             EXPECT_EQ(count(r.db, u"v_fenlei where f_id=0"_s), 0);
             // Each category with a parent shows, including the seeded 59, 60 and 63, so the view
             // drops only the top rows.
             EXPECT_EQ(count(r.db, u"v_fenlei"_s), count(r.db, u"s_fenlei where f_id<>0"_s));
             EXPECT_EQ(count(r.db, u"s_z_all where s_date=#2012-05-06#"_s), 0);
             // The four entries of the hidden day still exist in the table, so the zero above
             // comes from the view's filter and not from a missing insert.
             EXPECT_EQ(count(r.db, u"s_shouru where s_date=#2012-05-06#"_s), 4);
             // Of the 17 seeded entries with fixed ids, the four dated 2012-05-06 are hidden,
             // leaving 13; every one-cent entry shows because its category 59, member 1 and
             // account 3 all exist.
             EXPECT_EQ(count(r.db, u"s_z_all"_s), 13 + kCentEntries);
         }});

    // Login, as the login model sends it.
    add(sent("login_memberList", shell::login_sql::memberList(), rows(3)));
    // The starter member 管理员 has id 1; the seed only adds members 2 and 3.
    add(sent("login_attempt", shell::login_sql::memberByName(u"管理员"_s), [](Outcome &r) {
        expectRows(r, 1);
        EXPECT_EQ(text(*r.rows, 0, u"id"_s), u"1"_s);
    }));
    // O'Neil is member 3 of the seed; exactly one row shows that the quote reached the store as
    // part of the value.
    add(sent("login_attempt_quoteBound", shell::login_sql::memberByName(u"O'Neil"_s), rows(1)));
    // Stores the remembered name and token in sys_sys and sets isji to 1; the next case overwrites
    // the same values.
    add(sent("login_remember", shell::login_sql::remember(u"管理员"_s, u"a1b2c3"_s),
             [](Outcome &r) {
                 EXPECT_EQ(scalar(r.db, u"select isuser from sys_sys"_s).toString(), u"管理员"_s);
                 EXPECT_EQ(scalar(r.db, u"select isji from sys_sys"_s).toInt(), 1);
             }));
    // The token holds both a double and a single quote and must read back unchanged.
    add(sent("login_remember_quoteBound", shell::login_sql::remember(u"O'Neil"_s, u"x\"y'z"_s),
             [](Outcome &r) {
                 EXPECT_EQ(scalar(r.db, u"select isuser from sys_sys"_s).toString(), u"O'Neil"_s);
                 EXPECT_EQ(scalar(r.db, u"select ispwd from sys_sys"_s).toString(), u"x\"y'z"_s);
             }));
    // Clears only the tick: the name left by login_remember_quoteBound stays, so this case depends
    // on that one running just before it.
    add(sent("login_forget", shell::login_sql::forgetTick(), [](Outcome &r) {
        EXPECT_EQ(scalar(r.db, u"select isji from sys_sys"_s).toInt(), 0);
        EXPECT_EQ(scalar(r.db, u"select isuser from sys_sys"_s).toString(), u"O'Neil"_s);
    }));
    add(sent("login_forgetToken", shell::login_sql::forgetToken(), [](Outcome &r) {
        // QString() compares equal to an empty text in Qt, so this passes whether the token is
        // stored as NULL or as an empty string.
        EXPECT_EQ(scalar(r.db, u"select ispwd from sys_sys"_s).toString(), QString());
    }));

    // Loans come before the rebuild: their save stores the outstanding amounts.
    add(sent("loans_save_outstanding", loans::sql::refreshOutstanding(), [](Outcome &r) {
        // One changed row per seeded loan; startLikeTheProgram has already run this statement
        // once, so a second run must still count all four rows.
        EXPECT_EQ(r.changed, 4);
        // Loan 3 was seeded with 800.5 out, 0 back and a NULL outstanding amount; reading 800.5
        // shows the NULL was filled.
        expectMoney(scalar(r.db, u"select j_yuMoney from s_jie where id=3"_s), "800.5");
    }));
    // The three starter accounts plus 旧存折, id 4, added by the seed.
    add(sent("loans_accountList", loans::sql::accountList(), rows(4)));
    // Both classes are listed over March 2012: borrowed has loan 1 on 03-02, while loan 4 falls in
    // January; lent has loan 2 on 03-10 and loan 3 on 03-31, the last day, so the end of the range
    // counts.
    for (const store::LoanClass loanClass : {store::LoanClass::Borrowed, store::LoanClass::Lent}) {
        const bool lent = loanClass == store::LoanClass::Lent;
        const auto list = [loanClass](loans::sql::Filter filter) {
            return loans::sql::loanList(filter, loanClass, {2012, 3, 1}, {2012, 3, 31});
        };
        add(sent(lent ? "lent_Button41Click_all" : "borrowed_Button41Click_all",
                 list(loans::sql::Filter::All), rows(lent ? 2 : 1)));
        add(sent(lent ? "lent_Button41Click_settled" : "borrowed_Button41Click_settled",
                 list(loans::sql::Filter::Settled), [lent](Outcome &r) {
                     // Only lent loan 2 (500 out, 500 back, 0 left) is settled; no borrowed loan
                     // is.
                     expectRows(r, lent ? 1 : 0);
                     if (lent) {
                         EXPECT_EQ(text(*r.rows, 0, u"id"_s), u"2"_s);
                     }
                 }));
        add(sent(lent ? "lent_Button41Click_outstanding" : "borrowed_Button41Click_outstanding",
                 list(loans::sql::Filter::Outstanding), [lent](Outcome &r) {
                     // Each class has one open loan in March: lent loan 3 and borrowed loan 1; the
                     // 借出金额 column shows the seeded j_chuMoney, 3000 for loan 1.
                     expectRows(r, 1);
                     EXPECT_EQ(text(*r.rows, 0, u"id"_s), lent ? u"3"_s : u"1"_s);
                     expectMoney(cell(*r.rows, 0, u"借出金额"_s), lent ? "800.5" : "3000");
                 }));
    }

    // Figures several pages show (the totals were rebuilt when the data set was made).
    using store::statements::classSum;
    // One classSum case per row; sum is the expected exact total as text, compared to 1/10 000.
    struct Month
    {
        const char *name, *cls;
        QDate from, to;
        const char *sum; // nullptr: no entries
    };
    // March income is entries 20, 22 and 24: 5000 + 0.7 + 88.8 = 5089.5; March expenditure is
    // entries 1 to 4: 25.5 + 10.1 + 0.2 + 100.7 = 136.5; February's 201 includes entry 5 on the
    // leap day 02-29 and entry 8.
    const Month months[] = {
        {"figures_classSum_march_income", "S", {2012, 3, 1}, {2012, 3, 31}, "5089.5"},
        {"figures_classSum_march_expenditure", "Z", {2012, 3, 1}, {2012, 3, 31}, "136.5"},
        {"figures_classSum_february_income", "S", {2012, 2, 1}, {2012, 2, 29}, "800.3"},
        {"figures_classSum_february_expenditure", "Z", {2012, 2, 1}, {2012, 2, 29}, "201"},
        {"figures_classSum_december_income", "S", {2011, 12, 1}, {2011, 12, 31}, "200"},
        {"figures_classSum_december_expenditure", "Z", {2011, 12, 1}, {2011, 12, 31}, "50"},
        {"figures_classSum_july", "Z", {2012, 7, 1}, {2012, 7, 31}, nullptr},
        {"figures_classSum_september", "S", {2012, 9, 1}, {2012, 9, 30}, nullptr},
        {"figures_classSum_oneDay", "Z", {2012, 3, 31}, {2012, 3, 31}, "100.7"},
    };
    for (const Month &m : months)
        add(sent(m.name,
                 classSum(store::entryClassFromLetter(QString::fromLatin1(m.cls)), m.from, m.to),
                 [m](Outcome &r) {
                     // A sum over no entries still returns one row, whose column a is NULL for
                     // July and September.
                     expectRows(r, 1);
                     const QVariant v = cell(*r.rows, 0, u"a"_s);
                     if (m.sum)
                         expectSum(v, m.sum);
                     else
                         EXPECT_TRUE(v.isNull()) << v.toString().toStdString();
                 }));
    // 余额 agrees with 1150.5 of opening balances + 6089.8 income − 1987.5 expenditure (100 of it in
    // cents) + 2000 borrowed − 800.5 lent, transfers cancelling between accounts; 借入 and 借出 are
    // the outstanding amounts of loans 1 and 3, loan 4 sitting on a lost account.
    add(sent("figures_accountSums", store::statements::accountSums(), [](Outcome &r) {
        expectSum(cell(*r.rows, 0, u"借入"_s), "2000");
        expectSum(cell(*r.rows, 0, u"借出"_s), "800.5");
        expectSum(cell(*r.rows, 0, u"余额"_s), "6452.3");
    }));
    add(sent("figures_budgetOf", store::statements::budgetOf(1), [](Outcome &r) {
        expectRows(r, 1);
        expectMoney(cell(*r.rows, 0, u"y_money"_s), "500");
    }));
    // Category 62 is seeded as an expenditure top without a budget row, so nothing comes back; the
    // setup case below inserts one.
    add(sent("figures_budgetOf_noRow", store::statements::budgetOf(62), rows(0)));
    // Category 1 covers entries 1 and 3 on category 2 and entry 2 on category 3: 25.5 + 0.2 + 10.1
    // = 35.8.
    add(sent("figures_spendingOf",
             store::statements::spendingOf(1, QDate(2012, 3, 1), QDate(2012, 3, 31)),
             [](Outcome &r) { expectSum(cell(*r.rows, 0, u"a"_s), "35.8"); }));
    // Ten thousand one-cent entries under category 59 must add up to exactly 100, not a drifted
    // double.
    add(sent("figures_spendingOf_cents",
             store::statements::spendingOf(1, QDate(2010, 6, 1), QDate(2010, 6, 30)),
             [](Outcome &r) { expectSum(cell(*r.rows, 0, u"a"_s), "100"); }));
    // Category 6 has spending only in April (entry 6), so its March sum is NULL.
    add(sent("figures_spendingOf_none",
             store::statements::spendingOf(6, QDate(2012, 3, 1), QDate(2012, 3, 31)),
             [](Outcome &r) { EXPECT_TRUE(cell(*r.rows, 0, u"a"_s).isNull()); }));

    // The budget page finds a budget row without an amount (a top category saved
    // since the last visit).
    add({"setup_budgetRowWithoutAmount", u"insert into s_yushuan (f_id) values (62)"_s});

    // Budget page.
    add(sent("budget_cleanUp", budget::statements::zeroMissingAmounts(), [](Outcome &r) {
        // Only the row of category 62 inserted by the setup case lacks an amount, so exactly one
        // row changes, to 0.
        EXPECT_EQ(r.changed, 1);
        expectMoney(scalar(r.db, u"select y_money from s_yushuan where f_id=62"_s), "0");
    }));
    add(sent("budget_budgetList", budget::statements::budgetList(), rows(11)));
    add(sent("budget_categoryNames", budget::statements::categoryNames(), rows(11)));
    using store::statements::budgetComparison;
    // In March only the food and travel tops have spending: 35.8 as above, and 100.7 from entry 4
    // against the travel budget of 80.
    add(sent("budget_Button42Click", budgetComparison(2012, 3), [](Outcome &r) {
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
    }));
    // April holds only entry 6, the 1500 rent, listed against the 1000.5 budget of 居家物业.
    add(sent("budget_Button42Click_april", budgetComparison(2012, 4), [](Outcome &r) {
        expectRows(r, 1);
        EXPECT_EQ(text(*r.rows, 0, u"f_name"_s), u"居家物业"_s);
        expectMoney(cell(*r.rows, 0, u"y_money"_s), "1000.5");
    }));
    // June 2010 holds only the one-cent entries: exactly 100.
    add(sent("budget_Button42Click_cents", budgetComparison(2010, 6), [](Outcome &r) {
        expectRows(r, 1);
        expectSum(cell(*r.rows, 0, u"xxmoney"_s), "100");
    }));
    add(sent("budget_Button42Click_emptyMonth", budgetComparison(2012, 7), rows(0)));

    // The store refuses an amount that is no number, whatever reaches the entry
    // page's insert in place of its amount.
    const auto entryWithAmount = [](const QString &amount) {
        // A valid March expenditure whose jine parameter with() then replaces, so only the amount
        // is bad.
        const ledger::statements::EntryValues values {2, {}, 1, u""_s, 3, {2012, 3, 7}};
        return ledger::statements::insertEntry(values, store::EntryClass::Expenditure)
            .with(u"jine"_s, amount);
    };
    // runCase passes a refused case when sending it throws a StoreError and fails it when the
    // statement is accepted.
    Case point = sent("store_refusesAmountOfAPointOnly", entryWithAmount(u"."_s));
    point.refused = true;
    add(point);
    Case words = sent("store_refusesAmountInWords", entryWithAmount(u"除数不能为0"_s));
    words.refused = true;
    add(words);

    // Journal report: refill of s_ls, day summary, day details.
    namespace report_sql = reports::report_sql;
    using store::EntryClass;
    const QDate march1(2012, 3, 1), march31(2012, 3, 31);
    // The refill empties s_ls first; without it, rows of an earlier refill would stay beside the
    // new ones.
    add(sent("journal_Button43Click_empty", report_sql::clearJournal()));
    // changed counts one row per day: March income falls on 03-05, 03-20 and 03-31, expenditure on
    // 03-01, 03-05 (two entries) and 03-31, three days each.
    add(sent("journal_Button43Click_income", report_sql::journalIncome(march1, march31),
             [](Outcome &r) { EXPECT_EQ(r.changed, 3); }));
    add(sent("journal_Button43Click_expenditure", report_sql::journalExpenditure(march1, march31),
             [](Outcome &r) { EXPECT_EQ(r.changed, 3); }));
    const QStringList journalRefill
        = {u"journal_Button43Click_empty"_s, u"journal_Button43Click_income"_s,
           u"journal_Button43Click_expenditure"_s};
    add(sent(
        "journal_daySummary", report_sql::journalSummary(),
        [](Outcome &r) {
            // Newest day first; a holds income and b expenditure: 03-05 spends 10.1 + 0.2 = 10.3,
            // and a day without one side reads NULL there, not 0.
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
        journalRefill));
    // Expenditure on 03-05 is entries 2 and 3.
    add(sent("journal_ADOQuery17AfterScroll_expenditure",
             report_sql::journalDetails(EntryClass::Expenditure, u"2012-03-05"_s), rows(2)));
    add(sent("journal_ADOQuery17AfterScroll_income",
             report_sql::journalDetails(EntryClass::Income, u"2012-03-05"_s), [](Outcome &r) {
                 // Income on 03-05 is entry 20 alone, on category 49.
                 expectRows(r, 1);
                 EXPECT_EQ(text(*r.rows, 0, u"项目"_s), u"工资"_s);
             }));

    // Category report.
    add(sent("categoryReport_Button44Click_Z",
             report_sql::categoryTotals(march1, march31, EntryClass::Expenditure), [](Outcome &r) {
                 // March expenditure splits into the food top (35.8) and the travel top (100.7).
                 expectRows(r, 2);
                 const int food = rowOf(*r.rows, u"项目"_s, u"食品酒水"_s);
                 ASSERT_GE(food, 0);
                 expectSum(cell(*r.rows, food, u"金额"_s), "35.8");
             }));
    add(sent("categoryReport_Button44Click_S",
             report_sql::categoryTotals(march1, march31, EntryClass::Income), [](Outcome &r) {
                 expectRows(r, 2);
                 const int job = rowOf(*r.rows, u"项目"_s, u"职业收入"_s);
                 ASSERT_GE(job, 0);
                 // 5088.8 is entries 20 and 24, 5000 + 88.8; entry 22's 0.7 makes the second row.
                 expectSum(cell(*r.rows, job, u"金额"_s), "5088.8");
             }));
    add(sent("categoryReport_ADOQuery20AfterScroll",
             report_sql::categoryBreakdown(march1, march31, u"食品酒水"_s, EntryClass::Expenditure),
             [](Outcome &r) {
                 expectRows(r, 2);
                 const int meals = rowOf(*r.rows, u"项目"_s, u"早午晚餐"_s);
                 ASSERT_GE(meals, 0);
                 // 早午晚餐 holds entries 1 and 3: 25.5 + 0.2; entry 2 on category 3 makes the other
                 // row.
                 expectSum(cell(*r.rows, meals, u"金额"_s), "25.7");
             }));
    add(sent("categoryReport_topList", report_sql::topCategories(EntryClass::Expenditure),
             rows(11)));
    add(sent("categoryReport_RadioButton1Click_topList",
             report_sql::topCategories(EntryClass::Income), rows(2)));
    // Five children of the food top, one of them the seeded category 59.
    add(sent("categoryReport_childList",
             report_sql::subCategories(u"食品酒水"_s, EntryClass::Expenditure), rows(5)));
    // Tom's 礼物 is itself a child (parent 30), so it has no children; the quote in the name must
    // not break the statement.
    add(sent("categoryReport_childList_quoteBound",
             report_sql::subCategories(u"Tom's 礼物"_s, EntryClass::Expenditure), rows(0)));
    // The range reaches back to 2010 so the one-cent entries of June 2010 fall inside it.
    const QDate chartFrom(2010, 1, 1), chartTo(2012, 4, 30);
    add(sent("categoryReport_Button1Click_top",
             report_sql::monthlyOfTop(u"食品酒水"_s, EntryClass::Expenditure, chartFrom, chartTo),
             [](Outcome &r) {
                 // Food spending falls only in June 2010 (the cents, 100) and March 2012 (35.8);
                 // the December and February entries sit under other tops.
                 expectRows(r, 2);
                 const int june = rowOf(*r.rows, u"aadate"_s, u"2010-06"_s);
                 const int march = rowOf(*r.rows, u"aadate"_s, u"2012-03"_s);
                 ASSERT_GE(june, 0);
                 ASSERT_GE(march, 0);
                 expectSum(cell(*r.rows, june, u"YYY"_s), "100");
                 expectSum(cell(*r.rows, march, u"YYY"_s), "35.8");
             }));
    add(sent("categoryReport_Button1Click_second",
             report_sql::monthlyOfSub(u"早午晚餐"_s, EntryClass::Expenditure, chartFrom, chartTo),
             [](Outcome &r) {
                 expectRows(r, 1);
                 EXPECT_EQ(text(*r.rows, 0, u"aadate"_s), u"2012-03"_s);
                 expectSum(cell(*r.rows, 0, u"YYY"_s), "25.7");
             }));
    add(sent("categoryReport_Button1Click_quoteBound",
             report_sql::monthlyOfSub(u"Tom's 礼物"_s, EntryClass::Expenditure, chartFrom, chartTo),
             [](Outcome &r) {
                 // Entry 8, 1 on category 60, dated 2012-02-14.
                 expectRows(r, 1);
                 EXPECT_EQ(text(*r.rows, 0, u"aadate"_s), u"2012-02"_s);
             }));

    // Member report: refill of s_renls, table and chart.
    const QDate january1(2012, 1, 1);
    add(sent("memberReport_refill_empty", report_sql::clearMembers()));
    // One row per member and month from January to March 2012: income gives member 1 and member 3
    // in March and member 2 in February; expenditure gives member 1 in February and March and
    // member 2 in March.
    add(sent("memberReport_refill_income", report_sql::memberIncome(january1, march31),
             [](Outcome &r) { EXPECT_EQ(r.changed, 3); }));
    add(sent("memberReport_refill_expenditure", report_sql::memberExpenditure(january1, march31),
             [](Outcome &r) { EXPECT_EQ(r.changed, 3); }));
    const QStringList memberRefill
        = {u"memberReport_refill_empty"_s, u"memberReport_refill_income"_s,
           u"memberReport_refill_expenditure"_s};
    add(sent(
        "memberReport_Button45Click_all", report_sql::memberTable(),
        [](Outcome &r) {
            // Those six refill rows merge into five member-month rows; 管理员 in March has income
            // 5000 + 0.7 and expenditure 25.5 + 0.2.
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
        memberRefill));
    add(sent(
        "memberReport_Button45Click_one", report_sql::memberTableOf(u"小明"_s),
        [](Outcome &r) {
            // 小明 has February (entry 21 income, no expenditure, so s_z is NULL) and March.
            expectRows(r, 2);
            const int feb = rowOf(*r.rows, u"sdate"_s, u"2012-02"_s);
            ASSERT_GE(feb, 0);
            expectSum(cell(*r.rows, feb, u"s_s"_s), "800.3");
            EXPECT_TRUE(cell(*r.rows, feb, u"s_z"_s).isNull());
        },
        memberRefill));
    add(sent(
        "memberReport_Button45Click_quoteBound", report_sql::memberTableOf(u"O'Neil"_s),
        [](Outcome &r) {
            expectRows(r, 1);
            // Entry 24 is O'Neil's only entry.
            expectSum(cell(*r.rows, 0, u"s_s"_s), "88.8");
        },
        memberRefill));
    add(sent(
        "memberReport_Button56Click_all", report_sql::memberChart(),
        [](Outcome &r) {
            // The chart adds up all members per month, so March matches the classSum figures
            // 5089.5 and 136.5.
            expectRows(r, 2);
            const int march = rowOf(*r.rows, u"sdate"_s, u"2012-03"_s);
            ASSERT_GE(march, 0);
            expectSum(cell(*r.rows, march, u"s_s"_s), "5089.5");
            expectSum(cell(*r.rows, march, u"s_z"_s), "136.5");
        },
        memberRefill));
    add(sent("memberReport_Button56Click_one", report_sql::memberChartOf(u"小明"_s), rows(2),
             memberRefill));
    add(sent("memberReport_Button56Click_one_quoteBound", report_sql::memberChartOf(u"O'Neil"_s),
             rows(1), memberRefill));
    add(sent("memberReport_FormCreate_members", report_sql::memberNames(), rows(3)));

    // Diary.
    add(sent("diary_Button54Click", diary::statements::notesOfMonth(2012, 3), [](Outcome &r) {
        // Two notes fall in March, newest first: 03-20, then 03-05 with 晴.
        expectRows(r, 2);
        EXPECT_EQ(text(*r.rows, 0, u"日期"_s), u"2012-03-20"_s);
        EXPECT_EQ(text(*r.rows, 1, u"n_info"_s), u"晴"_s);
    }));

    // Print and export page.
    namespace print_sql = printing::sql;
    add(sent("print_Button58Click_all",
             print_sql::entriesOfAll(march1, march31, EntryClass::Expenditure), [](Outcome &r) {
                 // Entries 1 to 4, oldest first.
                 expectRows(r, 4);
                 EXPECT_EQ(text(*r.rows, 0, u"日期"_s), u"2012-03-01"_s);
                 EXPECT_EQ(text(*r.rows, 3, u"日期"_s), u"2012-03-31"_s);
             }));
    add(sent("print_Button58Click_all_S",
             print_sql::entriesOfAll(march1, march31, EntryClass::Income), rows(3)));
    // 小明's March expenditures are entries 2 and 4.
    add(sent("print_Button58Click_one",
             print_sql::entriesOfMember(march1, march31, EntryClass::Expenditure, u"小明"_s),
             rows(2)));
    add(sent("print_Button58Click_one_quoteBound",
             print_sql::entriesOfMember(march1, march31, EntryClass::Income, u"O'Neil"_s),
             rows(1)));
    add(sent("print_FormCreate_members", print_sql::memberNames(), rows(3)));

    // Settings page (reads and the start page).
    namespace settings_sql = settings::statements;
    add(sent("settings_members", settings_sql::memberGrid(), rows(3)));
    // Runs after startup_settingsRow has read skinx as 1.
    add(sent("settings_saveStartPage", settings_sql::saveStartPage(u"3"_s), [](Outcome &r) {
        EXPECT_EQ(scalar(r.db, u"select skinx from sys_sys where id=1"_s).toString(), u"3"_s);
    }));

    // ---- destructive chores, last ----

    // Loans: the same for the loan sums.
    add(sent("loans_Button36Click", loans::sql::deleteLoan(3),
             [](Outcome &r) { EXPECT_EQ(r.changed, 1); }));
    add(sent("loans_Button36Click_zeroLent", loans::sql::zeroLentTotals(),
             [](Outcome &r) { EXPECT_EQ(count(r.db, u"z_zhanghu where z_jiechu<>0"_s), 0); }));
    add(sent("loans_Button36Click_zeroBorrowed", loans::sql::zeroBorrowedTotals(), [](Outcome &r) {
        EXPECT_EQ(count(r.db, u"z_zhanghu where z_jieru<>0"_s), 0);
        // The balance keeps its earlier value, 1000 opening + 5800.3 income − 1800.7 expenditure −
        // 300 transferred out + 2000 borrowed = 6699.6, so zeroing the loan sums leaves z_yue as
        // it was.
        expectMoney(account(r.db, 2, u"z_yue"_s), "6699.6");
    }));

    // Settings page: delete a member with their entries.
    add(sent("settings_deleteMember", settings_sql::deleteMember(2)));
    // Member 2 owns entries 2, 4, 21 and 23.
    add(sent("settings_deleteMember_entries", settings_sql::deleteMemberEntries(2), [](Outcome &r) {
        EXPECT_EQ(r.changed, 4);
        EXPECT_EQ(count(r.db, u"s_z_all where sys_name='小明'"_s), 0);
    }));

    // Settings page: clear all data, one statement of the wipe after the other.
    const QVector<store::Statement> wipe = settings_sql::wipeBooks();
    add(sent("settings_clearAll_entries", wipe.at(0)));
    add(sent("settings_clearAll_loans", wipe.at(1)));
    add(sent("settings_clearAll_transfers", wipe.at(2)));
    add(sent("settings_clearAll_accounts", wipe.at(3), [](Outcome &r) {
        EXPECT_EQ(count(r.db, u"s_shouru"_s), 0);
        EXPECT_EQ(count(r.db, u"s_jie"_s), 0);
        EXPECT_EQ(count(r.db, u"s_zhanghistory"_s), 0);
        EXPECT_EQ(count(r.db, u"z_zhanghu where z_yue<>0 or z_qcje<>0"_s), 0);
        // The 50.25 comes from transfer 2 into account 3, though s_zhanghistory is now empty.
        expectMoney(account(r.db, 3, u"z_zhuanru"_s), "50.25"); // left as it was
        // The wipe leaves the diary alone: all three seeded notes remain.
        EXPECT_EQ(count(r.db, u"notebook"_s), 3);
    }));
    return c;
}

// Built once, on the first call, which comes from range() at instantiation; caseName and
// runThisCase then look cases up by index in this same table.
const std::vector<Case> &cases()
{
    static const std::vector<Case> table = buildCases();
    return table;
}

// ---- the test ----------------------------------------------------------------------

// As the program starts: the loans register has stored what is outstanding and the
// main window has rebuilt the account totals.
void startLikeTheProgram(store::Connection &db)
{
    // Runs before the rebuild: loan 3's outstanding amount is NULL in the seed, and the 借出 figure
    // of 800.5 that figures_accountSums checks needs it filled.
    db.exec(loans::sql::refreshOutstanding());
    Query rebuild(db);
    // Fills the derived account totals that the figures cases read.
    accounts::rebuildAccountTotals(rebuild);
}

using StoreStatements = StatementSuite<&cases, &startLikeTheProgram>;

// One test per EngineCase; range() lists every file case before every server case.
TEST_P(StoreStatements, TranslatesAndRuns)
{
    runThisCase();
}

// caseName prefixes server cases with server_, so each case appears once per engine in the test
// list.
INSTANTIATE_TEST_SUITE_P(Shared, StoreStatements, StoreStatements::range(),
                         StoreStatements::caseName);

} // namespace
