/*
 * Builds the budget page from two tabs. The comparison tab reopens the store's month comparison
 * for the year and month chosen in two spin boxes. The budget tab edits the budget rows in a grid
 * whose name column is looked up from a second query. Edits stay held in the budget query until
 * saveBudgets writes them in one transaction under an undo step and reads the rows again; the
 * PendingEdits overrides let the frame ask about, save or drop them. The save button floats over
 * the tab bar: the tab switches show and hide it, and resizeEvent places it.
 */
#include "budget_page.h"

#include "budget_statements.h"
#include "store/clock.h"
#include "store/connection.h"
#include "store/query.h"
#include "store/statements.h"
#include "store/transaction.h"
#include "store/undo_log.h"
#include "widgets/data_grid.h"
#include "widgets/guard.h"
#include "widgets/page_kit.h"
#include "widgets/undo_actions.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace budget {
namespace {

const QString NameField = QStringLiteral("项目名称");
// Longest remark the budget grid's editor accepts; eventFilter applies it only to the line editor
// of the y_x column.
constexpr int RemarkLength = 50; // s_yushuan.y_x

// Named spin box holding values in [minimum, maximum]; callers may change its width afterwards.
QSpinBox *spinBox(const QString &name, int minimum, int maximum, QWidget *parent)
{
    auto *box = new QSpinBox(parent);
    box->setObjectName(name);
    box->setRange(minimum, maximum);
    box->setMinimumWidth(64);
    return box;
}

// Grid with fixed 22-pixel rows and columns fitted to its width; both tabs make theirs here so
// they match.
widgets::DataGrid *grid(const QString &name, widgets::MessageService &messages, QWidget *parent)
{
    auto *g = new widgets::DataGrid(messages, parent);
    g->setObjectName(name);
    g->setRowHeight(22);
    g->setFitToWidth(true);
    return g;
}

} // namespace

QString BudgetPage::saveFailedMessage()
{
    return QStringLiteral("预算金额必须是数字，不能为空！");
}

QString BudgetPage::savedStatus()
{
    return QStringLiteral("预算已保存");
}

