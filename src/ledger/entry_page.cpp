#include "entry_page.h"

#include "amount_edit.h"
#include "calculator_box.h"
#include "category_picker.h"
#include "entry_list.h"
#include "info_panel.h"
#include "ledger_statements.h"
#include "widgets/page_kit.h"
#include "search_box.h"
#include "seven_day_chart.h"
#include "store/clock.h"
#include "store/query.h"
#include "widgets/appearance.h"
#include "widgets/charts.h"
#include "widgets/data_grid.h"
#include "widgets/guard.h"
#include "widgets/lookup_combo.h"

#include <QChartView>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace ledger {

using namespace Qt::StringLiterals;
using widgets::connectGuarded;

namespace {

QPushButton *makeButton(const QString &name, const QString &text, QWidget *parent, int x, int y,
                        int w)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setGeometry(x, y, w, 24);
    return b;
}

} // namespace

EntryPage::EntryPage(const QString &classLetter, store::Connection &db,
                     widgets::MessageService &messages, const store::Clock &clock, QWidget *parent)
    : QWidget(parent)
    , m_class(classLetter)
    , m_db(db)
    , m_messages(messages)
    , m_clock(clock)
    , m_members(new store::Query(db, this))
    , m_accounts(new store::Query(db, this))
    , m_chartQuery(new store::Query(db, this))
{
    setFont(widgets::pageFont());
    setWindowTitle(isExpenditure() ? u"支出"_s : u"收入"_s);
    m_members->setObjectName(u"ADOQuery2"_s);
    m_accounts->setObjectName(u"ADOQuery5"_s);
    m_chartQuery->setObjectName(u"ADOQuery6"_s);

    auto *band = new QWidget(this);
    band->setObjectName(u"Panel1"_s);
    band->setFixedHeight(240);
    band->setAutoFillBackground(true);
    QPalette white = band->palette();
    white.setColor(QPalette::Window, Qt::white);
    band->setPalette(white);
    buildToolbars(band);
    buildInputPanel(band);
    GroupBox3 = new InfoPanel(band);
    GroupBox3->move(265, 38);
    buildChart(band);

    m_list = new EntryList(db, messages, m_class, this);
    m_list->grid()->viewport()->installEventFilter(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(band);
    layout->addWidget(m_list->grid(), 1);

    buildFloatingBoxes();
    connectHandlers();
    resize(773, 486);
    FormCreate();
}

EntryPage::~EntryPage()
{
    delete m_list;
}

bool EntryPage::isExpenditure() const
{
    return m_class == statements::Expenditure;
}

QString EntryPage::selectedId() const
{
    return editid->text();
}

void EntryPage::buildToolbars(QWidget *band)
{
    Button1 = makeButton(u"Button1"_s, u"增加"_s, band, 8, 7, 60);
    Button2 = makeButton(u"Button2"_s, u"删除"_s, band, 72, 7, 60);
    Button3 = makeButton(u"Button3"_s, u"保存"_s, band, 136, 7, 60);
    Button4 = makeButton(u"Button4"_s, u"昨天"_s, band, 425, 7, 48);
    Button5 = makeButton(u"Button5"_s, u"今天"_s, band, 477, 7, 48);
    Button6 = makeButton(u"Button6"_s, u"明天"_s, band, 529, 7, 48);
    DateTimePicker1 = widgets::makeDatePicker(u"DateTimePicker1"_s, band);
    DateTimePicker1->setGeometry(581, 7, 104, 24);
    Button7 = makeButton(u"Button7"_s, u"模糊查询"_s, band, 689, 7, 76);
    Button28 = makeButton(u"Button28"_s, QString(), band, 0, 0, 1);
    Button28->hide();
    editid = new QLabel(u"0"_s, band);
    editid->setObjectName(u"editid"_s);
    editid->hide();
}

void EntryPage::buildInputPanel(QWidget *band)
{
    auto *panel = new QGroupBox(band);
    panel->setObjectName(u"GroupBox1"_s);
    panel->setGeometry(4, 36, 257, 198);

    constexpr int captionX = 10, controlX = 76, controlW = 170, top = 12, step = 31;
    int line = 0;
    auto place = [&](const QString &caption, QWidget *control, const QString &hint) {
        auto *label = new QLabel(caption, panel);
        label->setGeometry(captionX, top + line * step, controlX - captionX, 22);
        control->setParent(panel);
        control->setGeometry(controlX, top + line * step, controlW, 22);
        control->setToolTip(hint);
        ++line;
        return label;
    };
    DateTimePicker2 = widgets::makeDatePicker(u"DateTimePicker2"_s, panel);
    place(u"日　期："_s, DateTimePicker2, {});
    DBLookupComboboxEh1 = new widgets::LookupComboBox(panel);
    DBLookupComboboxEh1->setObjectName(u"DBLookupComboboxEh1"_s);
    memberCaption = place(u"付款人："_s, DBLookupComboboxEh1,
                          u"付款人－可以在系统设置－用户管理 里进行添加"_s);
    Edit3 = new QLineEdit(panel);
    Edit3->setObjectName(u"Edit3"_s);
    Edit3->installEventFilter(this);
    place(u"分　类："_s, Edit3, u"项目－可以从 [收入分类] 或 [支出分类] 里进行添加"_s);
    Edit1 = new AmountEdit(panel);
    Edit1->setObjectName(u"Edit1"_s);
    place(u"金　额："_s, Edit1, u"请在 英文输入法 状态下输入金额"_s);
    Edit1->setTextMargins(0, 0, 18, 0);
    Image7 = new IconLabel(IconLabel::Kind::Open, Edit1);
    Image7->setObjectName(u"Image7"_s);
    Image8 = new IconLabel(IconLabel::Kind::Close, Edit1);
    Image8->setObjectName(u"Image8"_s);
    for (IconLabel *icon : {Image7, Image8})
        icon->move(controlW - 19, 2);
    Image8->hide();
    DBLookupComboboxEh2 = new widgets::LookupComboBox(panel);
    DBLookupComboboxEh2->setObjectName(u"DBLookupComboboxEh2"_s);
    place(u"账　户："_s, DBLookupComboboxEh2, u"账户－可从 账户 管理里行添加"_s);
    Edit2 = new QLineEdit(panel);
    Edit2->setObjectName(u"Edit2"_s);
    Edit2->setMaxLength(250);
    place(u"备　注："_s, Edit2, {});
}

void EntryPage::buildChart(QWidget *band)
{
    GroupBox4 = new QGroupBox(u"最近七次金额变化"_s, band);
    GroupBox4->setObjectName(u"GroupBox4"_s);
    GroupBox4->setGeometry(462, 38, 308, 193);
    DBChart1 = widgets::charts::makeView(nullptr, GroupBox4);
    DBChart1->setObjectName(u"DBChart1"_s);
    DBChart1->setGeometry(4, 18, 300, 171);
}

void EntryPage::buildFloatingBoxes()
{
    GroupBox5 = new CategoryPicker(m_db, m_messages, m_class, this);
    GroupBox5->move(80, 132);

    GroupBox6 = new SearchBox(this);
    GroupBox6->move(516, 32);

    GroupBox7 = new QGroupBox(u"信息提示"_s, this);
    GroupBox7->setObjectName(u"GroupBox7"_s);
    GroupBox7->setFixedSize(241, 105);
    GroupBox7->move((773 - 241) / 2, (486 - 105) / 2);
    widgets::makeFloating(GroupBox7);
    GroupBox7->installEventFilter(this);
    auto *saved = new QLabel(u"保存成功！"_s, GroupBox7);
    saved->setObjectName(u"Label20"_s);
    saved->setGeometry(10, 30, 221, 60);
    saved->setAlignment(Qt::AlignCenter);
    QFont big = saved->font();
    big.setPixelSize(18);
    big.setBold(true);
    saved->setFont(big);
    saved->setAttribute(Qt::WA_TransparentForMouseEvents);
    GroupBox7->hide();
    Timer1 = new QTimer(this);
    Timer1->setObjectName(u"Timer1"_s);
    Timer1->setInterval(2000);

    GroupBox8 = new CalculatorBox(sharedCalculatorState(m_class), *Edit1, *Image7, *Image8,
                                  m_messages, this);
    GroupBox8->move(4 + 76 + 170 - 180, 36 + 12 + 3 * 31 + 24);
}

void EntryPage::connectHandlers()
{
    auto click = [this](QPushButton *b, auto handler) {
        connectGuarded(b, &QPushButton::clicked, this, m_messages,
                       [this, handler] { (this->*handler)(); });
    };
    click(Button1, &EntryPage::Button1Click);
    click(Button2, &EntryPage::Button2Click);
    click(Button3, &EntryPage::Button3Click);
    click(Button5, &EntryPage::Button5Click);
    click(Button7, &EntryPage::Button7Click);
    click(Button28, &EntryPage::LoadDayList);
    click(GroupBox6->searchButton(), &EntryPage::Button9Click);
    connectGuarded(Button4, &QPushButton::clicked, this, m_messages, [this] { moveDays(-1); });
    connectGuarded(Button6, &QPushButton::clicked, this, m_messages, [this] { moveDays(1); });
    connect(GroupBox6->cancelButton(), &QPushButton::clicked, GroupBox6, &QWidget::hide);
    connectGuarded(DateTimePicker1, &QDateEdit::dateChanged, this, m_messages,
                   [this] { LoadDayList(); });
    connectGuarded(DateTimePicker2, &QDateEdit::dateChanged, this, m_messages,
                   [this] { DateTimePicker2Change(); });
    connectGuarded(Edit3, &QLineEdit::textChanged, this, m_messages, [this] { Edit3Change(); });
    connectGuarded(GroupBox5->tops(), &widgets::LookupComboBox::keyChanged, this, m_messages,
                   [this] { DBLookupComboboxEh3Change(); });
    connectGuarded(GroupBox5->grid(), &QAbstractItemView::clicked, this, m_messages,
                   [this] { DBGridEh2CellClick(); });
    connectGuarded(m_list->grid(), &QAbstractItemView::clicked, this, m_messages,
                   [this] { DBGridEh1CellClick(); });
    connectGuarded(Timer1, &QTimer::timeout, this, m_messages, [this] { hideNotice(); });
    for (IconLabel *icon : {Image7, Image8})
        connectGuarded(icon, &IconLabel::clicked, this, m_messages,
                       [this] { GroupBox8->toggle(); });
}

bool EntryPage::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize && watched == m_list->grid()->viewport())
        m_list->fitNoteColumn();
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == Edit3)
            widgets::runGuarded(m_messages, [this] { Edit3Click(); });
        else if (watched == GroupBox7)
            hideNotice();
    }
    return QWidget::eventFilter(watched, event);
}

