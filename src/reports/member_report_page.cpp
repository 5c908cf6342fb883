/*
 * Builds the member report page: a tab widget with a table tab and a chart tab, each with its own
 * date range, member list and refresh button. The constructor builds both tabs, connects the
 * buttons and tab switches, then fills the pickers; the first showEvent refreshes the current tab
 * and each later switch refreshes the tab that becomes current. Both refreshes share the store's
 * scratch table: refill clears and rewrites it inside the caller's transaction, and the tab's
 * query reads it back before the commit. The table query gains a calculated difference field, and
 * the chart is rebuilt from its query's rows on every refresh.
 */
#include "member_report_page.h"

#include "report_chart.h"
#include "report_grid.h"
#include "report_statements.h"

#include "store/clock.h"
#include "store/money.h"
#include "store/query.h"
#include "store/transaction.h"
#include "widgets/charts.h"
#include "widgets/data_grid.h"
#include "widgets/guard.h"
#include "widgets/page_kit.h"

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace reports {

using namespace Qt::StringLiterals;

namespace {

// Always the first entry of both lists; the refreshes test the index, not this text, so index 0
// means every member.
const QString AllMembers = u"全部用户"_s;

// The row of pickers both tabs have: range, member list and 刷新.
QHBoxLayout *pickerRow(QWidget *tab, QDateEdit *from, QDateEdit *to, QComboBox *members,
                       QPushButton *refresh)
{
    auto *bar = new QHBoxLayout;
    bar->setSpacing(6);
    bar->addWidget(new QLabel(u"从"_s, tab));
    bar->addWidget(from);
    bar->addWidget(new QLabel(u"到"_s, tab));
    bar->addWidget(to);
    bar->addSpacing(8);
    bar->addWidget(members);
    bar->addWidget(refresh);
    bar->addStretch();
    return bar;
}

QComboBox *memberList(const QString &name, QWidget *parent)
{
    auto *list = new QComboBox(parent);
    list->setObjectName(name);
    list->setMinimumWidth(110);
    return list;
}

} // namespace

MemberReportPage::MemberReportPage(const widgets::PageContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_table(new store::Query(context.db, this))
    , m_chartMonths(new store::Query(context.db, this))
    , m_members(new store::Query(context.db, this))
{
    setObjectName(u"f_renyuanbaobiao"_s);
    m_table->setObjectName(u"ADOQuery22"_s);
    m_chartMonths->setObjectName(u"ADOQuery32"_s);
    resize(773, 486);

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(u"PageControl1"_s);
    // Both tabs are added before currentChanged is connected below, so the change to index 0 that
    // the first addTab causes starts no refresh during construction.
    m_tabs->setStyleSheet(u"QTabBar::tab { height: 25px; }"_s);
    m_tabs->addTab(buildTableTab(), u"人员报表"_s);
    m_tabs->addTab(buildChartTab(), u"统计图表"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_tabs);

    widgets::MessageService &messages = m_context.messages;
    widgets::connectGuarded(m_tableRefreshButton, &QPushButton::clicked, this, messages,
                            [this] { refreshTable(); });
    widgets::connectGuarded(m_chartRefreshButton, &QPushButton::clicked, this, messages,
                            [this] { refreshChart(); });
    widgets::connectGuarded(m_tabs, &QTabWidget::currentChanged, this, messages,
                            [this](int index) { refreshTab(index); });

    // Comes last because it sets dates and fills lists on pickers that the two tab builders
    // create.
    widgets::runGuarded(messages, [this] { fillPickers(); });
}

MemberReportPage::~MemberReportPage() = default;

QWidget *MemberReportPage::buildTableTab()
{
    auto *tab = new QWidget;
    tab->setObjectName(u"TabSheet7"_s);
    m_tableFrom = widgets::makeDatePicker(u"DateTimePicker10"_s, tab);
    m_tableTo = widgets::makeDatePicker(u"DateTimePicker9"_s, tab);
    m_tableMember = memberList(u"ComboBox2"_s, tab);
    m_tableRefreshButton = widgets::toolButton(u"Button45"_s, u"刷新"_s, tab);
    m_tableGrid = new widgets::DataGrid(m_context.messages, tab);
    m_tableGrid->setObjectName(u"DBGridEh15"_s);

    // The difference of the two sums; a month without one of them counts it as 0.
    // Beyond what money holds it is only a number, which the grid shows as out of range.
    m_table->addCalculatedField(u"yu"_s, [](const store::Query &q, int row) -> QVariant {
        const QVariant income = q.value(row, q.fieldIndex(u"s_s"_s));
        const QVariant spent = q.value(row, q.fieldIndex(u"s_z"_s));
        // Either sum beyond what Money holds makes the result a plain double, which the grid then
        // shows as out of range.
        if (store::Money::isBeyondRange(income) || store::Money::isBeyondRange(spent))
            return income.toDouble() - spent.toDouble();
        // A missing or unreadable sum becomes a default Money, the 0 of the existing note.
        const store::Money a = store::Money::fromVariant(income).value_or(store::Money());
        const store::Money b = store::Money::fromVariant(spent).value_or(store::Money());
        // The double is computed first as the fallback; if the Money subtraction fails,
        // runSilently swallows the error and this double is returned.
        QVariant difference = a.toDouble() - b.toDouble();
        widgets::runSilently([&] { difference = QVariant::fromValue(a - b); });
        return difference;
    });
    // The grid shows one query for its whole life; a refresh only reopens it.
    m_tableGrid->setQuery(m_table);
    setUpReportGrid(m_tableGrid);
    setReportColumns(m_tableGrid,
                     {{u"sname"_s, u"用户"_s, 95},
                      {u"sdate"_s, u"月份"_s, 190},
                      {u"s_s"_s, u"收入"_s, 140, true},
                      {u"s_z"_s, u"支出"_s, 140, true},
                      {u"yu"_s, u"收支差额"_s, 140, true}},
                     u"sname"_s);

    auto *layout = new QVBoxLayout(tab);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    layout->addLayout(pickerRow(tab, m_tableFrom, m_tableTo, m_tableMember, m_tableRefreshButton));
    layout->addWidget(m_tableGrid, 1);
    return tab;
}

QWidget *MemberReportPage::buildChartTab()
{
    auto *tab = new QWidget;
    tab->setObjectName(u"TabSheet8"_s);
    m_chartFrom = widgets::makeDatePicker(u"DateTimePicker12"_s, tab);
    m_chartTo = widgets::makeDatePicker(u"DateTimePicker11"_s, tab);
    m_chartMember = memberList(u"ComboBox1"_s, tab);
    m_chartRefreshButton = widgets::toolButton(u"Button56"_s, u"刷新"_s, tab);
    // Starts with an empty bar chart, which stays until the tab's first refresh.
    m_chart = widgets::charts::makeView(monthBars({}, {}, {}), tab);
    m_chart->setObjectName(u"DBChart5"_s);

    auto *layout = new QVBoxLayout(tab);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    layout->addLayout(pickerRow(tab, m_chartFrom, m_chartTo, m_chartMember, m_chartRefreshButton));
    layout->addWidget(m_chart, 1);
    return tab;
}

void MemberReportPage::fillPickers()
{
    // Both tabs start with the range from the first of January of the current year to today.
    const QDate today = m_context.clock.today();
    for (QDateEdit *from : {m_tableFrom, m_chartFrom})
        from->setDate(QDate(today.year(), 1, 1));
    for (QDateEdit *to : {m_tableTo, m_chartTo})
        to->setDate(today);
    m_members->open(report_sql::memberNames());
    for (QComboBox *list : {m_tableMember, m_chartMember}) {
        // Cleared first, so calling this again does not repeat the names.
        list->clear();
        list->addItem(AllMembers);
        // Names come in the order the query returns them, after the all-members entry.
        for (int row = 0; row < m_members->recordCount(); ++row)
            list->addItem(m_members->value(row, 0).toString());
        list->setCurrentIndex(0);
    }
}

// The table tab is shown with the page: it refreshes itself then.
void MemberReportPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only the first show refreshes; later shows of the page rely on tab switches or the refresh
    // buttons.
    if (m_shown)
        return;
    m_shown = true;
    widgets::runGuarded(m_context.messages, [this] { refreshTab(m_tabs->currentIndex()); });
}

// Each tab refreshes whenever it is shown.
void MemberReportPage::refreshTab(int index)
{
    // Any index other than 0 means the chart tab, the only other tab.
    if (index == 0)
        refreshTable();
    else
        refreshChart();
}

// Empties the scratch table and fills it with the month sums of the range. Callers
// refill and read in one transaction: on a shared book another member's refill of the
// same table waits until this one has been read.
void MemberReportPage::refill(const QDate &from, const QDate &to)
{
    // In the caller's transaction: one round trip to a family server.
    m_context.db.execTogether({report_sql::clearMembers(), report_sql::memberIncome(from, to),
                               report_sql::memberExpenditure(from, to)});
}

void MemberReportPage::refreshTable()
{
    store::Transaction transaction(m_context.db);
    refill(m_tableFrom->date(), m_tableTo->date());
    // An index of -1, an empty list, also counts as every member.
    const bool all = m_tableMember->currentIndex() <= 0;
    m_table->close();
    m_table->open(all ? report_sql::memberTable()
                      : report_sql::memberTableOf(m_tableMember->currentText()));
    transaction.commit();
    checkAmounts(*m_table, {u"s_s"_s, u"s_z"_s, u"yu"_s});
}

void MemberReportPage::refreshChart()
{
    store::Transaction transaction(m_context.db);
    refill(m_chartFrom->date(), m_chartTo->date());
    const bool all = m_chartMember->currentIndex() <= 0;
    // The chart is emptied before the query is reopened, so if reading fails it shows no bars
    // rather than the previous range's months.
    widgets::charts::setChart(m_chart, monthBars({}, {}, {}));
    m_chartMonths->close();
    m_chartMonths->open(all ? report_sql::memberChart()
                            : report_sql::memberChartOf(m_chartMember->currentText()));
    transaction.commit();
    checkAmounts(*m_chartMonths, {u"s_s"_s, u"s_z"_s});
    // Labels come from sdate and the two series from s_s and s_z of the same rows, so each month's
    // bars line up under its label.
    widgets::charts::setChart(
        m_chart,
        monthBars({}, labelsOf(*m_chartMonths, u"sdate"_s),
                  {seriesOf(*m_chartMonths, u"s_s"_s, u"收入"_s, QColor(76, 175, 80)),
                   seriesOf(*m_chartMonths, u"s_z"_s, u"支出"_s, QColor(230, 126, 34))}));
}

} // namespace reports
