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
    void FormCreate();
    void Timer1Timer();
    void Button43Click();
    void ADOQuery17AfterScroll();

    widgets::PageContext m_context;

    store::Query *ADOQuery17; // day summary
    store::Query *ADOQuery18; // expenditure of the day
    store::Query *ADOQuery19; // income of the day
    QDateEdit *DateTimePicker5 = nullptr;
    QDateEdit *DateTimePicker6 = nullptr;
    QPushButton *Button43 = nullptr;
    widgets::DataGrid *DBGridEh10 = nullptr;
    widgets::DataGrid *DBGridEh11 = nullptr;
    widgets::DataGrid *DBGridEh12 = nullptr;
    QTimer *Timer1 = nullptr;
};

} // namespace reports
