#pragma once

#include <QWidget>

class QLabel;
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
    void FormCreate();
    void loadGrid();
    void Button27Click();
    void Button28Click();
    void Button9Click();
    bool everyAccountNamed() const;
    void DBGridEh3CellClick();
    void TabSheet6Show();

    store::Connection &m_db;
    widgets::MessageService &m_messages;

    store::Query *ADOQuery1; // the account grid
    store::Query *ADOQuery2; // entries of the account to delete
    store::Query *ADOQuery3; // the charts
    QTabWidget *PageControl1 = nullptr;
    QWidget *TabSheet5 = nullptr;
    QWidget *TabSheet6 = nullptr;
    QPushButton *Button27 = nullptr;
    QPushButton *Button28 = nullptr;
    QPushButton *Button9 = nullptr;
    widgets::DataGrid *DBGridEh3 = nullptr;
    QLabel *Label23 = nullptr; // the selected account's id, "0" when none
    QChartView *DBChart1 = nullptr;
    QChartView *DBChart2 = nullptr;
    QChartView *DBChart3 = nullptr;
};

} // namespace accounts
