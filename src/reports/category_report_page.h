#pragma once

#include "store/class_letter.h"
#include "widgets/page_context.h"

#include <QWidget>

class QComboBox;
class QDateEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTimer;

QT_BEGIN_NAMESPACE
class QChartView;
QT_END_NAMESPACE

namespace store {
class Query;
}
namespace widgets {
class DataGrid;
}

namespace reports {

// The category report: totals per top category of a class over a range with the
// breakdown of the current one, and on a second tab one category's monthly sums
// as a bar chart.
class CategoryReportPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CategoryReportPage)
public:
    CategoryReportPage(const widgets::PageContext &context, QWidget *parent = nullptr);
    ~CategoryReportPage() override;

private:
    QWidget *buildTotalsTab();
    QWidget *buildChartTab();
    void setInitialRange();
    void refreshAfterOpening();
    void showTotals();
    void showBreakdown();
    void startChartTab();
    void switchChartClass();
    void showMonthChart();
    void fillTopList(store::EntryClass entryClass);
    void fillSubList();

    widgets::PageContext m_context;
    // Of the totals shown on the first tab, and of the chart tab's top categories.
    store::EntryClass m_totalsClass = store::EntryClass::Expenditure;
    store::EntryClass m_listClass = store::EntryClass::Expenditure;

    store::Query *m_topTotals;        // totals per top category
    store::Query *m_subTotals;        // totals per second-level category
    store::Query *m_monthlySums;      // monthly sums for the chart
    store::Query *m_topCategoryNames; // the chart tab's top categories
    store::Query *m_subCategoryNames; // the chart tab's second-level categories
    QTabWidget *m_tabs = nullptr;
    QDateEdit *m_totalsFrom = nullptr;
    QDateEdit *m_totalsTo = nullptr;
    QRadioButton *m_totalsIncome = nullptr;
    QRadioButton *m_totalsExpenditure = nullptr;
    QPushButton *m_totalsButton = nullptr;
    widgets::DataGrid *m_topTotalsGrid = nullptr;
    widgets::DataGrid *m_subTotalsGrid = nullptr;
    QRadioButton *m_chartIncome = nullptr;
    QRadioButton *m_chartExpenditure = nullptr;
    QComboBox *m_topCategoryBox = nullptr;
    QComboBox *m_subCategoryBox = nullptr;
    QDateEdit *m_chartFrom = nullptr;
    QDateEdit *m_chartTo = nullptr;
    QPushButton *m_chartButton = nullptr;
    QChartView *m_monthChart = nullptr;
    QTimer *m_openingTimer = nullptr;
};

} // namespace reports