void EntryPage::setDate(QDateEdit *picker, const QDate &date)
{
    const QSignalBlocker quiet(picker);
    picker->setDate(date);
}

void EntryPage::FormCreate()
{
    if (!isExpenditure()) {
        GroupBox3->setCaptions(u"本月比上月增长"_s, u"收入增长"_s, u"本月收入"_s, u"上月收入"_s);
        memberCaption->setText(u"收款人"_s);
    }
    const QDate today = m_clock.today();
    for (QDateEdit *picker : {DateTimePicker2, DateTimePicker1, GroupBox6->from(), GroupBox6->to()})
        setDate(picker, today);

    statements::openOn(*m_members, statements::memberList());
    statements::openOn(*m_accounts, statements::accountList());
    DBLookupComboboxEh1->setSource(m_members, u"id"_s, u"Sys_name"_s);
    DBLookupComboboxEh2->setSource(m_accounts, u"id"_s, u"z_name"_s);
    GroupBox5->openTops();
    DBLookupComboboxEh1->selectRow(0);
    DBLookupComboboxEh2->selectRow(0);

    statements::openOn(*m_chartQuery, statements::sevenDays(m_class));
    widgets::charts::setChart(DBChart1, sevenDayChart(sevenDayBars(*m_chartQuery)));

    Button9Click();
    Button1Click();
    GroupBox8->ResetCalculator();
}

void EntryPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        widgets::runGuarded(m_messages, [this] { FormShow(); });
}

void EntryPage::FormShow()
{
    Edit1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (!isExpenditure())
        refreshMonthPanel();
}

// ---- entry list ---------------------------------------------------------------------

void EntryPage::LoadDayList()
{
    m_list->LoadDayList(DateTimePicker1->date());
}

void EntryPage::moveDays(int days)
{
    setDate(DateTimePicker2, DateTimePicker2->date().addDays(days));
    setDate(DateTimePicker1, DateTimePicker1->date().addDays(days));
    LoadDayList();
}

void EntryPage::Button5Click()
{
    const QDate today = m_clock.today();
    setDate(DateTimePicker2, today);
    setDate(DateTimePicker1, today);
    LoadDayList();
}

void EntryPage::Button7Click()
{
    GroupBox6->text()->clear();
    GroupBox6->show();
    GroupBox6->raise();
}

void EntryPage::Button9Click()
{
    GroupBox6->hide();
    m_list->search(GroupBox6->text()->text(), GroupBox6->from()->date(), GroupBox6->to()->date());
}

} // namespace ledger
