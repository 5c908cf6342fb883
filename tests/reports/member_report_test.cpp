// The member report, driven through its controls.
#include "reports/member_report_page.h"
#include "reports/report_chart.h"

#include "report_fixture.h"

#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QTabWidget>

namespace {

using namespace reporttest;

class MemberReport : public testsupport::OnBothEngines<ReportFixture<reports::MemberReportPage>>
{
protected:
    MemberReport()
    {
        ming = member(u"小明"_s);
        hong = member(u"O'Hong"_s);
        entry(u"买菜"_s, 30, QDate(2026, 1, 1), ming); // first day of the range
        entry(u"买菜"_s, 12.5, QDate(2026, 3, 9), ming);
        entry(u"工资"_s, 6000, QDate(2026, 3, 10), hong);
        entry(u"房租"_s, 1500, QDate(2026, 3, 11), hong);
        entry(u"奖金"_s, 200, QDate(2026, 6, 15), hong);  // today, the last day
        entry(u"买菜"_s, 99, QDate(2026, 6, 16), ming);   // after the range
        entry(u"工资"_s, 5000, QDate(2025, 3, 10), hong); // a year before
    }

    void open()
    {
        ReportFixture::open();
        grid = control<widgets::DataGrid>("DBGridEh15");
    }

    void pick(const char *list, const QString &name)
    {
        auto *box = control<QComboBox>(list);
        box->setCurrentIndex(box->findText(name));
    }

    void refreshTable(const QDate &from, const QDate &to, const QString &who = u"全部用户"_s)
    {
        control<QDateEdit>("DateTimePicker10")->setDate(from);
        control<QDateEdit>("DateTimePicker9")->setDate(to);
        pick("ComboBox2", who);
        click("Button45");
    }

    Rows tableRows() { return rows(grid, {u"sname"_s, u"sdate"_s, u"s_s"_s, u"s_z"_s, u"yu"_s}); }
    std::vector<QString> tableFooter()
    {
        return footer(grid, {u"sname"_s, u"s_s"_s, u"s_z"_s, u"yu"_s});
    }

    QChartView *chartView() { return control<QChartView>("DBChart5"); }

