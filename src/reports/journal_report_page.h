#pragma once

#include "widgets/page_context.h"

#include <QWidget>

class QDateEdit;
class QPushButton;
class QTimer;

namespace store {
class Query;
}
namespace widgets {
class DataGrid;
}

namespace reports {

// The daily journal: income and expenditure per day of a range, newest day first,
// and the entries of the current day split into expenditure and income. The day
// sums are computed by the store into its scratch table on every refresh.
class JournalReportPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(JournalReportPage)
public:
    JournalReportPage(const widgets::PageContext &context, QWidget *parent = nullptr);
    ~JournalReportPage() override;

private:
    void buildControls();
    void setUpGrids();
    void setInitialRange();
    void refreshAfterOpening();
    void refresh();
    void showDayDetails();

    widgets::PageContext m_context;

    store::Query *m_daySums;        // day summary
    store::Query *m_dayExpenditure; // expenditure of the day
    store::Query *m_dayIncome;      // income of the day
    QDateEdit *m_fromDate = nullptr;
    QDateEdit *m_toDate = nullptr;
    QPushButton *m_refreshButton = nullptr;
    widgets::DataGrid *m_daySumsGrid = nullptr;
    widgets::DataGrid *m_expenditureGrid = nullptr;
    widgets::DataGrid *m_incomeGrid = nullptr;
    QTimer *m_openingTimer = nullptr;
};

} // namespace reports