// All three queries share the page's connection and are children of the page, so Qt deletes them
// with it.
BudgetPage::BudgetPage(const widgets::PageContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_comparison(new store::Query(context.db, this))
    , m_budgets(new store::Query(context.db, this))
    , m_categoryNames(new store::Query(context.db, this))
{
    setObjectName(QStringLiteral("f_yushuan"));
    m_comparison->setObjectName(QStringLiteral("ADOQuery16"));
    m_budgets->setObjectName(QStringLiteral("ADOQuery14"));
    m_categoryNames->setObjectName(QStringLiteral("ADOQuery15"));
    resize(773, 486);

    // The tabs are built before any connection is made, because buildComparisonTab creates
    // m_refreshButton, which connectGuarded below needs.
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("PageControl1"));
    m_tabs->setStyleSheet(QStringLiteral("QTabBar::tab { width: 73px; height: 28px; }"));
    m_tabs->addTab(buildComparisonTab(), QStringLiteral("预算查询"));
    m_tabs->addTab(buildBudgetTab(), QStringLiteral("预算定制"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tabs);

    // "保存" lies over the page at the top right, level with the tabs.
    m_saveButton = widgets::toolButton(QStringLiteral("Button1"), QStringLiteral("保存"), this);
    // Sized once here; resizeEvent only moves it, so this size stays.
    m_saveButton->resize(m_saveButton->sizeHint().expandedTo(m_saveButton->minimumSize()));
    // Hidden at first because the page opens on the comparison tab; showBudgetTab shows it.
    m_saveButton->hide();

    auto &messages = m_context.messages;
    widgets::connectGuarded(m_refreshButton, &QPushButton::clicked, this, messages,
                            [this] { showComparison(); });
    widgets::connectGuarded(m_saveButton, &QPushButton::clicked, this, messages,
                            [this] { saveBudgets(); });
    widgets::saveShortcut(this, m_saveButton);
    m_undo = new widgets::UndoActions(this, m_context, QStringLiteral("f_yushuan"));
    // After an undo or redo is replayed, each query the page has already opened is read again. One
    // never opened is left for its tab to open on first showing.
    m_undo->setReplayed([this] {
        if (m_budgets->isOpen())
            listBudgets();
        if (m_comparison->isOpen())
            showComparison();
    });
    // Connected after both tabs are added, so the first addTab's change of the current tab does
    // not reach this handler.
    widgets::connectGuarded(m_tabs, &QTabWidget::currentChanged, this, messages, [this](int index) {
        if (m_tabs->widget(index) == m_budgetTab)
            showBudgetTab();
        else
            showComparisonTab();
    });

    // Runs last, once every widget exists, because it fills the spin boxes and the comparison
    // grid.
    loadInitialData();
}

BudgetPage::~BudgetPage() = default;

QWidget *BudgetPage::buildComparisonTab()
{
    m_comparisonTab = new QWidget;
    m_comparisonTab->setObjectName(QStringLiteral("TabSheet1"));

    auto *bar = new QFrame(m_comparisonTab);
    bar->setObjectName(QStringLiteral("Panel1"));
    bar->setFrameShape(QFrame::StyledPanel);
    auto *caption = new QLabel(QStringLiteral("请选择月份进行对比分析"), bar);
    caption->setObjectName(QStringLiteral("Label1"));
    // Years users need, not only those of the year the page was designed in.
    const int thisYear = m_context.clock.today().year();
    // Years from 1990 to ten past the clock's current year, e.g. 1990 to 2035 when today falls in
    // 2025.
    m_yearBox = spinBox(QStringLiteral("SpinEdit2"), 1990, thisYear + 10, bar);
    m_monthBox = spinBox(QStringLiteral("SpinEdit1"), 1, 12, bar);
    m_monthBox->setMinimumWidth(48);
    m_refreshButton = widgets::toolButton(QStringLiteral("Button42"), QStringLiteral("刷新"), bar);

    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(6);
    row->addWidget(caption);
    row->addSpacing(12);
    row->addWidget(m_yearBox);
    row->addWidget(new QLabel(QStringLiteral("年"), bar));
    row->addWidget(m_monthBox);
    row->addSpacing(6);
    row->addWidget(m_refreshButton);
    row->addStretch();

    // Read-only with whole rows selected: the comparison is only shown, never written back.
    m_comparisonGrid = grid(QStringLiteral("DBGridEh8"), m_context.messages, m_comparisonTab);
    m_comparisonGrid->setReadOnly(true);
    m_comparisonGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_comparisonGrid->setQuery(m_comparison);

    auto *layout = new QVBoxLayout(m_comparisonTab);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addWidget(bar);
    layout->addWidget(m_comparisonGrid, 1);
    return m_comparisonTab;
}

QWidget *BudgetPage::buildBudgetTab()
{
    m_budgetTab = new QWidget;
    m_budgetTab->setObjectName(QStringLiteral("TabSheet2"));
    m_budgetGrid = grid(QStringLiteral("DBGridEh9"), m_context.messages, m_budgetTab);
    m_budgetGrid->setQuery(m_budgets);
    // For each budget row, the 项目名称 column shows the name of the m_categoryNames row whose id
    // equals that row's f_id.
    m_budgetGrid->addLookupColumn(NameField, QStringLiteral("f_id"), m_categoryNames,
                                  QStringLiteral("id"), NameField);
    // Watching the viewport lets eventFilter see the cell editors the grid creates inside it.
    m_budgetGrid->viewport()->installEventFilter(this);

    auto *layout = new QVBoxLayout(m_budgetTab);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_budgetGrid);
    return m_budgetTab;
}

// Opens on this month's comparison.
void BudgetPage::loadInitialData()
{
    const QDate today = m_context.clock.today();
    m_monthBox->setValue(today.month());
    m_yearBox->setValue(today.year());
    // A refused statement is shown, and the page still opens.
    widgets::runGuarded(m_context.messages, [this] {
        // Both run in one guarded call, so if opening the names is refused, the comparison is not
        // shown either.
        m_categoryNames->open(statements::categoryNames());
        showComparison();
    });
}

// A month's spending per expenditure top category against its budget.
void BudgetPage::showComparison()
{
    // Closed first so each refresh reads the chosen year and month from the database again.
    m_comparison->close();
    m_comparison->open(
        store::statements::budgetComparison(m_yearBox->value(), m_monthBox->value()));
    // Applied after every open, so each refresh shows the same titles, widths and money formats.
    const struct
    {
        QString field;
        QString title;
        int width;
        widgets::DisplayFormat format;
    } columns[] = {
        {QStringLiteral("f_name"), NameField, 150, widgets::DisplayFormat::Text},
        {QStringLiteral("xxmoney"), QStringLiteral("本月消费总额"), 120,
         widgets::DisplayFormat::Money},
        {QStringLiteral("y_money"), QStringLiteral("预算消费金额"), 120,
         widgets::DisplayFormat::Money},
        {QStringLiteral("y_x"), QStringLiteral("备注"), 220, widgets::DisplayFormat::Text},
    };
    for (const auto &c : columns) {
        widgets::ColumnSettings &s = m_comparisonGrid->column(c.field);
        s.title = c.title;
        s.width = c.width;
        s.format = c.format;
    }
    m_comparisonGrid->applyColumns();
}

