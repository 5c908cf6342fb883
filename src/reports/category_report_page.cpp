/*
 * Builds a category report page with two tabs. On the totals tab, a query of totals per top
 * category feeds, through its afterScroll signal, a second query with the breakdown of the current
 * row. On the chart tab, two combo boxes pick a top or second-level category whose monthly sums
 * are drawn as bars. The class (income or expenditure) is fixed into m_totalsClass at each
 * showTotals and into m_listClass at each top-list fill, so later breakdowns, sub lists and charts
 * keep that class even if a radio button changes in between. The constructor sets the first date
 * range, and a single-shot timer then runs the first totals query once control returns to the
 * event loop; the chart tab resets itself each time it becomes current.
 */
#include "category_report_page.h"

#include "report_chart.h"
#include "report_grid.h"
#include "report_statements.h"

#include "store/clock.h"
#include "store/query.h"
#include "widgets/charts.h"
#include "widgets/data_grid.h"
#include "widgets/guard.h"
#include "widgets/page_kit.h"

#include <QButtonGroup>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace reports {

using namespace Qt::StringLiterals;

namespace {

// This is the first entry of the sub-category box; showMonthChart reads index 0 as the whole top
// category.
const QString AllSubCategories = u"全部"_s;

// The widget is reparented to the new box, so the box, and through it the parent, owns it
// afterwards.
QGroupBox *boxAround(const QString &title, const QString &name, QWidget *inside, QWidget *parent)
{
    auto *box = new QGroupBox(title, parent);
    box->setObjectName(name);
    inside->setParent(box);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(inside);
    return box;
}

} // namespace

