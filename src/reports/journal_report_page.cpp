/*
 * Builds the daily journal page: a bar with two date pickers and a refresh button above a
 * fixed-width day-sums grid, with the expenditure and income detail grids beside it. The
 * constructor sets the range, then a 50 ms single-shot timer runs the first refresh from the event
 * loop once construction is done. refresh rewrites the store's scratch table in one transaction
 * and reopens the day-sums query; each afterScroll of that query reopens both detail queries for
 * the day in the current row. Refresh and setup go through the page's message service; errors of
 * the detail load are swallowed.
 */
#include "journal_report_page.h"

#include "store/transaction.h"

#include "report_grid.h"
#include "report_statements.h"

#include "store/clock.h"
#include "store/query.h"
#include "widgets/data_grid.h"
#include "widgets/guard.h"
#include "widgets/page_kit.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace reports {

using namespace Qt::StringLiterals;

JournalReportPage::JournalReportPage(const widgets::PageContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_daySums(new store::Query(context.db, this))
    , m_dayExpenditure(new store::Query(context.db, this))
    , m_dayIncome(new store::Query(context.db, this))
{
    setObjectName(u"f_liushuibaobiao"_s);
    m_daySums->setObjectName(u"ADOQuery17"_s);
    m_dayExpenditure->setObjectName(u"ADOQuery18"_s);
    m_dayIncome->setObjectName(u"ADOQuery19"_s);
    resize(773, 486);
    buildControls();
    setUpGrids();

    widgets::MessageService &messages = m_context.messages;
    // Each click runs a full refresh; the dates are read from the pickers at that moment.
    widgets::connectGuarded(m_refreshButton, &QPushButton::clicked, this, messages,
                            [this] { refresh(); });
    // Errors of the detail load are swallowed: the grids keep what they got.
    connect(m_daySums, &store::Query::afterScroll, this,
            [this] { widgets::runSilently([this] { showDayDetails(); }); });
    // The first refresh is deferred rather than run here, so it happens after the constructor has
    // returned and the page's layout is complete.
    m_openingTimer = new QTimer(this);
    m_openingTimer->setObjectName(u"Timer1"_s);
    m_openingTimer->setInterval(50);
    m_openingTimer->setSingleShot(true);
    widgets::connectGuarded(m_openingTimer, &QTimer::timeout, this, messages,
                            [this] { refreshAfterOpening(); });

    // Runs before the timer starts, so the first refresh reads the initial range; if it fails the
    // timer still starts and the refresh uses whatever the pickers hold.
    widgets::runGuarded(messages, [this] { setInitialRange(); });
    m_openingTimer->start();
}

JournalReportPage::~JournalReportPage() = default;

void JournalReportPage::buildControls()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(u"Panel1"_s);
    m_fromDate = widgets::makeDatePicker(u"DateTimePicker5"_s, bar);
    m_toDate = widgets::makeDatePicker(u"DateTimePicker6"_s, bar);
    m_refreshButton = widgets::toolButton(u"Button43"_s, u"刷新"_s, bar);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 4, 4, 2);
    row->setSpacing(6);
    row->addWidget(new QLabel(u"从"_s, bar));
    row->addWidget(m_fromDate);
    row->addWidget(new QLabel(u"到"_s, bar));
    row->addWidget(m_toDate);
    row->addWidget(m_refreshButton);
    row->addStretch();

    widgets::MessageService &messages = m_context.messages;
    m_daySumsGrid = new widgets::DataGrid(messages, this);
    m_daySumsGrid->setObjectName(u"DBGridEh10"_s);
    // Only the summary grid has a fixed width; the details column is added with stretch 1 below,
    // so it takes all extra width.
    m_daySumsGrid->setFixedWidth(300);

    auto *spending = new QGroupBox(u"支出明细"_s, this);
    spending->setObjectName(u"GroupBox1"_s);
    m_expenditureGrid = new widgets::DataGrid(messages, spending);
    m_expenditureGrid->setObjectName(u"DBGridEh11"_s);
    (new QVBoxLayout(spending))->addWidget(m_expenditureGrid);
    auto *earning = new QGroupBox(u"收入明细"_s, this);
    earning->setObjectName(u"GroupBox2"_s);
    m_incomeGrid = new widgets::DataGrid(messages, earning);
    m_incomeGrid->setObjectName(u"DBGridEh12"_s);
    (new QVBoxLayout(earning))->addWidget(m_incomeGrid);
    // layout() is the QVBoxLayout made for each box just above, so it is never null here.
    for (QGroupBox *box : {spending, earning})
        box->layout()->setContentsMargins(2, 2, 2, 2);

    auto *details = new QVBoxLayout;
    details->setSpacing(4);
    details->addWidget(spending);
    details->addWidget(earning);
    auto *body = new QHBoxLayout;
    body->setSpacing(4);
    body->addWidget(m_daySumsGrid);
    body->addLayout(details, 1);
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(2, 2, 2, 2);
    page->setSpacing(2);
    page->addWidget(bar);
    page->addLayout(body, 1);
}

