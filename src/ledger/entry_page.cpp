/*
 * Builds one income or expenditure page and drives its entry list. The constructor lays out a
 * white band 240 pixels high, holding the toolbars, input panel, information panel and chart,
 * above the list. It then adds the floating boxes, connects the handlers and reads the first data,
 * in that order. The page filters events of the category text, the entry date, the saved notice,
 * the list grid and the grid's viewport, so keys and clicks there reach the picker, the tab order
 * or the list first. Date pickers are set through setDate with their signals blocked, so each day
 * move or today reloads the list once, explicitly.
 */
#include "entry_page.h"

#include "amount_edit.h"
#include "calculator_box.h"
#include "category_picker.h"
#include "entry_list.h"
#include "info_panel.h"
#include "ledger_statements.h"
#include "search_box.h"
#include "seven_day_chart.h"
#include "store/clock.h"
#include "store/query.h"
#include "widgets/appearance.h"
#include "widgets/charts.h"
#include "widgets/data_grid.h"
#include "widgets/guard.h"
#include "widgets/lookup_combo.h"
#include "widgets/page_context.h"
#include "widgets/page_kit.h"
#include "widgets/undo_actions.h"

#include <QChartView>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace ledger {

using namespace Qt::StringLiterals;
using widgets::connectGuarded;

namespace {

// Every toolbar button is 24 pixels high at absolute band coordinates; the object name is what the
// page's controls are looked up by.
QPushButton *makeButton(const QString &name, const QString &text, QWidget *parent, int x, int y,
                        int w)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setGeometry(x, y, w, 24);
    return b;
}

} // namespace

EntryPage::EntryPage(store::EntryClass entryClass, const widgets::PageContext &context,
                     QWidget *parent)
    : QWidget(parent)
    , m_entryClass(entryClass)
    , m_db(context.db)
    , m_messages(context.messages)
    , m_clock(context.clock)
    , m_loggedInMember(context.shell.memberId())
    , m_shell(context.shell)
    , m_members(new store::Query(m_db, this))
    , m_accounts(new store::Query(m_db, this))
    , m_chartQuery(new store::Query(m_db, this))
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
    buildScheduleButtons(band);
    buildInputPanel(band);
    m_info = new InfoPanel(band);
    m_info->move(265, 38);
    buildChart(band);

    // The list's viewport is filtered for resizes, to refit the note column, and the grid itself
    // for keys, Enter and Delete.
    m_list = std::make_unique<EntryList>(m_db, m_messages, m_entryClass, this);
    m_list->grid()->viewport()->installEventFilter(this);
    m_list->grid()->installEventFilter(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(band);
    // Stretch 1 gives the list all the height the page grows by; the band keeps its fixed 240.
    layout->addWidget(m_list->grid(), 1);

    buildFloatingBoxes();
    // Connecting needs the picker, search box, notice timer, calculator and list, so it follows
    // their creation.
    connectHandlers();
    m_undo = new widgets::UndoActions(this, context,
                                      isExpenditure() ? u"Tf_zhichu"_s : u"Tf_shouru"_s);
    m_undo->setReplayed([this] { reloadListAndFigures(); });
    resize(773, 486);
    // Runs last, once every control and connection exists; the list is read here by runSearch, not
    // by the date pickers, whose changes are blocked.
    loadInitialData();
}

EntryPage::~EntryPage()
{
    detachFromChildren();
}

// The children outlive this class's part of the page: QWidget deletes them later, and
// what they signal or filter on the way out must not reach a half-destroyed page.
void EntryPage::detachFromChildren()
{
    // The same five objects the constructor and buildInputPanel filter. m_list is still alive
    // because members are destroyed after this body.
    for (QObject *watched :
         {static_cast<QObject *>(m_category), static_cast<QObject *>(m_notice),
          static_cast<QObject *>(m_entryDate), static_cast<QObject *>(m_list->grid()),
          static_cast<QObject *>(m_list->grid()->viewport())})
        watched->removeEventFilter(this);
    // Disconnects each descendant's signals from this page, so nothing queued or emitted during
    // child deletion reaches it.
    const QList<QObject *> children = findChildren<QObject *>();
    for (QObject *child : children)
        child->disconnect(this);
}