// "保存" belongs to the budget tab only.
void BudgetPage::showComparisonTab()
{
    m_saveButton->hide();
}

// The budget rows are read once, when the tab is first shown; later showings keep
// what the page holds, changes not yet saved included.
void BudgetPage::showBudgetTab()
{
    if (!m_budgets->isOpen())
        listBudgets();
    m_saveButton->show();
}

// The budget rows as the file holds them, the current row kept.
void BudgetPage::listBudgets()
{
    // Taken before open() reads the rows again, so the cursor can be put back afterwards.
    const int current = m_budgets->currentRow();
    m_budgets->open(statements::budgetList());
    m_budgetGrid->setColumnHidden(QStringLiteral("id"));
    m_budgetGrid->setColumnHidden(QStringLiteral("f_id"));
    m_budgetGrid->setColumnReadOnly(NameField);
    const struct
    {
        QString field;
        QString title;
        int width;
    } columns[] = {
        {NameField, NameField, 150},
        {QStringLiteral("y_money"), QStringLiteral("预算金额"), 120},
        {QStringLiteral("y_x"), QStringLiteral("备注信息"), 260},
    };
    QHeaderView *header = m_budgetGrid->horizontalHeader();
    // visual + 2 puts the three shown columns at positions 2, 3 and 4, after id and f_id. For
    // example, 项目名称 moves from wherever the query placed it to position 2, and y_money to 3.
    for (int visual = 0; visual < int(std::size(columns)); ++visual) {
        const auto &c = columns[visual];
        widgets::ColumnSettings &s = m_budgetGrid->column(c.field);
        s.title = c.title;
        s.width = c.width;
        // The name first, after the hidden key columns.
        const int logical = m_budgets->fieldIndex(c.field);
        header->moveSection(header->visualIndex(logical), visual + 2);
    }
    m_budgetGrid->setDisplayFormat(QStringLiteral("y_money"), widgets::DisplayFormat::Money);
    m_budgetGrid->setInputMethodClosed(QStringLiteral("y_money"));
    m_budgetGrid->applyColumns();
    if (current > 0)
        m_budgets->setCurrentRow(current);
}

// Writes every held-back change of the budget rows and gives rows without an amount
// 0, all or nothing, then shows the rows as stored. A refusal keeps the changes in
// the grid to be corrected; false then.
bool BudgetPage::saveBudgets()
{
    // A throw inside the work makes runSilently give false; this method then shows its own message
    // in place of the error raised.
    const bool saved = widgets::runSilently([this] {
        // The undo step is opened before the transaction, so it covers both the batch write and
        // the zeroing update. If either throws, commit is never reached and nothing is committed.
        store::UndoStep step(m_undo->log(), QStringLiteral("保存预算"));
        store::Transaction transaction(m_context.db);
        m_budgets->updateBatch();
        // Runs after updateBatch so that rows just inserted without an amount also get 0.
        m_context.db.exec(statements::zeroMissingAmounts());
        transaction.commit();
    });
    if (!saved) {
        m_context.messages.error(saveFailedMessage());
        return false;
    }
    // Read again so the grid shows what is stored, such as the 0 just written into empty amounts.
    listBudgets();
    m_context.shell.showStatus(savedStatus());
    return true;
}

bool BudgetPage::hasPendingEdits() const
{
    return widgets::holdsEdits(*m_budgets);
}

bool BudgetPage::savePendingEdits()
{
    return saveBudgets();
}

void BudgetPage::discardPendingEdits()
{
    // Drops the held-back edits; nothing is written to the database.
    m_budgets->cancelBatch();
}

void BudgetPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Keeps the button 6 pixels from the right edge and 2 from the top on every resize; raise
    // keeps it above the tab widget it overlaps.
    m_saveButton->move(width() - m_saveButton->width() - 6, 2);
    m_saveButton->raise();
}

// The remark editor takes no more than the column holds.
bool BudgetPage::eventFilter(QObject *watched, QEvent *event)
{
    // ChildPolished on the viewport arrives when the grid has made a cell editor. Only a line
    // editor opened in the y_x column gets the limit; editors in other columns keep theirs.
    if (event->type() == QEvent::ChildPolished && watched == m_budgetGrid->viewport()) {
        auto *editor = qobject_cast<QLineEdit *>(static_cast<QChildEvent *>(event)->child());
        const int remark = m_budgets->fieldIndex(QStringLiteral("y_x"));
        if (editor && remark >= 0 && m_budgetGrid->currentIndex().column() == remark)
            editor->setMaxLength(RemarkLength);
    }
    // The event is always passed on; the filter only adjusts the editor, it never consumes
    // anything.
    return QWidget::eventFilter(watched, event);
}

} // namespace budget
