#include "journal_report_page.h"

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
    , ADOQuery17(new store::Query(context.db, this))
    , ADOQuery18(new store::Query(context.db, this))
    , ADOQuery19(new store::Query(context.db, this))
{
    setObjectName(u"f_liushuibaobiao"_s);
    ADOQuery17->setObjectName(u"ADOQuery17"_s);
    ADOQuery18->setObjectName(u"ADOQuery18"_s);
    ADOQuery19->setObjectName(u"ADOQuery19"_s);
    resize(773, 486);
    buildControls();
    setUpGrids();

    widgets::MessageService &messages = m_context.messages;
    widgets::connectGuarded(Button43, &QPushButton::clicked, this, messages,
                            [this] { Button43Click(); });
    // Errors of the detail load are swallowed: the grids keep what they got.
    connect(ADOQuery17, &store::Query::afterScroll, this,
            [this] { widgets::runSilently([this] { ADOQuery17AfterScroll(); }); });
    Timer1 = new QTimer(this);
    Timer1->setObjectName(u"Timer1"_s);
    Timer1->setInterval(50);
    Timer1->setSingleShot(true);
    widgets::connectGuarded(Timer1, &QTimer::timeout, this, messages, [this] { Timer1Timer(); });

    widgets::runGuarded(messages, [this] { FormCreate(); });
    Timer1->start();
}

JournalReportPage::~JournalReportPage() = default;

void JournalReportPage::buildControls()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(u"Panel1"_s);
    DateTimePicker5 = widgets::makeDatePicker(u"DateTimePicker5"_s, bar);
    DateTimePicker6 = widgets::makeDatePicker(u"DateTimePicker6"_s, bar);
    Button43 = widgets::toolButton(u"Button43"_s, u"刷新"_s, bar);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 4, 4, 2);
    row->setSpacing(6);
    row->addWidget(new QLabel(u"从"_s, bar));
    row->addWidget(DateTimePicker5);
    row->addWidget(new QLabel(u"到"_s, bar));
    row->addWidget(DateTimePicker6);
    row->addWidget(Button43);
    row->addStretch();

    widgets::MessageService &messages = m_context.messages;
    DBGridEh10 = new widgets::DataGrid(messages, this);
    DBGridEh10->setObjectName(u"DBGridEh10"_s);
    DBGridEh10->setFixedWidth(300);

    auto *spending = new QGroupBox(u"支出明细"_s, this);
    spending->setObjectName(u"GroupBox1"_s);
    DBGridEh11 = new widgets::DataGrid(messages, spending);
    DBGridEh11->setObjectName(u"DBGridEh11"_s);
    (new QVBoxLayout(spending))->addWidget(DBGridEh11);
    auto *earning = new QGroupBox(u"收入明细"_s, this);
    earning->setObjectName(u"GroupBox2"_s);
    DBGridEh12 = new widgets::DataGrid(messages, earning);
    DBGridEh12->setObjectName(u"DBGridEh12"_s);
    (new QVBoxLayout(earning))->addWidget(DBGridEh12);
    for (QGroupBox *box : {spending, earning})
        box->layout()->setContentsMargins(2, 2, 2, 2);

    auto *details = new QVBoxLayout;
    details->setSpacing(4);
    details->addWidget(spending);
    details->addWidget(earning);
    auto *body = new QHBoxLayout;
    body->setSpacing(4);
    body->addWidget(DBGridEh10);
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
    DBGridEh10->setQuery(ADOQuery17);
    DBGridEh11->setQuery(ADOQuery18);
    DBGridEh12->setQuery(ADOQuery19);
    for (widgets::DataGrid *grid : {DBGridEh10, DBGridEh11, DBGridEh12})
        setUpReportGrid(grid);
    setReportColumns(
        DBGridEh10,
        {{u"x_d"_s, u"日期"_s, 80}, {u"a"_s, u"收入"_s, 95, true}, {u"b"_s, u"支出"_s, 95, true}},
        u"x_d"_s);
    DBGridEh10->setDisplayFormat(u"x_d"_s, widgets::DisplayFormat::Date);
    for (widgets::DataGrid *grid : {DBGridEh11, DBGridEh12})
        setReportColumns(grid,
                         {{u"项目"_s, {}, 100},
                          {u"收付款人"_s, {}, 100},
                          {u"金额"_s, {}, 100, true},
                          {u"账户"_s, {}, 100},
                          {u"备注"_s, {}, 100}},
                         u"项目"_s);
}

void JournalReportPage::FormCreate()
{
    const QDate today = m_context.clock.today();
    DateTimePicker5->setDate(QDate(today.year(), today.month(), 1));
    DateTimePicker6->setDate(today);
}

void JournalReportPage::Timer1Timer()
{
    Timer1->stop();
    Button43Click();
}

// Empties the scratch table, refills it with the day sums of both classes and
// reads the summary back; opening it loads the details of the newest day.
void JournalReportPage::Button43Click()
{
    const QDate from = DateTimePicker5->date(), to = DateTimePicker6->date();
    m_context.db.exec(report_sql::clearJournal());
    m_context.db.exec(report_sql::journalIncome(from, to));
    m_context.db.exec(report_sql::journalExpenditure(from, to));
    ADOQuery17->close();
    ADOQuery17->open(report_sql::journalSummary());
}

void JournalReportPage::ADOQuery17AfterScroll()
{
    // Opening or closing an empty summary moves nowhere: the details stay.
    if (ADOQuery17->currentRow() < 0)
        return;
    const QString day = ADOQuery17->fieldByName(u"x_d"_s).asString();
    if (day.isEmpty())
        return;
    ADOQuery18->close();
    ADOQuery18->open(report_sql::journalDetails(u"Z"_s, day));
    ADOQuery19->close();
    ADOQuery19->open(report_sql::journalDetails(u"S"_s, day));
}

} // namespace reports
