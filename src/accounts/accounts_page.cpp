/*
 * Builds the accounts page as two tabs: a grid over the account query, edited as a held-back
 * batch, and three pie charts read from a separate query each time their tab is shown. Saving
 * writes the batch and zeroes missing opening balances in one transaction, then rebuilds the
 * derived totals through rebuildAccountTotals and reopens the grid; undo and redo replay the same
 * rebuild. A click in the grid records the stored account id that deletion acts on, and deletion
 * first checks the entries query so that an account with entries is kept.
 */
#include "accounts_page.h"

#include "account_totals.h"
#include "accounts_statements.h"

#include "store/query.h"
#include "store/transaction.h"
#include "store/undo_log.h"
#include "widgets/charts.h"
#include "widgets/data_grid.h"
#include "widgets/guard.h"
#include "widgets/page_context.h"
#include "widgets/page_kit.h"
#include "widgets/undo_actions.h"

#include <QChart>
#include <QChartView>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPieSeries>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace accounts {
namespace {

// Must match the income alias in sql::accountGrid, ideographic space included, or the read-only,
// width and footer settings below name a column the grid does not have; the chart query's 收入 alias
// has no space.
const QString IncomeTitle = QStringLiteral("收入") + QChar(0x3000);

// The derived totals: read-only in the grid.
const QStringList TotalColumns = {IncomeTitle,
                                  QStringLiteral("支出"),
                                  QStringLiteral("借入"),
                                  QStringLiteral("借出"),
                                  QStringLiteral("转入"),
                                  QStringLiteral("转出"),
                                  QStringLiteral("余额")};

// Each view starts with an empty chart; showCharts replaces it with a pie on every visit to the
// charts tab.
QChartView *chartView(const QString &objectName, QWidget *parent)
{
    QChartView *view = widgets::charts::makeView(new QChart, parent);
    view->setObjectName(objectName);
    return view;
}

} // namespace

// The three queries have the page as parent, so they live exactly as long as the page.
AccountsPage::AccountsPage(const widgets::PageContext &context, QWidget *parent)
    : QWidget(parent)
    , m_db(context.db)
    , m_messages(context.messages)
    , m_accounts(new store::Query(m_db, this))
    , m_accountEntries(new store::Query(m_db, this))
    , m_chartData(new store::Query(m_db, this))
{
    setObjectName(QStringLiteral("f_zhanghu"));
    m_accounts->setObjectName(QStringLiteral("ADOQuery1"));
    m_accountEntries->setObjectName(QStringLiteral("ADOQuery2"));
    m_chartData->setObjectName(QStringLiteral("ADOQuery3"));
    resize(773, 486);
    m_undo = new widgets::UndoActions(this, context, QStringLiteral("f_zhanghu"));
    // A replayed undo or redo can change accounts and entries behind the grid: the totals are
    // rebuilt, the selection is dropped because that account may no longer exist, and the grid is
    // reopened.
    m_undo->setReplayed([this] {
        store::Query rebuild(m_db);
        rebuildAccountTotals(rebuild);
        m_selectedAccountId.reset();
        loadGrid();
    });

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("PageControl1"));
    m_tabs->setStyleSheet(QStringLiteral("QTabBar::tab { width: 73px; height: 28px; }"));
    m_tabs->setDocumentMode(false);
    m_tabs->addTab(buildAccountsTab(), QStringLiteral("账户管理"));
    m_tabs->addTab(buildChartsTab(), QStringLiteral("图表分析"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tabs);

    widgets::connectGuarded(m_addButton, &QPushButton::clicked, this, m_messages,
                            [this] { addAccount(); });
    widgets::connectGuarded(m_deleteButton, &QPushButton::clicked, this, m_messages,
                            [this] { deleteSelectedAccount(); });
    widgets::connectGuarded(m_saveButton, &QPushButton::clicked, this, m_messages,
                            [this] { saveAccounts(); });
    widgets::saveShortcut(this, m_saveButton);
    widgets::connectGuarded(m_accountGrid, &QAbstractItemView::clicked, this, m_messages,
                            [this] { selectClickedAccount(); });
    // The charts are read anew only when their tab becomes current, so they show the totals as
    // stored at that moment.
    widgets::connectGuarded(m_tabs, &QTabWidget::currentChanged, this, m_messages,
                            [this](int index) {
                                if (m_tabs->widget(index) == m_chartsTab)
                                    showCharts();
                            });

    // The grid is filled once here; later loads follow each save, deletion and replay.
    widgets::runGuarded(m_messages, [this] { loadGrid(); });
}

AccountsPage::~AccountsPage() = default;

