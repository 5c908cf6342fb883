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
    void FormCreate();
    void TabSheet7Show();
    void TabSheet8Show();
    void Button45Click();
    void Button56Click();
    void refill(const QDate &from, const QDate &to);

    widgets::PageContext m_context;
    bool m_shown = false;

    store::Query *ADOQuery22; // the table
    store::Query *ADOQuery32; // the chart's months
    store::Query *m_members;  // names for the two lists
    QTabWidget *PageControl1 = nullptr;
    QDateEdit *DateTimePicker10 = nullptr;
    QDateEdit *DateTimePicker9 = nullptr;
    QComboBox *ComboBox2 = nullptr;
    QPushButton *Button45 = nullptr;
    widgets::DataGrid *DBGridEh15 = nullptr;
    QDateEdit *DateTimePicker12 = nullptr;
    QDateEdit *DateTimePicker11 = nullptr;
    QComboBox *ComboBox1 = nullptr;
    QPushButton *Button56 = nullptr;
    QChartView *DBChart5 = nullptr;
};

} // namespace reports
