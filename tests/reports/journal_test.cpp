// The daily journal, driven through its controls.
#include "reports/journal_report_page.h"

#include "report_fixture.h"

#include "store/transaction.h"

#include <QDateEdit>
#include <QPushButton>
#include <atomic>
#include <chrono>
#include <thread>

namespace {

using namespace reporttest;

class Journal : public testsupport::OnBothEngines<ReportFixture<reports::JournalReportPage>>
{
protected:
    Journal()
    {
        // Around June 2026, the month of the clock.
        entry(u"工资"_s, 5000, QDate(2026, 5, 31)); // the day before the range
        entry(u"工资"_s, 100, QDate(2026, 6, 1));   // first day: income only
        entry(u"买菜"_s, 30.5, QDate(2026, 6, 15)); // last day
        entry(u"房租"_s, 20, QDate(2026, 6, 15));
        entry(u"奖金"_s, 0.25, QDate(2026, 6, 15));
        entry(u"买菜"_s, 99, QDate(2026, 6, 16)); // the day after
    }

    void open()
    {
        ReportFixture::open();
        summary = control<widgets::DataGrid>("DBGridEh10");
        spending = control<widgets::DataGrid>("DBGridEh11");
        earning = control<widgets::DataGrid>("DBGridEh12");
    }

    void refresh(const QDate &from, const QDate &to)
    {
        control<QDateEdit>("DateTimePicker5")->setDate(from);
        control<QDateEdit>("DateTimePicker6")->setDate(to);
        click("Button43");
    }

    Rows summaryRows() { return rows(summary, {u"x_d"_s, u"a"_s, u"b"_s}); }
    std::vector<QString> summaryFooter() { return footer(summary, {u"x_d"_s, u"a"_s, u"b"_s}); }
    Rows detailRows(const widgets::DataGrid *grid)
    {
        return rows(grid, {u"项目"_s, u"收付款人"_s, u"金额"_s, u"账户"_s});
    }

    widgets::DataGrid *summary = nullptr;
    widgets::DataGrid *spending = nullptr;
    widgets::DataGrid *earning = nullptr;
};

// Opening fills this month up to today, both ends included, and shows the newest day.
TEST_P(Journal, OpensOnThisMonthWithTheNewestDay)
{
    open();
    EXPECT_EQ(control<QDateEdit>("DateTimePicker5")->date(), QDate(2026, 6, 1));
    EXPECT_EQ(control<QDateEdit>("DateTimePicker6")->date(), QDate(2026, 6, 15));
    EXPECT_EQ(summaryRows(),
              (Rows {{u"2026-06-15"_s, u"￥0.25"_s, u"￥50.50"_s},
                     {u"2026-06-01"_s, u"￥100.00"_s, u""_s}}));
    EXPECT_EQ(summaryFooter(), (std::vector<QString> {u"总计："_s, u"￥100.25"_s, u"￥50.50"_s}));
    const Rows spent = detailRows(spending);
    EXPECT_EQ(spent.size(), 2u);
    EXPECT_EQ(footer(spending, {u"项目"_s, u"金额"_s}),
              (std::vector<QString> {u"总计："_s, u"￥50.50"_s}));
    EXPECT_EQ(detailRows(earning), (Rows {{u"奖金"_s, u"管理员"_s, u"￥0.25"_s, u"现金"_s}}));
    EXPECT_TRUE(messages.isEmpty()) << messages.texts().join(u'\n').toStdString();
}

// Every move in the summary loads that day's entries; a day with only income
// leaves the expenditure grid empty.
TEST_P(Journal, MovingInTheSummaryLoadsThatDay)
{
    open();
    summary->setFocus();
    QTest::keyClick(summary, Qt::Key_Down);
    EXPECT_EQ(summary->query()->currentRow(), 1);
    EXPECT_EQ(detailRows(spending), Rows {});
    EXPECT_EQ(detailRows(earning), (Rows {{u"工资"_s, u"管理员"_s, u"￥100.00"_s, u"现金"_s}}));
    EXPECT_EQ(footer(earning, {u"金额"_s}), std::vector<QString> {u"￥100.00"_s});
    QTest::keyClick(summary, Qt::Key_Up);
    EXPECT_EQ(detailRows(spending).size(), 2u);
}

// A range without entries, or one turned round, empties the summary with zero
// sums; the details keep the last day they showed.
TEST_P(Journal, EmptyRangeKeepsTheDetails)
{
    open();
    const struct
    {
        const char *name;
        QDate from, to;
    } cases[] = {{"no entries", QDate(2026, 7, 1), QDate(2026, 7, 31)},
                 {"from after to", QDate(2026, 6, 15), QDate(2026, 6, 1)}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        refresh(c.from, c.to);
        EXPECT_EQ(summaryRows(), Rows {});
        EXPECT_EQ(summaryFooter(), (std::vector<QString> {u"总计："_s, u"￥0.00"_s, u"￥0.00"_s}));
        EXPECT_EQ(detailRows(spending).size(), 2u);
        EXPECT_EQ(detailRows(earning).size(), 1u);
    }
}

// The scratch table is emptied first: refreshing again gives the same figures.
TEST_P(Journal, RefreshingAgainGivesTheSameFigures)
{
    open();
    refresh(QDate(2026, 5, 1), QDate(2026, 6, 30));
    const Rows first = summaryRows();
    const qint64 scratch = countOf(u"s_ls"_s);
    refresh(QDate(2026, 5, 1), QDate(2026, 6, 30));
    EXPECT_EQ(summaryRows(), first);
    EXPECT_EQ(countOf(u"s_ls"_s), scratch);
    // One row per day and class.
    EXPECT_EQ(scratch, 5);
    EXPECT_EQ(summaryFooter(), (std::vector<QString> {u"总计："_s, u"￥5100.25"_s, u"￥149.50"_s}));
}

// Another member refilling the scratch table all the while (another program on the
// file) never mixes their rows into this page's figures.
TEST_P(Journal, AnotherRefillMeanwhileNeverShows)
{
    open();
    refresh(QDate(2026, 5, 1), QDate(2026, 6, 30));
    const Rows expected = summaryRows();
    std::unique_ptr<store::Connection> other = database.openAnother();
    std::atomic<bool> stop = false;
    std::thread member([&] {
        while (!stop) {
            store::Transaction transaction(*other);
            other->exec(u"delete from s_ls"_s);
            other->exec(u"insert into s_ls (s_date, s_a) values ('2026-06-02', 999)"_s);
            transaction.commit();
            // A breath between refills, so that waiting for the book is never starved.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    for (int i = 0; i < 40; ++i) {
        refresh(QDate(2026, 5, 1), QDate(2026, 6, 30));
        if (summaryRows() != expected)
            break;
    }
    stop = true;
    member.join();
    EXPECT_EQ(summaryRows(), expected);
}

INSTANTIATE_TEST_SUITE_P(Engines, Journal, testsupport::bothEngines(), testsupport::engineTestName);

} // namespace