bool EntryPage::isExpenditure() const
{
    return m_entryClass == store::EntryClass::Expenditure;
}

void EntryPage::buildToolbars(QWidget *band)
{
    m_addButton = makeButton(u"Button1"_s, u"增加"_s, band, 8, 7, 60);
    m_deleteButton = makeButton(u"Button2"_s, u"删除"_s, band, 72, 7, 60);
    m_saveButton = makeButton(u"Button3"_s, u"保存"_s, band, 136, 7, 60);
    m_trashButton = makeButton(u"b_trash"_s, u"回收站"_s, band, 200, 7, 60);
    m_previousDayButton = makeButton(u"Button4"_s, u"昨天"_s, band, 425, 7, 48);
    m_todayButton = makeButton(u"Button5"_s, u"今天"_s, band, 477, 7, 48);
    m_nextDayButton = makeButton(u"Button6"_s, u"明天"_s, band, 529, 7, 48);
    m_listDate = widgets::makeDatePicker(u"DateTimePicker1"_s, band);
    m_listDate->setGeometry(581, 7, 104, 24);
    m_searchButton = makeButton(u"Button7"_s, u"模糊查询"_s, band, 689, 7, 76);
    // A hidden 1-pixel button whose click reloads the day list through loadDayList.
    m_reloadButton = makeButton(u"Button28"_s, QString(), band, 0, 0, 1);
    m_reloadButton->hide();
    // Shows 0 until selectEntry writes an id, and again after a delete.
    m_selectedIdLabel = new QLabel(u"0"_s, band);
    m_selectedIdLabel->setObjectName(u"editid"_s);
    m_selectedIdLabel->hide();
}