void JournalReportPage::setUpGrids()
{
    // Each grid shows one query for its whole life; a refresh only reopens it.
    m_daySumsGrid->setQuery(m_daySums);
    m_expenditureGrid->setQuery(m_dayExpenditure);
    m_incomeGrid->setQuery(m_dayIncome);
    // All three grids get the report setup after their queries are set.
    for (widgets::DataGrid *grid : {m_daySumsGrid, m_expenditureGrid, m_incomeGrid})
        setUpReportGrid(grid);
    setReportColumns(
        m_daySumsGrid,
        {{u"x_d"_s, u"日期"_s, 80}, {u"a"_s, u"收入"_s, 95, true}, {u"b"_s, u"支出"_s, 95, true}},
        u"x_d"_s);
    m_daySumsGrid->setDisplayFormat(u"x_d"_s, widgets::DisplayFormat::Date);
    // Both detail grids show the same five fields; their captions stay empty, since the field
    // names already read as headings.
    for (widgets::DataGrid *grid : {m_expenditureGrid, m_incomeGrid})
        setReportColumns(grid,
                         {{u"项目"_s, {}, 100},
                          {u"收付款人"_s, {}, 100},
                          {u"金额"_s, {}, 100, true},
                          {u"账户"_s, {}, 100},
                          {u"备注"_s, {}, 100}},
                         u"项目"_s);
}

void JournalReportPage::setInitialRange()
{
    // On the 17th of a month the range becomes the 1st to the 17th of that month.
    const QDate today = m_context.clock.today();
    m_fromDate->setDate(QDate(today.year(), today.month(), 1));
    m_toDate->setDate(today);
}

void JournalReportPage::refreshAfterOpening()
{
    m_openingTimer->stop();
    // Also reached through the single-shot timer only once, since nothing restarts it.
    refresh();
}

// Empties the scratch table, refills it with the day sums of both classes and
// reads the summary back; opening it loads the details of the newest day. All in one
// transaction: on a shared book another member's refill of the same table waits until
// this one has been read.
void JournalReportPage::refresh()
{
    const QDate from = m_fromDate->date(), to = m_toDate->date();
    store::Transaction transaction(m_context.db);
    // The clear comes first in the batch so the two fills land in an empty table; both fills use
    // the same range read before the transaction began.
    m_context.db.execTogether({report_sql::clearJournal(), report_sql::journalIncome(from, to),
                               report_sql::journalExpenditure(from, to)});
    // Closed before reopening so the grid rereads the refilled table instead of keeping its
    // previous rows.
    m_daySums->close();
    m_daySums->open(report_sql::journalSummary());
    // Commit follows the read of the summary, which holds the table for the whole refill-and-read
    // sequence.
    transaction.commit();
    checkAmounts(*m_daySums, {u"a"_s, u"b"_s});
}

void JournalReportPage::showDayDetails()
{
    // Opening or closing an empty summary moves nowhere: the details stay.
    if (m_daySums->currentRow() < 0)
        return;
    const QString day = m_daySums->fieldByName(u"x_d"_s).asString();
    // A day whose text is empty has nothing to match, so the details are left as they were.
    if (day.isEmpty())
        return;
    // Both detail queries are given the same day, so the two grids always show entries of one day.
    store::Query::openTogether(
        {{m_dayExpenditure, report_sql::journalDetails(store::EntryClass::Expenditure, day)},
         {m_dayIncome, report_sql::journalDetails(store::EntryClass::Income, day)}});
}

} // namespace reports
