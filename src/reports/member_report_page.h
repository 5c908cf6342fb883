#pragma once

#include "widgets/page_context.h"

#include <QWidget>

class QComboBox;
class QDateEdit;
class QPushButton;
class QTabWidget;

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

// The member report: income, expenditure and their difference per member and
// month over a range, for every member or one, as a table and as a bar chart.
// The monthly sums are computed by the store into its scratch table each time a
// tab refreshes, which it does whenever it is shown.
class MemberReportPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MemberReportPage)
public:
    MemberReportPage(const widgets::PageContext &context, QWidget *parent = nullptr);
    ~MemberReportPage() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildTableTab();
    QWidget *buildChartTab();
    void fillPickers();
    void refreshTab(int index);
    void refreshTable();
    void refreshChart();
    void refill(const QDate &from, const QDate &to);

    widgets::PageContext m_context;
    bool m_shown = false;

    store::Query *m_table;       // the table
    store::Query *m_chartMonths; // the chart's months
    store::Query *m_members;     // names for the two lists
    QTabWidget *m_tabs = nullptr;
    QDateEdit *m_tableFrom = nullptr;
    QDateEdit *m_tableTo = nullptr;
    QComboBox *m_tableMember = nullptr;
    QPushButton *m_tableRefreshButton = nullptr;
    widgets::DataGrid *m_tableGrid = nullptr;
    QDateEdit *m_chartFrom = nullptr;
    QDateEdit *m_chartTo = nullptr;
    QComboBox *m_chartMember = nullptr;
    QPushButton *m_chartRefreshButton = nullptr;
    QChartView *m_chart = nullptr;
};

} // namespace reports