QWidget *AccountsPage::buildAccountsTab()
{
    m_accountsTab = new QWidget;
    m_accountsTab->setObjectName(QStringLiteral("TabSheet5"));
    m_addButton
        = widgets::toolButton(QStringLiteral("Button27"), QStringLiteral("增加"), m_accountsTab);
    m_deleteButton
        = widgets::toolButton(QStringLiteral("Button28"), QStringLiteral("删除"), m_accountsTab);
    m_saveButton
        = widgets::toolButton(QStringLiteral("Button9"), QStringLiteral("保存"), m_accountsTab);

    m_accountGrid = new widgets::DataGrid(m_messages, m_accountsTab);
    m_accountGrid->setObjectName(QStringLiteral("DBGridEh3"));
    // The grid stays bound to m_accounts; loadGrid reopens that query rather than giving the grid
    // a new one.
    m_accountGrid->setQuery(m_accounts);
    m_accountGrid->setRowHeight(25);
    m_accountGrid->setRowIndicator(true);
    m_accountGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto *toolbar = new QHBoxLayout;
    toolbar->setContentsMargins(4, 4, 4, 2);
    toolbar->setSpacing(6);
    toolbar->addWidget(m_addButton);
    toolbar->addWidget(m_deleteButton);
    toolbar->addWidget(m_saveButton);
    toolbar->addWidget(m_undo->makeUndoButton(m_accountsTab));
    toolbar->addWidget(m_undo->makeRedoButton(m_accountsTab));
    toolbar->addStretch();
    auto *layout = new QVBoxLayout(m_accountsTab);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addLayout(toolbar);
    layout->addWidget(m_accountGrid);
    return m_accountsTab;
}

QWidget *AccountsPage::buildChartsTab()
{
    m_chartsTab = new QWidget;
    m_chartsTab->setObjectName(QStringLiteral("TabSheet6"));
    auto *balances = new QGroupBox(QStringLiteral("账户现有资金分布图"), m_chartsTab);
    balances->setObjectName(QStringLiteral("GroupBox1"));
    auto *flows = new QGroupBox(QStringLiteral("账户收入/支出分布图"), m_chartsTab);
    flows->setObjectName(QStringLiteral("GroupBox2"));
    m_balanceChart = chartView(QStringLiteral("DBChart1"), balances);
    m_incomeChart = chartView(QStringLiteral("DBChart2"), flows);
    m_expenditureChart = chartView(QStringLiteral("DBChart3"), flows);

    auto *left = new QVBoxLayout(balances);
    left->setContentsMargins(4, 4, 4, 4);
    left->addWidget(m_balanceChart);
    auto *right = new QVBoxLayout(flows);
    right->setContentsMargins(4, 4, 4, 4);
    right->setSpacing(2);
    right->addWidget(m_incomeChart);
    right->addWidget(m_expenditureChart);
    auto *layout = new QHBoxLayout(m_chartsTab);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(balances, 1);
    layout->addWidget(flows, 1);
    return m_chartsTab;
}

// Reopens the account query and formats the grid.
void AccountsPage::loadGrid()
{
    m_accounts->open(sql::accountGrid());
    m_accountGrid->setColumnHidden(QStringLiteral("编号"));
    // The seven derived totals are set only by the rebuild, so the grid refuses edits to them;
    // 起始金额 stays editable.
    for (const QString &column : TotalColumns)
        m_accountGrid->setColumnReadOnly(column);
    const struct
    {
        QString column;
        int width;
    } widths[] = {{QStringLiteral("账户名称"), 95},
                  {QStringLiteral("起始金额"), 90},
                  {IncomeTitle, 60},
                  {QStringLiteral("支出"), 60},
                  {QStringLiteral("借入"), 60},
                  {QStringLiteral("借出"), 60},
                  {QStringLiteral("转入"), 60},
                  {QStringLiteral("转出"), 60},
                  {QStringLiteral("余额"), 60},
                  {QStringLiteral("备注"), 130}};
    // Widths go into the column settings first and take effect together at applyColumns.
    for (const auto &w : widths)
        m_accountGrid->column(w.column).width = w.width;
    m_accountGrid->applyColumns();
    m_accountGrid->setInputMethodClosed(QStringLiteral("起始金额"));
    m_accountGrid->setFooterVisible(true);
    m_accountGrid->setFooterColor(widgets::colors::FooterYellow);
    m_accountGrid->setFooterText(QStringLiteral("账户名称"), QStringLiteral("合计:"));
    // The footer sums the opening balance and every total column over all accounts, shown as
    // money.
    m_accountGrid->setFooterSum(QStringLiteral("起始金额"), widgets::DisplayFormat::Money);
    for (const QString &column : TotalColumns)
        m_accountGrid->setFooterSum(column, widgets::DisplayFormat::Money);
    // Large amounts widen their columns rather than being cut; the note gives way.
    widgets::widenToFitText(m_accountGrid, QStringList {QStringLiteral("起始金额")} + TotalColumns,
                            QStringLiteral("备注"), 40);
}

void AccountsPage::addAccount()
{
    m_accountGrid->appendRow();
    m_accountGrid->setFocus();
}

// An account needs a name: a row without one is not sent.
bool AccountsPage::everyAccountNamed() const
{
    const int nameColumn = m_accounts->fieldIndex(QStringLiteral("账户名称"));
    // Any row, new or stored, whose name is empty or only spaces blocks the whole save.
    for (int row = 0; row < m_accounts->recordCount(); ++row) {
        if (m_accounts->value(row, nameColumn).toString().trimmed().isEmpty())
            return false;
    }
    return true;
}