void EntryPage::buildInputPanel(QWidget *band)
{
    auto *panel = new QGroupBox(band);
    panel->setObjectName(u"GroupBox1"_s);
    panel->setGeometry(4, 36, 257, 198);

    // Rows are 31 pixels apart from y 12, so the fourth row, the amount, sits at 12 + 3 * 31 = 105
    // in the panel.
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
    m_entryDate = widgets::makeDatePicker(u"DateTimePicker2"_s, panel);
    place(u"日　期："_s, m_entryDate, {});
    m_member = new widgets::LookupComboBox(panel);
    m_member->setObjectName(u"DBLookupComboboxEh1"_s);
    // The caption is kept because the income page renames it to 收款人 in loadInitialData.
    m_memberCaption
        = place(u"付款人："_s, m_member, u"付款人－可以在系统设置－用户管理 里进行添加"_s);
    m_category = new QLineEdit(panel);
    m_category->setObjectName(u"Edit3"_s);
    m_category->installEventFilter(this);
    place(u"分　类："_s, m_category, u"项目－可以从 [收入分类] 或 [支出分类] 里进行添加"_s);
    m_amount = new AmountEdit(panel);
    m_amount->setObjectName(u"Edit1"_s);
    place(u"金　额："_s, m_amount, u"请在 英文输入法 状态下输入金额"_s);
    // The right margin of 18 keeps typed digits clear of the calculator icons, which both sit at x
    // 170 - 19 = 151 inside the amount edit.
    m_amount->setTextMargins(0, 0, 18, 0);
    m_openCalculatorIcon = new IconLabel(IconLabel::Kind::Open, m_amount);
    m_openCalculatorIcon->setObjectName(u"Image7"_s);
    m_closeCalculatorIcon = new IconLabel(IconLabel::Kind::Close, m_amount);
    m_closeCalculatorIcon->setObjectName(u"Image8"_s);
    for (IconLabel *icon : {m_openCalculatorIcon, m_closeCalculatorIcon})
        icon->move(controlW - 19, 2);
    // The two icons share one spot, and only the open icon shows at first.
    m_closeCalculatorIcon->hide();
    m_account = new widgets::LookupComboBox(panel);
    m_account->setObjectName(u"DBLookupComboboxEh2"_s);
    place(u"账　户："_s, m_account, u"账户－可从 账户 管理里行添加"_s);
    m_note = new QLineEdit(panel);
    m_note->setObjectName(u"Edit2"_s);
    m_note->setMaxLength(250);
    place(u"备　注："_s, m_note, {});

    // The keyboard runs through an entry in the order it is usually typed.
    m_entryDate->installEventFilter(this);
    // Member follows amount here, although on the panel it sits above category.
    const QList<QWidget *> order
        = {m_entryDate, m_category, m_amount, m_member, m_account, m_note, m_saveButton};
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void EntryPage::buildChart(QWidget *band)
{
    m_chartBox = new QGroupBox(u"最近七次金额变化"_s, band);
    m_chartBox->setObjectName(u"GroupBox4"_s);
    m_chartBox->setGeometry(462, 38, 308, 193);
    // The view starts without data; showChart fills it once the seven-day query is read.
    m_chart = widgets::charts::makeView(nullptr, m_chartBox);
    m_chart->setObjectName(u"DBChart1"_s);
    m_chart->setGeometry(4, 18, 300, 171);
}

void EntryPage::buildFloatingBoxes()
{
    m_picker = new CategoryPicker(m_db, m_messages, m_entryClass, this);
    m_picker->move(80, 132);
    // A click on the category text then does not close the picker.
    m_picker->setEditor(m_category);

    m_searchBox = new SearchBox(this);
    m_searchBox->move(516, 32);

    m_notice = new QGroupBox(u"信息提示"_s, this);
    m_notice->setObjectName(u"GroupBox7"_s);
    m_notice->setFixedSize(241, 105);
    // Centred in the page's starting size of 773 by 486: (773 - 241) / 2 = 266 and (486 - 105) / 2
    // = 190.
    m_notice->move((773 - 241) / 2, (486 - 105) / 2);
    widgets::makeFloating(m_notice);
    m_notice->installEventFilter(this);
    auto *saved = new QLabel(u"保存成功！"_s, m_notice);
    saved->setObjectName(u"Label20"_s);
    saved->setGeometry(10, 30, 221, 60);
    saved->setAlignment(Qt::AlignCenter);
    QFont big = saved->font();
    big.setPixelSize(18);
    big.setBold(true);
    saved->setFont(big);
    // Clicks pass through the label to the box, whose mouse release the event filter turns into
    // hideNotice.
    saved->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_notice->hide();
    m_noticeTimer = new QTimer(this);
    m_noticeTimer->setObjectName(u"Timer1"_s);
    // saveEntry starts it. Its timeout, like a click on the box, hides the notice after 2 seconds.
    m_noticeTimer->setInterval(2000);

    m_calculator
        = new CalculatorBox(sharedCalculatorState(m_entryClass), *m_amount, *m_openCalculatorIcon,
                            *m_closeCalculatorIcon, m_messages, this);
    // The x is the amount edit's right edge (4 + 76 + 170 = 250) less 180, which is 70. The y is
    // 36 + 12 + 3 * 31 + 24 = 165, just below the amount row.
    m_calculator->move(4 + 76 + 170 - 180, 36 + 12 + 3 * 31 + 24);
}

void EntryPage::connectHandlers()
{
    // Takes a pointer to a member handler, so each button runs it under the same guard and message
    // service.
    auto click = [this](QPushButton *b, auto handler) {
        connectGuarded(b, &QPushButton::clicked, this, m_messages,
                       [this, handler] { (this->*handler)(); });
    };
    click(m_addButton, &EntryPage::startNewEntry);
    click(m_deleteButton, &EntryPage::deleteSelectedEntry);
    click(m_trashButton, &EntryPage::openTrash);
    click(m_saveButton, &EntryPage::saveEntry);
    widgets::saveShortcut(this, m_saveButton);
    click(m_todayButton, &EntryPage::showToday);
    click(m_searchButton, &EntryPage::openSearch);
    click(m_reloadButton, &EntryPage::loadDayList);
    click(m_searchBox->searchButton(), &EntryPage::runSearch);
    connectGuarded(m_previousDayButton, &QPushButton::clicked, this, m_messages,
                   [this] { moveDays(-1); });
    connectGuarded(m_nextDayButton, &QPushButton::clicked, this, m_messages,
                   [this] { moveDays(1); });
    // Hiding the search box cannot fail, so this one connection is left unguarded.
    connect(m_searchBox->cancelButton(), &QPushButton::clicked, m_searchBox, &QWidget::hide);
    connectGuarded(m_searchBox->text(), &QLineEdit::returnPressed, this, m_messages,
                   [this] { runSearch(); }); // Enter searches as "查询" does
    connectGuarded(m_listDate, &QDateEdit::dateChanged, this, m_messages,
                   [this] { loadDayList(); });
    connectGuarded(m_entryDate, &QDateEdit::dateChanged, this, m_messages,
                   [this] { followEntryDate(); });
    connectGuarded(m_category, &QLineEdit::textChanged, this, m_messages,
                   [this] { listMatchingCategories(); });
    // Choosing a top category in the picker's drop-down lists only that top's categories.
    connectGuarded(m_picker->tops(), &widgets::LookupComboBox::keyChanged, this, m_messages,
                   [this] { listCategoriesOfTop(); });
    // A click on the picker's list and Enter on it both take the current row.
    connectGuarded(m_picker->grid(), &QAbstractItemView::clicked, this, m_messages,
                   [this] { takePickedCategory(); });
    connectGuarded(m_picker, &CategoryPicker::picked, this, m_messages,
                   [this] { takePickedCategory(); });
    connectGuarded(m_list->grid(), &QAbstractItemView::clicked, this, m_messages,
                   [this] { loadEntryForChange(); });
    connectGuarded(m_list->grid(), &widgets::DataGrid::rowMovedByKey, this, m_messages,
                   [this] { loadEntryForChange(); }); // Up and Down load as a click does
    connectGuarded(m_noticeTimer, &QTimer::timeout, this, m_messages, [this] { hideNotice(); });
    for (IconLabel *icon : {m_openCalculatorIcon, m_closeCalculatorIcon})
        connectGuarded(icon, &IconLabel::clicked, this, m_messages,
                       [this] { m_calculator->toggle(); });
}

bool EntryPage::eventFilter(QObject *watched, QEvent *event)
{
    // The event is not consumed: the viewport still handles its resize.
    if (event->type() == QEvent::Resize && watched == m_list->grid()->viewport())
        m_list->fitNoteColumn();
    // Up, Down, Enter and Esc in the category text work the picker's list.
    if (event->type() == QEvent::KeyPress && watched == m_category && m_picker->isVisible()) {
        auto *key = static_cast<QKeyEvent *>(event);
        switch (key->key()) {
        case Qt::Key_Down:
        case Qt::Key_Up:
            m_picker->moveCurrent(key->key() == Qt::Key_Down ? 1 : -1);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            widgets::runGuarded(m_messages, [this] { takePickedCategory(); });
            return true;
        case Qt::Key_Escape:
            m_picker->hide();
            return true;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            m_picker->hide(); // it would cover the inputs the keyboard goes on to
            break;
        default:
            break;
        }
    }
    // A Tab or Backtab from the category text also reaches this point, after the picker is hidden,
    // and passes on to normal focus handling.
    if (event->type() == QEvent::KeyPress) {
        const auto &key = *static_cast<QKeyEvent *>(event);
        // Ctrl and Alt combinations pass through untouched; Shift stays plain, so Backtab is
        // handled.
        const bool plain = !(key.modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        // Tab leaves the date at once instead of walking its year, month and day.
        if (watched == m_entryDate && plain
            && (key.key() == Qt::Key_Tab || key.key() == Qt::Key_Backtab)) {
            // Moves along the tab order set in buildInputPanel.
            focusNextPrevChild(key.key() == Qt::Key_Tab);
            return true;
        }
        // handleListKey claims only Enter and Delete; other keys still move in the grid.
        if (watched == m_list->grid() && plain && handleListKey(key))
            return true;
    }
    // Neither release is consumed, so the line edit and the box still see it.
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == m_category)
            widgets::runGuarded(m_messages, [this] { listAllCategories(); });
        else if (watched == m_notice)
            hideNotice();
    }
    return QWidget::eventFilter(watched, event);
}