// The five queries are children of the page, all on the context's database; the widgets are built
// by the two tab builders before any signal is connected, because the connections below need their
// pointers.
CategoryReportPage::CategoryReportPage(const widgets::PageContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_topTotals(new store::Query(context.db, this))
    , m_subTotals(new store::Query(context.db, this))
    , m_monthlySums(new store::Query(context.db, this))
    , m_topCategoryNames(new store::Query(context.db, this))
    , m_subCategoryNames(new store::Query(context.db, this))
{
    setObjectName(u"f_fenleibaobiao"_s);
    m_topTotals->setObjectName(u"ADOQuery20"_s);
    m_subTotals->setObjectName(u"ADOQuery21"_s);
    m_monthlySums->setObjectName(u"ADOQuery1"_s);
    m_topCategoryNames->setObjectName(u"com_1"_s);
    m_subCategoryNames->setObjectName(u"com_2"_s);
    resize(773, 486);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(u"PageControl1"_s);
    m_tabs->setStyleSheet(u"QTabBar::tab { height: 26px; }"_s);
    m_tabs->addTab(buildTotalsTab(), u"分类报表"_s);
    m_tabs->addTab(buildChartTab(), u"分类图表"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_tabs);

    widgets::MessageService &messages = m_context.messages;
    widgets::connectGuarded(m_totalsButton, &QPushButton::clicked, this, messages,
                            [this] { showTotals(); });
    // Errors of the breakdown are swallowed: its grid keeps what it got.
    connect(m_topTotals, &store::Query::afterScroll, this,
            [this] { widgets::runSilently([this] { showBreakdown(); }); });
    // Index 1 is the chart tab, added second above; changing the tab order means changing this
    // number.
    widgets::connectGuarded(m_tabs, &QTabWidget::currentChanged, this, messages, [this](int index) {
        if (index == 1)
            startChartTab();
    });
    // Both chart radio buttons do the same thing: they refill both lists for the class now ticked.
    for (QRadioButton *radio : {m_chartIncome, m_chartExpenditure})
        widgets::connectGuarded(radio, &QRadioButton::clicked, this, messages,
                                [this] { switchChartClass(); });
    widgets::connectGuarded(m_topCategoryBox, &QComboBox::activated, this, messages,
                            [this] { fillSubList(); });
    widgets::connectGuarded(m_chartButton, &QPushButton::clicked, this, messages,
                            [this] { showMonthChart(); });
    // Because it is single-shot with a 50 ms interval, the first totals query runs after the
    // constructor returns rather than inside it.
    m_openingTimer = new QTimer(this);
    m_openingTimer->setObjectName(u"Timer1"_s);
    m_openingTimer->setInterval(50);
    m_openingTimer->setSingleShot(true);
    widgets::connectGuarded(m_openingTimer, &QTimer::timeout, this, messages,
                            [this] { refreshAfterOpening(); });

    // This runs before the timer starts, so the first showTotals reads the range from the first of
    // this month to today, e.g. the 1st to the 17th on the 17th.
    widgets::runGuarded(messages, [this] { setInitialRange(); });
    m_openingTimer->start();
}

CategoryReportPage::~CategoryReportPage() = default;

QWidget *CategoryReportPage::buildTotalsTab()
{
    auto *tab = new QWidget;
    tab->setObjectName(u"TabSheet1"_s);
    m_totalsFrom = widgets::makeDatePicker(u"DateTimePicker8"_s, tab);
    m_totalsTo = widgets::makeDatePicker(u"DateTimePicker7"_s, tab);
    m_totalsIncome = new QRadioButton(u"收入"_s, tab);
    m_totalsIncome->setObjectName(u"RadioButton3"_s);
    m_totalsExpenditure = new QRadioButton(u"支出"_s, tab);
    m_totalsExpenditure->setObjectName(u"RadioButton4"_s);
    m_totalsExpenditure->setChecked(true);
    m_totalsButton = widgets::toolButton(u"Button44"_s, u"查询"_s, tab);

    auto *bar = new QHBoxLayout;
    bar->setSpacing(6);
    bar->addWidget(new QLabel(u"从"_s, tab));
    bar->addWidget(m_totalsFrom);
    bar->addWidget(new QLabel(u"到"_s, tab));
    bar->addWidget(m_totalsTo);
    bar->addSpacing(8);
    bar->addWidget(m_totalsIncome);
    bar->addWidget(m_totalsExpenditure);
    bar->addWidget(m_totalsButton);
    bar->addStretch();

    widgets::MessageService &messages = m_context.messages;
    m_topTotalsGrid = new widgets::DataGrid(messages, tab);
    m_topTotalsGrid->setObjectName(u"DBGridEh13"_s);
    m_subTotalsGrid = new widgets::DataGrid(messages, tab);
    m_subTotalsGrid->setObjectName(u"DBGridEh14"_s);
    // Each grid shows one query for its whole life; a query only reopens it.
    m_topTotalsGrid->setQuery(m_topTotals);
    m_subTotalsGrid->setQuery(m_subTotals);
    // Both grids get the same two columns (285 and 120 wide), keyed on "项目", matching the field
    // read by showBreakdown.
    for (widgets::DataGrid *grid : {m_topTotalsGrid, m_subTotalsGrid}) {
        setUpReportGrid(grid);
        setReportColumns(grid, {{u"项目"_s, {}, 285}, {u"金额"_s, {}, 120, true}}, u"项目"_s);
    }
    auto *grids = new QHBoxLayout;
    grids->setSpacing(4);
    grids->addWidget(boxAround(u"项目分类统计"_s, u"GroupBox1"_s, m_topTotalsGrid, tab), 1);
    grids->addWidget(boxAround(u"项目明细统计"_s, u"GroupBox2"_s, m_subTotalsGrid, tab), 1);

    auto *layout = new QVBoxLayout(tab);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    layout->addLayout(bar);
    layout->addLayout(grids, 1);
    return tab;
}

QWidget *CategoryReportPage::buildChartTab()
{
    auto *tab = new QWidget;
    tab->setObjectName(u"TabSheet2"_s);
    m_chartIncome = new QRadioButton(u"收入"_s, tab);
    m_chartIncome->setObjectName(u"RadioButton1"_s);
    m_chartExpenditure = new QRadioButton(u"支出"_s, tab);
    m_chartExpenditure->setObjectName(u"RadioButton2"_s);
    m_chartExpenditure->setChecked(true);
    m_topCategoryBox = new QComboBox(tab);
    m_topCategoryBox->setObjectName(u"ComboBox1"_s);
    m_topCategoryBox->setMinimumWidth(110);
    m_subCategoryBox = new QComboBox(tab);
    m_subCategoryBox->setObjectName(u"ComboBox2"_s);
    m_subCategoryBox->setMinimumWidth(110);
    m_chartFrom = widgets::makeDatePicker(u"DateTimePicker2"_s, tab);
    m_chartTo = widgets::makeDatePicker(u"DateTimePicker1"_s, tab);
    m_chartButton = widgets::toolButton(u"Button1"_s, u"查询"_s, tab);
    // The view starts with an empty bar chart, so it holds a chart before any query runs.
    m_monthChart = widgets::charts::makeView(monthBars({}, {}, {}), tab);
    m_monthChart->setObjectName(u"DBChart1"_s);

    auto *bar = new QHBoxLayout;
    bar->setSpacing(6);
    bar->addWidget(m_chartIncome);
    bar->addWidget(m_chartExpenditure);
    bar->addWidget(m_topCategoryBox);
    bar->addWidget(m_subCategoryBox);
    bar->addSpacing(8);
    bar->addWidget(new QLabel(u"从"_s, tab));
    bar->addWidget(m_chartFrom);
    bar->addWidget(new QLabel(u"到"_s, tab));
    bar->addWidget(m_chartTo);
    bar->addWidget(m_chartButton);
    bar->addStretch();
    auto *layout = new QVBoxLayout(tab);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    layout->addLayout(bar);
    layout->addWidget(m_monthChart, 1);
    return tab;
}

void CategoryReportPage::setInitialRange()
{
    const QDate today = m_context.clock.today();
    m_totalsFrom->setDate(QDate(today.year(), today.month(), 1));
    m_totalsTo->setDate(today);
}

void CategoryReportPage::refreshAfterOpening()
{
    m_openingTimer->stop();
    showTotals();
}

// Totals per top category; opening a result with rows shows the breakdown of the
// first one.
void CategoryReportPage::showTotals()
{
    // The class is kept so that breakdowns fired later by scrolling the totals grid use the class
    // this query ran with, not whatever radio is ticked by then.
    m_totalsClass
        = m_totalsIncome->isChecked() ? store::EntryClass::Income : store::EntryClass::Expenditure;
    m_topTotals->close();
    m_topTotals->open(
        report_sql::categoryTotals(m_totalsFrom->date(), m_totalsTo->date(), m_totalsClass));
    // If this check throws, the call stops here and the empty-result branch below is not reached.
    checkAmounts(*m_topTotals, {u"金额"_s});
    // An empty result moves to no row, so nothing asks for a breakdown: the details
    // of the query before must not stay under it.
    if (m_topTotals->isEmpty())
        widgets::runSilently([this] { showBreakdown(); });
}

// The breakdown of the current top category; without one, the breakdown of nothing
// (no top category of the class has entries in the range, so no row).
void CategoryReportPage::showBreakdown()
{
    // A negative current row means no row is current; the breakdown then runs with an empty top
    // name and the old details are replaced.
    const QString topName = m_topTotals->currentRow() < 0
        ? QString()
        : m_topTotals->fieldByName(u"项目"_s).asString();
    m_subTotals->close();
    m_subTotals->open(report_sql::categoryBreakdown(m_totalsFrom->date(), m_totalsTo->date(),
                                                    topName, m_totalsClass));
}

// Every showing starts over: the last 180 days and the categories of the class
// whose radio button is ticked, with the chart of the first one drawn so the tab
// never opens empty.
void CategoryReportPage::startChartTab()
{
    const QDate today = m_context.clock.today();
    // Example: on any day the chart range starts 180 days earlier and ends today; any dates picked
    // on this tab before are overwritten.
    m_chartFrom->setDate(today.addDays(-180));
    m_chartTo->setDate(today);
    switchChartClass();
    // With no top categories, because the class has none or the read failed, the empty chart stays
    // and no query runs.
    if (m_topCategoryBox->count() > 0)
        showMonthChart();
}

void CategoryReportPage::switchChartClass()
{
    fillTopList(m_chartIncome->isChecked() ? store::EntryClass::Income
                                           : store::EntryClass::Expenditure);
    fillSubList();
}

// Each fill swallows its own errors and keeps what it listed so far.
void CategoryReportPage::fillTopList(store::EntryClass entryClass)
{
    m_topCategoryBox->clear();
    // This is set before the read, so even when reading fails the sub list and the chart use this
    // class.
    m_listClass = entryClass;
    widgets::runSilently([&] {
        m_topCategoryNames->open(report_sql::topCategories(entryClass));
        // The field index is looked up anew for each row; the loop relies on the "f_name" field
        // being present in the result.
        for (int row = 0; row < m_topCategoryNames->recordCount(); ++row)
            m_topCategoryBox->addItem(
                m_topCategoryNames->value(row, m_topCategoryNames->fieldIndex(u"f_name"_s))
                    .toString());
        // The first category becomes current, or none (-1) when nothing was listed, so currentText
        // is then empty.
        m_topCategoryBox->setCurrentIndex(m_topCategoryBox->count() > 0 ? 0 : -1);
    });
}

void CategoryReportPage::fillSubList()
{
    m_subCategoryBox->clear();
    // This goes in before the read, so the whole-category entry is there even when reading fails.
    m_subCategoryBox->addItem(AllSubCategories);
    widgets::runSilently([&] {
        // The sub list follows the top box's current text and the class the top list was filled
        // with.
        m_subCategoryNames->open(
            report_sql::subCategories(m_topCategoryBox->currentText(), m_listClass));
        for (int row = 0; row < m_subCategoryNames->recordCount(); ++row)
            m_subCategoryBox->addItem(
                m_subCategoryNames->value(row, m_subCategoryNames->fieldIndex(u"f_name"_s))
                    .toString());
    });
    // After every refill the whole top category is picked again, whatever was picked before.
    m_subCategoryBox->setCurrentIndex(0);
}

// One bar per month with entries of the picked category, within the class its
// list was filled with.
void CategoryReportPage::showMonthChart()
{
    // Clearing first means a failing query or amount check leaves an empty chart rather than the
    // one drawn before.
    widgets::charts::setChart(m_monthChart, monthBars({}, {}, {}));
    m_monthlySums->close();
    const QDate from = m_chartFrom->date(), to = m_chartTo->date();
    // Both index 0 ("全部") and -1 (an empty box) select the monthly sums of the whole top category.
    const bool whole = m_subCategoryBox->currentIndex() <= 0;
    // The chosen name also titles the chart and names its single series below.
    const QString name = whole ? m_topCategoryBox->currentText() : m_subCategoryBox->currentText();
    m_monthlySums->open(whole ? report_sql::monthlyOfTop(name, m_listClass, from, to)
                              : report_sql::monthlyOfSub(name, m_listClass, from, to));
    checkAmounts(*m_monthlySums, {u"YYY"_s});
    // The bar colour follows the class the list was filled with: a darker money green for income,
    // sky blue for expenditure.
    const QColor color = m_listClass == store::EntryClass::Income
        ? widgets::colors::MoneyGreen.darker(115)
        : widgets::colors::SkyBlue;
    widgets::charts::setChart(m_monthChart,
                              monthBars(name + u"-月统计分析"_s,
                                        labelsOf(*m_monthlySums, u"aadate"_s),
                                        {seriesOf(*m_monthlySums, u"YYY"_s, name, color)}));
}

} // namespace reports