void AccountsPage::saveAccounts()
{
    // Answering no does not leave the edits pending: the batch is cancelled, inside the same undo
    // step and transaction.
    const bool save = m_messages.question(QStringLiteral("是否确定保存数据？"));
    // The batch and the clean-up of opening balances stand or fall together.
    const bool done = (!save || everyAccountNamed()) && widgets::runSilently([&] {
                          store::UndoStep step(m_undo->log(), QStringLiteral("保存账户"));
                          store::Transaction transaction(m_db);
                          if (save) {
                              m_accounts->updateBatch();
                              m_db.exec(sql::zeroMissingOpeningBalances());
                          } else {
                              m_accounts->cancelBatch();
                          }
                          transaction.commit();
                      });
    if (!done) {
        // The held-back changes stay in the grid, to be corrected and saved again.
        m_messages.notice(QStringLiteral("对不起，数据格式不对"));
        return;
    }
    if (save) {
        // A new account and changed opening balances show their totals at once.
        store::Query rebuild(m_db);
        // The rebuild runs after the save is committed, in a transaction of its own; a
        // MoneyOverflow from it leaves the guarded slot with the accounts already saved.
        rebuildAccountTotals(rebuild);
        loadGrid();
    }
}

void AccountsPage::deleteSelectedAccount()
{
    // A new row not yet saved is no account: it does not spare the last stored one.
    const int idColumn = m_accounts->fieldIndex(QStringLiteral("编号"));
    int stored = 0;
    for (int row = 0; row < m_accounts->recordCount(); ++row) {
        if (!m_accounts->value(row, idColumn).isNull())
            ++stored;
    }
    // Example: one stored account and one unsaved new row give recordCount 2 and stored 1, so the
    // deletion is refused; a grid of a single row is refused whatever that row holds.
    if (m_accounts->recordCount() == 1 || stored == 1) {
        m_messages.error(QStringLiteral("错误提示：至少保留一个类别！"));
        return;
    }
    // The selection comes only from selectClickedAccount, so after each load a stored row must be
    // clicked again.
    if (!m_selectedAccountId) {
        m_messages.error(QStringLiteral("对不起，请先选择要删除的记录"));
        return;
    }
    if (!m_messages.question(QStringLiteral("是否确定删除？")))
        return;
    const qint64 id = *m_selectedAccountId;
    // Any entry in s_z_all booked on the account blocks the deletion; the query is only tested for
    // emptiness.
    m_accountEntries->open(sql::entriesOfAccount(id));
    if (!m_accountEntries->isEmpty()) {
        m_messages.error(QStringLiteral("对不起，该账户下有收支明细，不能直接删除。"));
        return;
    }
    {
        // The undo step covers just the delete and closes before the grid is reloaded.
        store::UndoStep step(m_undo->log(), QStringLiteral("删除账户"));
        m_db.exec(sql::deleteAccount(id));
    }
    // The deleted id must not stay selected, or a second 删除 would act on an account that is gone.
    m_selectedAccountId.reset();
    loadGrid();
}

void AccountsPage::selectClickedAccount()
{
    widgets::runSilently([this] {
        // A new row not yet saved has no id: nothing is selected.
        const store::Field id = m_accounts->fieldByName(QStringLiteral("编号"));
        m_selectedAccountId.reset();
        // An id of 0 counts as no selection, just as a null does.
        if (!id.isNull() && id.asInteger() != 0)
            m_selectedAccountId = id.asInteger();
    });
}

void AccountsPage::showCharts()
{
    // Reopened on every visit, so the pies follow the totals last rebuilt.
    m_chartData->open(sql::accountCharts());
    const struct
    {
        QChartView *view;
        QString values;
        QString title;
    } charts[] = {
        {m_balanceChart, QStringLiteral("余额"), QString()},
        {m_incomeChart, QStringLiteral("收入"), QStringLiteral("账户收入资金分布图")},
        {m_expenditureChart, QStringLiteral("支出"), QStringLiteral("账户支出资金分布图")},
    };
    QFont labels = font();
    labels.setPixelSize(11);
    for (const auto &c : charts) {
        widgets::charts::PieStyle style;
        style.title = c.title;
        style.showValues = true;
        // Each pie takes its slice names from 账户名称 and its sizes from that chart's value column,
        // with the values shown.
        QChart *chart
            = widgets::charts::pie(*m_chartData, QStringLiteral("账户名称"), c.values, style);
        // Room around the pie for the slice marks.
        if (auto *pie = qobject_cast<QPieSeries *>(chart->series().value(0))) {
            // The balance pie fills half of its view, the income and expenditure pies 0.56, with
            // slice labels in the page font at 11 pixels.
            pie->setPieSize(c.view == m_balanceChart ? 0.5 : 0.56);
            for (QPieSlice *slice : pie->slices()) {
                slice->setLabelFont(labels);
                // An empty slice has no area; its mark would only cover the others.
                slice->setLabelVisible(slice->value() != 0);
            }
        }
        // The new chart replaces the one the view showed from the previous visit.
        widgets::charts::setChart(c.view, chart);
    }
}

} // namespace accounts
