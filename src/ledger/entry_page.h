#pragma once

#include <QString>
#include <QWidget>

class QChartView;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace store {
class Clock;
class Connection;
class Query;
} // namespace store
namespace widgets {
class LookupComboBox;
class MessageService;
} // namespace widgets

namespace ledger {

class AmountEdit;
class CalculatorBox;
class CategoryPicker;
class EntryList;
class IconLabel;
class InfoPanel;
class SearchBox;

// One entry page: the income page ("S") and the expenditure page ("Z") are this
// design with their class letter. The upper band holds the editor (input panel,
// information panel, seven-day chart and both toolbars), the lower band the entry
// list; the category picker, the saved notice, the calculator and the search box
// float over the page until needed.
//
// Controls carry these object names: Button1 增加, Button2 删除, Button3 保存,
// Button4 昨天, Button5 今天, Button6 明天, Button7 模糊查询, Button28 (hidden reload),
// DateTimePicker2 entry date, DateTimePicker1 list date, DBLookupComboboxEh1 member,
// DBLookupComboboxEh2 account, Edit3 category, Edit1 amount, Edit2 note, Image7 /
// Image8 calculator icons, editid (hidden selected id), GroupBox3 information panel,
// GroupBox4 seven-day chart with DBChart1, GroupBox5 picker (DBLookupComboboxEh3,
// DBGridEh2), GroupBox6 search (Edit4, DateTimePicker3, DateTimePicker4, Button8,
// Button9), GroupBox7 saved notice with Timer1, GroupBox8 calculator, DBGridEh1 list.
class EntryPage : public QWidget
{
    Q_OBJECT
public:
    EntryPage(const QString &classLetter, store::Connection &db, widgets::MessageService &messages,
              const store::Clock &clock, QWidget *parent = nullptr);
    ~EntryPage() override;

    const QString &classLetter() const { return m_class; }
    const QString &mode() const { return m_mode; } // "add" or "edit"
    QString selectedId() const;
    bool isExpenditure() const;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // -- construction (entry_page.cpp) --
    void buildToolbars(QWidget *band);
    void buildInputPanel(QWidget *band);
    void buildChart(QWidget *band);
    void buildFloatingBoxes();
    void connectHandlers();
    void FormCreate();
    void FormShow();
    void setDate(QDateEdit *picker, const QDate &date); // without change handling

    // -- editor (entry_page_editor.cpp) --
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Edit3Click();
    void Edit3Change();
    void DBLookupComboboxEh3Change();
    void DBGridEh2CellClick();
    void DBGridEh1CellClick();
    void DateTimePicker2Change();
    void hideNotice(); // GroupBox7Click, Timer1Timer
    void refreshBudget(qint64 topId);
    void refreshMonthPanel();
    void focus(QWidget *control);

    // -- list --
    void LoadDayList();
    void moveDays(int days); // Button4Click, Button6Click
    void Button5Click();
    void Button7Click();
    void Button9Click();

    const QString m_class;
    store::Connection &m_db;
    widgets::MessageService &m_messages;
    const store::Clock &m_clock;
    QString m_mode = QStringLiteral("add");

    store::Query *m_members;
    store::Query *m_accounts;
    store::Query *m_chartQuery;

    QPushButton *Button1, *Button2, *Button3;
    QPushButton *Button4, *Button5, *Button6, *Button7, *Button28;
    QDateEdit *DateTimePicker1; // list date
    QDateEdit *DateTimePicker2; // entry date
    QLabel *memberCaption;
    widgets::LookupComboBox *DBLookupComboboxEh1; // member
    widgets::LookupComboBox *DBLookupComboboxEh2; // account
    QLineEdit *Edit3;                             // category
    AmountEdit *Edit1;                            // amount
    QLineEdit *Edit2;                             // note
    IconLabel *Image7;                            // calculator open icon
    IconLabel *Image8;                            // calculator close icon
    QLabel *editid;
    InfoPanel *GroupBox3;
    QGroupBox *GroupBox4;
    QChartView *DBChart1;
    EntryList *m_list;
    CategoryPicker *GroupBox5;
    SearchBox *GroupBox6;
    QGroupBox *GroupBox7;
    QTimer *Timer1;
    CalculatorBox *GroupBox8;
};

} // namespace ledger
