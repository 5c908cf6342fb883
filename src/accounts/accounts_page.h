#pragma once

#include <QWidget>

#include <optional>

class QPushButton;
class QTabWidget;

QT_BEGIN_NAMESPACE
class QChartView;
QT_END_NAMESPACE

namespace store {
class Connection;
class Query;
} // namespace store
namespace widgets {
class DataGrid;
class MessageService;
class UndoActions;
struct PageContext;
} // namespace widgets

namespace accounts {

// The accounts page: the money accounts edited in a grid and saved as one batch,
// with the totals of every account, and pie charts of how money is spread over
// them. The main window rebuilds the totals before it opens the page.
class AccountsPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AccountsPage)
public:
    AccountsPage(const widgets::PageContext &context, QWidget *parent = nullptr);
    ~AccountsPage() override;

private:
    QWidget *buildAccountsTab();
    QWidget *buildChartsTab();
    void loadGrid();
    void addAccount();
    void deleteSelectedAccount();
    void saveAccounts();
    bool everyAccountNamed() const;
    void selectClickedAccount();
    void showCharts();

    store::Connection &m_db;
    widgets::MessageService &m_messages;

    store::Query *m_accounts;       // the account grid
    store::Query *m_accountEntries; // entries of the account to delete
    store::Query *m_chartData;      // the charts
    QTabWidget *m_tabs = nullptr;
    QWidget *m_accountsTab = nullptr;
    QWidget *m_chartsTab = nullptr;
    QPushButton *m_addButton = nullptr;
    QPushButton *m_deleteButton = nullptr;
    QPushButton *m_saveButton = nullptr;
    widgets::DataGrid *m_accountGrid = nullptr;
    // The stored account last clicked in the grid, the one "删除" deletes; none
    // until a stored account is clicked and again after a deletion.
    std::optional<qint64> m_selectedAccountId;
    widgets::UndoActions *m_undo = nullptr; // Ctrl+Z / Ctrl+Y of saves and deletes
    QChartView *m_balanceChart = nullptr;
    QChartView *m_incomeChart = nullptr;
    QChartView *m_expenditureChart = nullptr;
};

} // namespace accounts