void EntryPage::setDate(QDateEdit *picker, const QDate &date)
{
    // QSignalBlocker restores the signals when it leaves scope, so dateChanged never fires for
    // this change.
    const QSignalBlocker quiet(picker);
    picker->setDate(date);
}

void EntryPage::loadInitialData()
{
    if (!isExpenditure()) {
        m_info->setCaptions(u"本月比上月增长"_s, u"收入增长"_s, u"本月收入"_s, u"上月收入"_s);
        m_memberCaption->setText(u"收款人"_s);
    }
    const QDate today = m_clock.today();
    // The search range starts as today to today, too.
    for (QDateEdit *picker : {m_entryDate, m_listDate, m_searchBox->from(), m_searchBox->to()})
        setDate(picker, today);

    // Read at once: one round trip to a family server.
    store::Query::openTogether({{m_members, statements::memberList()},
                                {m_accounts, statements::accountList()},
                                m_picker->topsReading(),
                                {m_chartQuery, statements::sevenDays(m_entryClass)}});
    // The sources are attached only after openTogether has read both queries.
    m_member->setSource(m_members, u"id"_s, u"Sys_name"_s);
    m_account->setSource(m_accounts, u"id"_s, u"z_name"_s);
    // The member who logged in pays; the first member when that one is not listed.
    m_member->setKeyValue(m_loggedInMember);
    if (!m_member->keyValue().isValid())
        m_member->selectRow(0);
    // The first account is preselected, with no per-member preference.
    m_account->selectRow(0);

    showChart();

    // With the cleared search text and both dates today, this lists today's entries through the
    // range search.
    runSearch();
    // Clearing the category pops up the picker through its change handling; startNewEntry hides it
    // again.
    startNewEntry();
    m_calculator->reset();
}

void EntryPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Show events from the window system, such as restoring a minimised window, are skipped; only
    // a show by the program refreshes.
    if (!event->spontaneous())
        widgets::runGuarded(m_messages, [this] { refreshOnShow(); });
}

void EntryPage::refreshOnShow()
{
    m_amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The income panel follows the month on each show. The expenditure panel waits for a picked
    // category.
    if (!isExpenditure())
        refreshMonthPanel();
}

// ---- entry list ---------------------------------------------------------------------

void EntryPage::loadDayList()
{
    m_list->loadDay(m_listDate->date());
}

void EntryPage::moveDays(int days)
{
    // Each date moves from its own value. They can differ, because the list date does not follow
    // the entry date back.
    setDate(m_entryDate, m_entryDate->date().addDays(days));
    setDate(m_listDate, m_listDate->date().addDays(days));
    loadDayList();
}

void EntryPage::showToday()
{
    const QDate today = m_clock.today();
    setDate(m_entryDate, today);
    setDate(m_listDate, today);
    loadDayList();
}

void EntryPage::openSearch()
{
    // Only the text is cleared; the search box keeps the last range of dates.
    m_searchBox->text()->clear();
    m_searchBox->show();
    m_searchBox->raise();
}

void EntryPage::runSearch()
{
    // The box is hidden first. A text that is blank after trimming lists the whole range.
    m_searchBox->hide();
    m_list->search(m_searchBox->text()->text(), m_searchBox->from()->date(),
                   m_searchBox->to()->date());
}

} // namespace ledger
