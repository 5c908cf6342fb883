#pragma once

#include "widgets/page_context.h"
#include "widgets/pending_edits.h"

#include <QWidget>

class QPushButton;
class QSpinBox;
class QTabWidget;

namespace store {
class Query;
}
namespace widgets {
class DataGrid;
class UndoActions;
} // namespace widgets

namespace budget {

// The budget page: a month's spending per expenditure top category against its
// budget ("预算查询"), and the budgets themselves, edited in a grid and saved as
// one batch ("预算定制").
class BudgetPage final : public QWidget, public widgets::PendingEdits
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BudgetPage)
public:
    BudgetPage(const widgets::PageContext &context, QWidget *parent = nullptr);
    ~BudgetPage() override;

    static QString saveFailedMessage();
    // Shown in the frame's status area after a save.
    static QString savedStatus();

    bool hasPendingEdits() const override;
    bool savePendingEdits() override;
    void discardPendingEdits() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildComparisonTab();
    QWidget *buildBudgetTab();
    void loadInitialData();
    void showComparison();
    void showComparisonTab();
    void showBudgetTab();
    void listBudgets();
    bool saveBudgets();

    widgets::PageContext m_context;

    store::Query *m_comparison;    // a month's spending against its budget
    store::Query *m_budgets;       // the budget rows
    store::Query *m_categoryNames; // the category names the budget rows show
    QTabWidget *m_tabs = nullptr;
    QWidget *m_comparisonTab = nullptr;
    QWidget *m_budgetTab = nullptr;
    QPushButton *m_saveButton = nullptr;
    QSpinBox *m_yearBox = nullptr;
    QSpinBox *m_monthBox = nullptr;
    QPushButton *m_refreshButton = nullptr;
    widgets::DataGrid *m_comparisonGrid = nullptr;
    widgets::DataGrid *m_budgetGrid = nullptr;
    widgets::UndoActions *m_undo = nullptr; // Ctrl+Z / Ctrl+Y of saves
};

} // namespace budget
