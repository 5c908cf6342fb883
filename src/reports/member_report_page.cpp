#include "member_report_page.h"

#include "report_chart.h"
#include "report_grid.h"
#include "report_statements.h"

#include "store/clock.h"
#include "store/query.h"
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
    , ADOQuery22(new store::Query(context.db, this))
    , ADOQuery32(new store::Query(context.db, this))
    , m_members(new store::Query(context.db, this))
{
    setObjectName(u"f_renyuanbaobiao"_s);
    ADOQuery22->setObjectName(u"ADOQuery22"_s);
    ADOQuery32->setObjectName(u"ADOQuery32"_s);
    resize(773, 486);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(u"PageControl1"_s);
    PageControl1->setStyleSheet(u"QTabBar::tab { height: 25px; }"_s);
    PageControl1->addTab(buildTableTab(), u"人员报表"_s);
    PageControl1->addTab(buildChartTab(), u"统计图表"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(PageControl1);

    widgets::MessageService &messages = m_context.messages;
    widgets::connectGuarded(Button45, &QPushButton::clicked, this, messages,
                            [this] { Button45Click(); });
    widgets::connectGuarded(Button56, &QPushButton::clicked, this, messages,
                            [this] { Button56Click(); });
    widgets::connectGuarded(PageControl1, &QTabWidget::currentChanged, this, messages,
                            [this](int index) {
                                if (index == 0)
                                    TabSheet7Show();
                                else
                                    TabSheet8Show();
                            });

    widgets::runGuarded(messages, [this] { FormCreate(); });
}

MemberReportPage::~MemberReportPage() = default;

QWidget *MemberReportPage::buildTableTab()
{
    auto *tab = new QWidget;
    tab->setObjectName(u"TabSheet7"_s);
    DateTimePicker10 = widgets::makeDatePicker(u"DateTimePicker10"_s, tab);
    DateTimePicker9 = widgets::makeDatePicker(u"DateTimePicker9"_s, tab);
    ComboBox2 = memberList(u"ComboBox2"_s, tab);
    Button45 = widgets::toolButton(u"Button45"_s, u"刷新"_s, tab);
    DBGridEh15 = new widgets::DataGrid(m_context.messages, tab);
    DBGridEh15->setObjectName(u"DBGridEh15"_s);

    // The difference of the two sums; a month without one of them counts it as 0.
    ADOQuery22->addCalculatedField(u"yu"_s, [](const store::Query &q, int row) {
        const auto sum = [&](const QString &field) {
            return store::Money::fromVariant(q.value(row, q.fieldIndex(field)))
                .value_or(store::Money());
        };
        return QVariant((sum(u"s_s"_s) - sum(u"s_z"_s)).toDouble());
    });
    // The grid shows one query for its whole life; a refresh only reopens it.
    DBGridEh15->setQuery(ADOQuery22);
    setUpReportGrid(DBGridEh15);
    setReportColumns(DBGridEh15,
                     {{u"sname"_s, u"用户"_s, 95},
                      {u"sdate"_s, u"月份"_s, 190},
                      {u"s_s"_s, u"收入"_s, 140, true},
                      {u"s_z"_s, u"支出"_s, 140, true},
                      {u"yu"_s, u"收支差额"_s, 140, true}},
                     u"sname"_s);

    auto *layout = new QVBoxLayout(tab);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    layout->addLayout(pickerRow(tab, DateTimePicker10, DateTimePicker9, ComboBox2, Button45));
    layout->addWidget(DBGridEh15, 1);
    return tab;
}

QWidget *MemberReportPage::buildChartTab()
{
    auto *tab = new QWidget;
    tab->setObjectName(u"TabSheet8"_s);
    DateTimePicker12 = widgets::makeDatePicker(u"DateTimePicker12"_s, tab);
    DateTimePicker11 = widgets::makeDatePicker(u"DateTimePicker11"_s, tab);
    ComboBox1 = memberList(u"ComboBox1"_s, tab);
    Button56 = widgets::toolButton(u"Button56"_s, u"刷新"_s, tab);
    DBChart5 = widgets::charts::makeView(monthBars({}, {}, {}), tab);
    DBChart5->setObjectName(u"DBChart5"_s);

    auto *layout = new QVBoxLayout(tab);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    layout->addLayout(pickerRow(tab, DateTimePicker12, DateTimePicker11, ComboBox1, Button56));
    layout->addWidget(DBChart5, 1);
    return tab;
}

void MemberReportPage::FormCreate()
{
    const QDate today = m_context.clock.today();
    for (QDateEdit *from : {DateTimePicker10, DateTimePicker12})
        from->setDate(QDate(today.year(), 1, 1));
    for (QDateEdit *to : {DateTimePicker9, DateTimePicker11})
        to->setDate(today);
    m_members->open(report_sql::memberNames());
    for (QComboBox *list : {ComboBox2, ComboBox1}) {
        list->clear();
        list->addItem(AllMembers);
        for (int row = 0; row < m_members->recordCount(); ++row)
            list->addItem(m_members->value(row, 0).toString());
        list->setCurrentIndex(0);
    }
}

// The table tab is shown with the page: it refreshes itself then.
void MemberReportPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    widgets::runGuarded(m_context.messages, [this] {
        if (PageControl1->currentIndex() == 0)
            TabSheet7Show();
        else
            TabSheet8Show();
    });
}

void MemberReportPage::TabSheet7Show()
{
    Button45Click();
}

void MemberReportPage::TabSheet8Show()
{
    Button56Click();
}

// Empties the scratch table and fills it with the month sums of the range.
void MemberReportPage::refill(const QDate &from, const QDate &to)
{
    m_context.db.exec(report_sql::clearMembers());
    m_context.db.exec(report_sql::memberIncome(from, to));
    m_context.db.exec(report_sql::memberExpenditure(from, to));
}

void MemberReportPage::Button45Click()
{
    refill(DateTimePicker10->date(), DateTimePicker9->date());
    const bool all = ComboBox2->currentIndex() <= 0;
    ADOQuery22->close();
    ADOQuery22->open(all ? report_sql::memberTable()
                         : report_sql::memberTableOf(ComboBox2->currentText()));
}

void MemberReportPage::Button56Click()
{
    refill(DateTimePicker12->date(), DateTimePicker11->date());
    const bool all = ComboBox1->currentIndex() <= 0;
    widgets::charts::setChart(DBChart5, monthBars({}, {}, {}));
    ADOQuery32->close();
    ADOQuery32->open(all ? report_sql::memberChart()
                         : report_sql::memberChartOf(ComboBox1->currentText()));
    widgets::charts::setChart(
        DBChart5,
        monthBars({}, labelsOf(*ADOQuery32, u"sdate"_s),
                  {seriesOf(*ADOQuery32, u"s_s"_s, u"收入"_s, QColor(76, 175, 80)),
                   seriesOf(*ADOQuery32, u"s_z"_s, u"支出"_s, QColor(230, 126, 34))}));
}

} // namespace reports
