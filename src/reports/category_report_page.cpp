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

const QString All = u"全部"_s;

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

CategoryReportPage::CategoryReportPage(const widgets::PageContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , ADOQuery20(new store::Query(context.db, this))
    , ADOQuery21(new store::Query(context.db, this))
    , ADOQuery1(new store::Query(context.db, this))
    , com_1(new store::Query(context.db, this))
    , com_2(new store::Query(context.db, this))
{
    setObjectName(u"f_fenleibaobiao"_s);
    ADOQuery20->setObjectName(u"ADOQuery20"_s);
    ADOQuery21->setObjectName(u"ADOQuery21"_s);
    ADOQuery1->setObjectName(u"ADOQuery1"_s);
    com_1->setObjectName(u"com_1"_s);
    com_2->setObjectName(u"com_2"_s);
    resize(773, 486);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(u"PageControl1"_s);
    PageControl1->setStyleSheet(u"QTabBar::tab { height: 26px; }"_s);
    PageControl1->addTab(buildTotalsTab(), u"分类报表"_s);
    PageControl1->addTab(buildChartTab(), u"分类图表"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(PageControl1);

    widgets::MessageService &messages = m_context.messages;
    widgets::connectGuarded(Button44, &QPushButton::clicked, this, messages,
                            [this] { Button44Click(); });
    // Errors of the breakdown are swallowed: its grid keeps what it got.
    connect(ADOQuery20, &store::Query::afterScroll, this,
            [this] { widgets::runSilently([this] { ADOQuery20AfterScroll(); }); });
    widgets::connectGuarded(PageControl1, &QTabWidget::currentChanged, this, messages,
                            [this](int index) {
                                if (index == 1)
                                    TabSheet2Show();
                            });
    for (QRadioButton *radio : {RadioButton1, RadioButton2})
        widgets::connectGuarded(radio, &QRadioButton::clicked, this, messages,
                                [this] { RadioButton1Click(); });
    widgets::connectGuarded(ComboBox1, &QComboBox::activated, this, messages,
                            [this] { ComboBox1Select(); });
    widgets::connectGuarded(Button1, &QPushButton::clicked, this, messages,
                            [this] { Button1Click(); });
    Timer1 = new QTimer(this);
    Timer1->setObjectName(u"Timer1"_s);
    Timer1->setInterval(50);
    Timer1->setSingleShot(true);
    widgets::connectGuarded(Timer1, &QTimer::timeout, this, messages, [this] { Timer1Timer(); });

    widgets::runGuarded(messages, [this] { FormCreate(); });
    Timer1->start();
}

CategoryReportPage::~CategoryReportPage() = default;

QWidget *CategoryReportPage::buildTotalsTab()
{
    auto *tab = new QWidget;
    tab->setObjectName(u"TabSheet1"_s);
    DateTimePicker8 = widgets::makeDatePicker(u"DateTimePicker8"_s, tab);
    DateTimePicker7 = widgets::makeDatePicker(u"DateTimePicker7"_s, tab);
    RadioButton3 = new QRadioButton(u"收入"_s, tab);
    RadioButton3->setObjectName(u"RadioButton3"_s);
    RadioButton4 = new QRadioButton(u"支出"_s, tab);
    RadioButton4->setObjectName(u"RadioButton4"_s);
    RadioButton4->setChecked(true);
    Button44 = widgets::toolButton(u"Button44"_s, u"查询"_s, tab);

    auto *bar = new QHBoxLayout;
    bar->setSpacing(6);
    bar->addWidget(new QLabel(u"从"_s, tab));
    bar->addWidget(DateTimePicker8);
    bar->addWidget(new QLabel(u"到"_s, tab));
    bar->addWidget(DateTimePicker7);
    bar->addSpacing(8);
    bar->addWidget(RadioButton3);
    bar->addWidget(RadioButton4);
    bar->addWidget(Button44);
    bar->addStretch();

    widgets::MessageService &messages = m_context.messages;
    DBGridEh13 = new widgets::DataGrid(messages, tab);
    DBGridEh13->setObjectName(u"DBGridEh13"_s);
    DBGridEh14 = new widgets::DataGrid(messages, tab);
    DBGridEh14->setObjectName(u"DBGridEh14"_s);
    // Each grid shows one query for its whole life; a query only reopens it.
    DBGridEh13->setQuery(ADOQuery20);
    DBGridEh14->setQuery(ADOQuery21);
    for (widgets::DataGrid *grid : {DBGridEh13, DBGridEh14}) {
        setUpReportGrid(grid);
        setReportColumns(grid, {{u"项目"_s, {}, 285}, {u"金额"_s, {}, 120, true}}, u"项目"_s);
    }
    auto *grids = new QHBoxLayout;
    grids->setSpacing(4);
    grids->addWidget(boxAround(u"项目分类统计"_s, u"GroupBox1"_s, DBGridEh13, tab), 1);
    grids->addWidget(boxAround(u"项目明细统计"_s, u"GroupBox2"_s, DBGridEh14, tab), 1);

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
    RadioButton1 = new QRadioButton(u"收入"_s, tab);
    RadioButton1->setObjectName(u"RadioButton1"_s);
    RadioButton2 = new QRadioButton(u"支出"_s, tab);
    RadioButton2->setObjectName(u"RadioButton2"_s);
    RadioButton2->setChecked(true);
    ComboBox1 = new QComboBox(tab);
    ComboBox1->setObjectName(u"ComboBox1"_s);
    ComboBox1->setMinimumWidth(110);
    ComboBox2 = new QComboBox(tab);
    ComboBox2->setObjectName(u"ComboBox2"_s);
    ComboBox2->setMinimumWidth(110);
    DateTimePicker2 = widgets::makeDatePicker(u"DateTimePicker2"_s, tab);
    DateTimePicker1 = widgets::makeDatePicker(u"DateTimePicker1"_s, tab);
    Button1 = widgets::toolButton(u"Button1"_s, u"查询"_s, tab);
    DBChart1 = widgets::charts::makeView(monthBars({}, {}, {}), tab);
    DBChart1->setObjectName(u"DBChart1"_s);

    auto *bar = new QHBoxLayout;
    bar->setSpacing(6);
    bar->addWidget(RadioButton1);
    bar->addWidget(RadioButton2);
    bar->addWidget(ComboBox1);
    bar->addWidget(ComboBox2);
    bar->addSpacing(8);
    bar->addWidget(new QLabel(u"从"_s, tab));
    bar->addWidget(DateTimePicker2);
    bar->addWidget(new QLabel(u"到"_s, tab));
    bar->addWidget(DateTimePicker1);
    bar->addWidget(Button1);
    bar->addStretch();
    auto *layout = new QVBoxLayout(tab);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    layout->addLayout(bar);
    layout->addWidget(DBChart1, 1);
    return tab;
}

void CategoryReportPage::FormCreate()
{
    const QDate today = m_context.clock.today();
    DateTimePicker8->setDate(QDate(today.year(), today.month(), 1));
    DateTimePicker7->setDate(today);
}

void CategoryReportPage::Timer1Timer()
{
    Timer1->stop();
    Button44Click();
}

// Totals per top category; opening a result with rows shows the breakdown of the
// first one.
void CategoryReportPage::Button44Click()
{
    m_totalsClass = RadioButton3->isChecked() ? u"S"_s : u"Z"_s;
    ADOQuery20->close();
    ADOQuery20->open(report_sql::categoryTotals(DateTimePicker8->date(), DateTimePicker7->date(),
                                                m_totalsClass));
}

void CategoryReportPage::ADOQuery20AfterScroll()
{
    // An empty result moves nowhere: the breakdown keeps what it showed.
    if (ADOQuery20->currentRow() < 0)
        return;
    ADOQuery21->close();
    ADOQuery21->open(report_sql::categoryBreakdown(DateTimePicker8->date(), DateTimePicker7->date(),
                                                   ADOQuery20->fieldByName(u"项目"_s).asString(),
                                                   m_totalsClass));
}

// Every showing starts over: the last 180 days and the expenditure categories.
void CategoryReportPage::TabSheet2Show()
{
    const QDate today = m_context.clock.today();
    DateTimePicker2->setDate(today.addDays(-180));
    DateTimePicker1->setDate(today);
    fillTopList(u"Z"_s);
    fillSubList();
}

void CategoryReportPage::RadioButton1Click()
{
    fillTopList(RadioButton1->isChecked() ? u"S"_s : u"Z"_s);
    fillSubList();
}

void CategoryReportPage::ComboBox1Select()
{
    fillSubList();
}

// Each fill swallows its own errors and keeps what it listed so far.
void CategoryReportPage::fillTopList(const QString &classLetter)
{
    ComboBox1->clear();
    m_listClass = classLetter;
    widgets::runSilently([&] {
        com_1->open(report_sql::topCategories(classLetter));
        for (int row = 0; row < com_1->recordCount(); ++row)
            ComboBox1->addItem(com_1->value(row, com_1->fieldIndex(u"f_name"_s)).toString());
        ComboBox1->setCurrentIndex(ComboBox1->count() > 0 ? 0 : -1);
    });
}

void CategoryReportPage::fillSubList()
{
    ComboBox2->clear();
    ComboBox2->addItem(All);
    widgets::runSilently([&] {
        com_2->open(report_sql::subCategories(ComboBox1->currentText(), m_listClass));
        for (int row = 0; row < com_2->recordCount(); ++row)
            ComboBox2->addItem(com_2->value(row, com_2->fieldIndex(u"f_name"_s)).toString());
    });
    ComboBox2->setCurrentIndex(0);
}

// One bar per month with entries of the picked category, within the class its
// list was filled with.
void CategoryReportPage::Button1Click()
{
    widgets::charts::setChart(DBChart1, monthBars({}, {}, {}));
    ADOQuery1->close();
    const QDate from = DateTimePicker2->date(), to = DateTimePicker1->date();
    const bool whole = ComboBox2->currentIndex() <= 0;
    const QString name = whole ? ComboBox1->currentText() : ComboBox2->currentText();
    ADOQuery1->open(whole ? report_sql::monthlyOfTop(name, m_listClass, from, to)
                          : report_sql::monthlyOfSub(name, m_listClass, from, to));
    const QColor color = m_listClass == u"S"_s ? widgets::colors::MoneyGreen.darker(115)
                                               : widgets::colors::SkyBlue;
    widgets::charts::setChart(DBChart1,
                              monthBars(name + u"-月统计分析"_s, labelsOf(*ADOQuery1, u"aadate"_s),
                                        {seriesOf(*ADOQuery1, u"YYY"_s, name, color)}));
}

} // namespace reports
