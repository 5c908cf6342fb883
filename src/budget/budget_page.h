#pragma once

#include "widgets/page_context.h"

#include <QWidget>

class QPushButton;
class QSpinBox;
class QTabWidget;

namespace store {
class Query;
}
namespace widgets {
class DataGrid;
}

namespace budget {

// The budget page: a month's spending per expenditure top category against its
// budget ("预算查询"), and the budgets themselves, edited in a grid and saved as
// one batch ("预算定制").
class BudgetPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BudgetPage)
public:
    BudgetPage(const widgets::PageContext &context, QWidget *parent = nullptr);
    ~BudgetPage() override;

    static QString saveFailedMessage();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildComparisonTab();
    QWidget *buildBudgetTab();
    void FormCreate();
    void Button42Click();
    void TabSheet1Show();
    void TabSheet2Show();
    void Button1Click();

    widgets::PageContext m_context;

    store::Query *ADOQuery16; // the comparison
    store::Query *ADOQuery14; // the budget rows
    store::Query *ADOQuery15; // the category names the budget rows show
    QTabWidget *PageControl1 = nullptr;
    QWidget *TabSheet1 = nullptr;
    QWidget *TabSheet2 = nullptr;
    QPushButton *Button1 = nullptr;
    QSpinBox *SpinEdit2 = nullptr; // year
    QSpinBox *SpinEdit1 = nullptr; // month
    QPushButton *Button42 = nullptr;
    widgets::DataGrid *DBGridEh8 = nullptr;
    widgets::DataGrid *DBGridEh9 = nullptr;
};

} // namespace budget