    qint64 ming = 0, hong = 0;
    widgets::DataGrid *grid = nullptr;
};

// Shown, the table tab fills itself from 1 January to today for every member: one
// row per member and month, a missing sum counted as 0 in the difference.
TEST_P(MemberReport, TableOfEveryMember)
{
    open();
    EXPECT_EQ(control<QDateEdit>("DateTimePicker10")->date(), QDate(2026, 1, 1));
    EXPECT_EQ(control<QDateEdit>("DateTimePicker9")->date(), QDate(2026, 6, 15));
    auto *list = control<QComboBox>("ComboBox2");
    EXPECT_EQ(list->count(), 4);
    EXPECT_EQ(list->itemText(0), u"全部用户"_s);
    EXPECT_EQ(tableRows(),
              (Rows {{u"O'Hong"_s, u"2026-03"_s, u"￥6000.00"_s, u"￥1500.00"_s, u"￥4500.00"_s},
                     {u"O'Hong"_s, u"2026-06"_s, u"￥200.00"_s, u""_s, u"￥200.00"_s},
                     {u"小明"_s, u"2026-01"_s, u""_s, u"￥30.00"_s, u"-￥30.00"_s},
                     {u"小明"_s, u"2026-03"_s, u""_s, u"￥12.50"_s, u"-￥12.50"_s}}));
    EXPECT_EQ(tableFooter(),
              (std::vector<QString> {u"总计："_s, u"￥6200.00"_s, u"￥1542.50"_s, u"￥4657.50"_s}));
    EXPECT_TRUE(messages.isEmpty()) << messages.texts().join(u'\n').toStdString();
}

// One member picked lists only that member, a name with a quote included; the
// scratch table never keeps rows of an earlier refresh.
TEST_P(MemberReport, OneMemberAndRepeatedRefreshes)
{
    open();
    refreshTable(QDate(2026, 1, 1), QDate(2026, 6, 15), u"O'Hong"_s);
    EXPECT_EQ(tableRows().size(), 2u);
    EXPECT_EQ(tableFooter()[3], u"￥4700.00"_s);
    const qint64 scratch = countOf(u"s_renls"_s);
    refreshTable(QDate(2026, 1, 1), QDate(2026, 6, 15), u"O'Hong"_s);
    EXPECT_EQ(countOf(u"s_renls"_s), scratch);
    EXPECT_EQ(tableFooter()[3], u"￥4700.00"_s);

    refreshTable(QDate(2026, 1, 1), QDate(2026, 6, 15), u"小明"_s);
    EXPECT_EQ(tableRows(),
              (Rows {{u"小明"_s, u"2026-01"_s, u""_s, u"￥30.00"_s, u"-￥30.00"_s},
                     {u"小明"_s, u"2026-03"_s, u""_s, u"￥12.50"_s, u"-￥12.50"_s}}));

    // A range turned round finds nothing.
    refreshTable(QDate(2026, 6, 15), QDate(2026, 1, 1));
    EXPECT_EQ(tableRows(), Rows {});
    EXPECT_EQ(tableFooter()[1], u"￥0.00"_s);
    EXPECT_TRUE(messages.isEmpty()) << messages.texts().join(u'\n').toStdString();
}

// March of two years stays two months.
TEST_P(MemberReport, MonthsOfDifferentYearsStayApart)
{
    open();
    refreshTable(QDate(2025, 1, 1), QDate(2026, 6, 15), u"O'Hong"_s);
    EXPECT_EQ(tableRows(),
              (Rows {{u"O'Hong"_s, u"2025-03"_s, u"￥5000.00"_s, u""_s, u"￥5000.00"_s},
                     {u"O'Hong"_s, u"2026-03"_s, u"￥6000.00"_s, u"￥1500.00"_s, u"￥4500.00"_s},
                     {u"O'Hong"_s, u"2026-06"_s, u"￥200.00"_s, u""_s, u"￥200.00"_s}}));
}

// The chart tab refreshes itself when shown: a pair of bars per month, 收入 first
// and green; a missing sum is a bar of no height.
TEST_P(MemberReport, ChartTab)
{
    open();
    control<QTabWidget>("PageControl1")->setCurrentIndex(1);
    Bars b = bars(chartView());
    EXPECT_EQ(b.labels, (QStringList {u"2026-01"_s, u"2026-03"_s, u"2026-06"_s}));
    EXPECT_EQ(b.names, (QStringList {u"收入"_s, u"支出"_s}));
    EXPECT_EQ(b.values, (std::vector<std::vector<double>> {{0, 6000, 200}, {30, 1512.5, 0}}));
    ASSERT_EQ(b.colors.size(), 2u);
    EXPECT_GT(b.colors[0].green(), b.colors[0].red());
    EXPECT_GT(b.colors[0].green(), b.colors[0].blue());

    pick("ComboBox1", u"小明"_s);
    click("Button56");
    b = bars(chartView());
    EXPECT_EQ(b.labels, (QStringList {u"2026-01"_s, u"2026-03"_s}));
    EXPECT_EQ(b.values, (std::vector<std::vector<double>> {{0, 0}, {30, 12.5}}));

    control<QDateEdit>("DateTimePicker12")->setDate(QDate(2026, 7, 1));
    click("Button56");
    EXPECT_TRUE(bars(chartView()).labels.isEmpty());
    EXPECT_EQ(reports::chartNote(chartView()->chart()), u"没有数据"_s);

    // Back on the table tab, which refreshes with its own range and member.
    control<QTabWidget>("PageControl1")->setCurrentIndex(0);
    EXPECT_EQ(tableRows().size(), 4u);
    EXPECT_TRUE(messages.isEmpty()) << messages.texts().join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, MemberReport, testsupport::bothEngines(),
                         testsupport::engineTestName);

} // namespace
