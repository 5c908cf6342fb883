#pragma once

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
    void FormCreate();
    void Timer1Timer();
    void Button44Click();
    void ADOQuery20AfterScroll();
    void TabSheet2Show();
    void RadioButton1Click();
    void ComboBox1Select();
    void Button1Click();
    void fillTopList(const QString &classLetter);
    void fillSubList();

    widgets::PageContext m_context;
    QString m_totalsClass; // of the totals shown on the first tab
    QString m_listClass;   // of the top categories in the chart tab's list

    store::Query *ADOQuery20; // totals per top category
    store::Query *ADOQuery21; // totals per second-level category
    store::Query *ADOQuery1;  // monthly sums for the chart
    store::Query *com_1;      // the chart tab's top categories
    store::Query *com_2;      // the chart tab's second-level categories
    QTabWidget *PageControl1 = nullptr;
    QDateEdit *DateTimePicker8 = nullptr;
    QDateEdit *DateTimePicker7 = nullptr;
    QRadioButton *RadioButton3 = nullptr;
    QRadioButton *RadioButton4 = nullptr;
    QPushButton *Button44 = nullptr;
    widgets::DataGrid *DBGridEh13 = nullptr;
    widgets::DataGrid *DBGridEh14 = nullptr;
    QRadioButton *RadioButton1 = nullptr;
    QRadioButton *RadioButton2 = nullptr;
    QComboBox *ComboBox1 = nullptr;
    QComboBox *ComboBox2 = nullptr;
    QDateEdit *DateTimePicker2 = nullptr;
    QDateEdit *DateTimePicker1 = nullptr;
    QPushButton *Button1 = nullptr;
    QChartView *DBChart1 = nullptr;
    QTimer *Timer1 = nullptr;
};

} // namespace reports
