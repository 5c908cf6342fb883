// The category report, driven through its controls.
#include "reports/category_report_page.h"
#include "reports/report_chart.h"

#include "report_fixture.h"

#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

namespace {

using namespace reporttest;

class CategoryReport : public testsupport::OnBothEngines<ReportFixture<reports::CategoryReportPage>>
{
protected:
    void open()
    {
        ReportFixture::open();
        totals = control<widgets::DataGrid>("DBGridEh13");
        breakdown = control<widgets::DataGrid>("DBGridEh14");
    }

    void query(const QDate &from, const QDate &to, bool income)
    {
        control<QDateEdit>("DateTimePicker8")->setDate(from);
        control<QDateEdit>("DateTimePicker7")->setDate(to);
        QTest::mouseClick(control<QRadioButton>(income ? "RadioButton3" : "RadioButton4"),
                          Qt::LeftButton);
        click("Button44");
    }

    Rows totalRows() { return rows(totals, {u"项目"_s, u"金额"_s}); }
    Rows breakdownRows() { return rows(breakdown, {u"项目"_s, u"金额"_s}); }

    void showChartTab() { control<QTabWidget>("PageControl1")->setCurrentIndex(1); }

    // Picks a top category (and a second-level one, or 全部) and builds the chart.
    void chart(const QString &top, const QString &sub = {})
    {
        auto *tops = control<QComboBox>("ComboBox1");
        const int index = tops->findText(top);
        ASSERT_GE(index, 0) << top.toStdString();
        tops->setCurrentIndex(index);
        Q_EMIT tops->activated(index);
        auto *subs = control<QComboBox>("ComboBox2");
        subs->setCurrentIndex(sub.isEmpty() ? 0 : subs->findText(sub));
        click("Button1");
    }

    QChartView *chartView() { return control<QChartView>("DBChart1"); }

    widgets::DataGrid *totals = nullptr;
    widgets::DataGrid *breakdown = nullptr;
};

// Opening totals this month's expenditure per top category, both ends included,
// (in the store's order of the names) and breaks the first one down; a move in
// the totals breaks down that row.
TEST_P(CategoryReport, TotalsAndBreakdownOfTheCurrentRow)
{
    entry(u"买菜"_s, 10, QDate(2026, 6, 1));
    entry(u"早午晚餐"_s, 5.5, QDate(2026, 6, 15));
    entry(u"房租"_s, 1500, QDate(2026, 6, 3));
    entry(u"工资"_s, 8000, QDate(2026, 6, 10));
    entry(u"买菜"_s, 70, QDate(2026, 5, 31));
    entry(u"买菜"_s, 70, QDate(2026, 6, 16));
    open();
    EXPECT_EQ(totalRows(), (Rows {{u"居家物业"_s, u"￥1500.00"_s}, {u"食品酒水"_s, u"￥15.50"_s}}));
    EXPECT_EQ(footer(totals, {u"项目"_s, u"金额"_s}),
              (std::vector<QString> {u"总计："_s, u"￥1515.50"_s}));
    EXPECT_EQ(breakdownRows(), (Rows {{u"房租"_s, u"￥1500.00"_s}}));
    totals->setFocus();
    QTest::keyClick(totals, Qt::Key_Down);
    EXPECT_EQ(breakdownRows(), (Rows {{u"买菜"_s, u"￥10.00"_s}, {u"早午晚餐"_s, u"￥5.50"_s}}));

    query(QDate(2026, 6, 1), QDate(2026, 6, 15), true);
    EXPECT_EQ(totalRows(), (Rows {{u"职业收入"_s, u"￥8000.00"_s}}));
    EXPECT_EQ(breakdownRows(), (Rows {{u"工资"_s, u"￥8000.00"_s}}));

    // Nothing in the range: both grids empty with a zero sum, none of the rows of
    // the query before left under it.
    query(QDate(2026, 7, 1), QDate(2026, 7, 31), false);
    EXPECT_EQ(totalRows(), Rows {});
    EXPECT_EQ(footer(totals, {u"金额"_s}), std::vector<QString> {u"￥0.00"_s});
    EXPECT_EQ(breakdownRows(), Rows {});
    EXPECT_EQ(footer(breakdown, {u"项目"_s, u"金额"_s}),
              (std::vector<QString> {u"总计："_s, u"￥0.00"_s}));
    // And the next query with rows breaks down its first row again.
    query(QDate(2026, 6, 1), QDate(2026, 6, 15), false);
    EXPECT_EQ(breakdownRows(), (Rows {{u"房租"_s, u"￥1500.00"_s}}));
    EXPECT_TRUE(messages.isEmpty()) << messages.texts().join(u'\n').toStdString();
}

// A file whose category names are unique within a class only: an income and an
// expenditure top category both called 其他. The breakdown and the chart stay
// within the chosen class, so the breakdown adds up to its top row. Names with a
// quote work like any other.
TEST_F(CategoryReport, SameNameInBothClassesStaysApart)
{
    // The table made again without its unique names (a server book keeps them, so
    // this stays on the file).
    db.execNative(u"CREATE TABLE s_fenlei_copy (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                  u"f_id INTEGER DEFAULT 0, f_class TEXT COLLATE NOCASE, f_name TEXT COLLATE "
                  u"NOCASE, f_pinyin TEXT COLLATE NOCASE, f_other TEXT COLLATE NOCASE);"
                  u"INSERT INTO s_fenlei_copy SELECT id, f_id, f_class, f_name, f_pinyin, f_other "
                  u"FROM s_fenlei; DROP TABLE s_fenlei; "
                  u"ALTER TABLE s_fenlei_copy RENAME TO s_fenlei;"_s);
    const qint64 otherOut = category(u"其他"_s, 0, store::EntryClass::Expenditure);
    const qint64 otherIn = category(u"其他"_s, 0, store::EntryClass::Income);
    const qint64 outSub = category(u"Tom's 杂项"_s, otherOut, store::EntryClass::Expenditure);
    const qint64 inSub = category(u"杂项"_s, otherIn, store::EntryClass::Income);
    const qint64 inShared = category(u"零星"_s, otherIn, store::EntryClass::Income);
    const qint64 outShared = category(u"零星"_s, otherOut, store::EntryClass::Expenditure);
    entry(outSub, 12, QDate(2026, 6, 2));
    entry(outShared, 3, QDate(2026, 6, 3));
    entry(inSub, 400, QDate(2026, 6, 4));
    entry(inShared, 50, QDate(2026, 6, 5));
    open();
    EXPECT_EQ(totalRows(), (Rows {{u"其他"_s, u"￥15.00"_s}}));
    EXPECT_EQ(breakdownRows(), (Rows {{u"Tom's 杂项"_s, u"￥12.00"_s}, {u"零星"_s, u"￥3.00"_s}}));
    EXPECT_EQ(footer(breakdown, {u"金额"_s}), std::vector<QString> {u"￥15.00"_s});

    showChartTab();
    chart(u"其他"_s);
    auto *subs = control<QComboBox>("ComboBox2");
    QStringList listed;
    for (int i = 0; i < subs->count(); ++i)
        listed << subs->itemText(i);
    EXPECT_EQ(listed, (QStringList {u"全部"_s, u"Tom's 杂项"_s, u"零星"_s}));
    Bars b = bars(chartView());
    EXPECT_EQ(b.labels, QStringList {u"2026-06"_s});
    EXPECT_EQ(b.values, (std::vector<std::vector<double>> {{15}}));
    chart(u"其他"_s, u"零星"_s);
    EXPECT_EQ(bars(chartView()).values, (std::vector<std::vector<double>> {{3}}));
    chart(u"其他"_s, u"Tom's 杂项"_s);
    EXPECT_EQ(bars(chartView()).values, (std::vector<std::vector<double>> {{12}}));
    EXPECT_EQ(chartView()->chart()->title(), u"Tom's 杂项-月统计分析"_s);

    QTest::mouseClick(control<QRadioButton>("RadioButton1"), Qt::LeftButton);
    chart(u"其他"_s);
    EXPECT_EQ(bars(chartView()).values, (std::vector<std::vector<double>> {{450}}));
    EXPECT_TRUE(messages.isEmpty()) << messages.texts().join(u'\n').toStdString();
}

// The chart tab: its range is the last 180 days on every showing, its lists the
// categories of the ticked class (expenditure at first); one bar per month with entries, months of
// different years apart, both range ends included.
TEST_P(CategoryReport, MonthlyChart)
{
    const QDate first = QDate(2026, 6, 15).addDays(-180); // 2025-12-17
    entry(u"买菜"_s, 70, first.addDays(-1));              // before the range
    entry(u"买菜"_s, 10, first);
    entry(u"早午晚餐"_s, 2.5, QDate(2025, 12, 31));
    entry(u"买菜"_s, 20, QDate(2026, 1, 1));
    entry(u"烟酒茶"_s, 7, QDate(2026, 6, 15));
    entry(u"买菜"_s, 70, QDate(2026, 6, 16)); // after it
    open();
    showChartTab();
    EXPECT_EQ(control<QDateEdit>("DateTimePicker2")->date(), first);
    EXPECT_EQ(control<QDateEdit>("DateTimePicker1")->date(), QDate(2026, 6, 15));
    EXPECT_EQ(control<QComboBox>("ComboBox1")->itemText(0), u"食品酒水"_s);
    EXPECT_EQ(control<QComboBox>("ComboBox2")->currentText(), u"全部"_s);

    chart(u"食品酒水"_s);
    EXPECT_EQ(chartView()->chart()->title(), u"食品酒水-月统计分析"_s);
    Bars b = bars(chartView());
    EXPECT_EQ(b.labels, (QStringList {u"2025-12"_s, u"2026-01"_s, u"2026-06"_s}));
    EXPECT_EQ(b.values, (std::vector<std::vector<double>> {{12.5, 20, 7}}));
    EXPECT_EQ(reports::chartNote(chartView()->chart()), QString());

    chart(u"食品酒水"_s, u"买菜"_s);
    EXPECT_EQ(bars(chartView()).values, (std::vector<std::vector<double>> {{10, 20}}));

    // Nothing to show: an empty chart with its note.
    chart(u"居家物业"_s);
    EXPECT_TRUE(bars(chartView()).labels.isEmpty());
    EXPECT_EQ(reports::chartNote(chartView()->chart()), u"没有数据"_s);

    // Showing the tab again starts the range over; the lists are those of the class
    // whose radio button is ticked, both ways.
    QTest::mouseClick(control<QRadioButton>("RadioButton1"), Qt::LeftButton);
    EXPECT_EQ(control<QComboBox>("ComboBox1")->itemText(0), u"职业收入"_s);
    control<QDateEdit>("DateTimePicker2")->setDate(QDate(2020, 1, 1));
    control<QTabWidget>("PageControl1")->setCurrentIndex(0);
    showChartTab();
    EXPECT_EQ(control<QDateEdit>("DateTimePicker2")->date(), first);
    EXPECT_TRUE(control<QRadioButton>("RadioButton1")->isChecked());
    EXPECT_EQ(control<QComboBox>("ComboBox1")->itemText(0), u"职业收入"_s);
    EXPECT_EQ(chartView()->chart()->title(), u"职业收入-月统计分析"_s);
    QTest::mouseClick(control<QRadioButton>("RadioButton2"), Qt::LeftButton);
    control<QTabWidget>("PageControl1")->setCurrentIndex(0);
    showChartTab();
    EXPECT_TRUE(control<QRadioButton>("RadioButton2")->isChecked());
    EXPECT_EQ(control<QComboBox>("ComboBox1")->itemText(0), u"食品酒水"_s);
    EXPECT_TRUE(messages.isEmpty()) << messages.texts().join(u'\n').toStdString();
}

// Showing the chart tab draws the chart of its range and first category at
// once; no click on 查询 is needed.
TEST_P(CategoryReport, ChartTabShowsItsChartWhenShown)
{
    entry(u"买菜"_s, 10, QDate(2026, 5, 20));
    entry(u"早午晚餐"_s, 4, QDate(2026, 6, 2));
    open();
    showChartTab();
    EXPECT_EQ(chartView()->chart()->title(), u"食品酒水-月统计分析"_s);
    Bars b = bars(chartView());
    EXPECT_EQ(b.labels, (QStringList {u"2026-05"_s, u"2026-06"_s}));
    EXPECT_EQ(b.values, (std::vector<std::vector<double>> {{10, 4}}));
    EXPECT_EQ(reports::chartNote(chartView()->chart()), QString());
    EXPECT_TRUE(messages.isEmpty()) << messages.texts().join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, CategoryReport, testsupport::bothEngines(),
                         testsupport::engineTestName);

} // namespace
