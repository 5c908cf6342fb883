#pragma once

#include "store/class_letter.h"

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QChartView;
class QDateEdit;
class QGroupBox;
class QKeyEvent;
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
struct EntryDraft;
struct PageContext;
class ShellServices;
class UndoActions;
} // namespace widgets

namespace ledger {

class AmountEdit;
class CalculatorBox;
class CategoryPicker;
class EntryList;
class IconLabel;
class InfoPanel;
struct InfoValues;
struct PanelReading;
class SearchBox;
struct SaveInput;

// One entry page: the income page and the expenditure page are this design with
// their class. The upper band holds the editor (input panel,
// information panel, seven-day chart and both toolbars), the lower band the entry
// list; the category picker, the saved notice, the calculator and the search box
// float over the page until needed.
//
// Controls keep these object names, which tests look them up by: Button1 增加, Button2 删除,
// Button3 保存, Button4 昨天, Button5 今天, Button6 明天, Button7 模糊查询, Button28 (hidden
// reload), DateTimePicker2 entry date, DateTimePicker1 list date, DBLookupComboboxEh1 member,
// DBLookupComboboxEh2 account, Edit3 category, Edit1 amount, Edit2 note, Image7 /
// Image8 calculator icons, editid (hidden, shows the selected id), GroupBox3 information
// panel, GroupBox4 seven-day chart with DBChart1, GroupBox5 picker (DBLookupComboboxEh3,
// DBGridEh2), GroupBox6 search (Edit4, DateTimePicker3, DateTimePicker4, Button8,
// Button9), GroupBox7 saved notice with Timer1, GroupBox8 calculator, DBGridEh1 list.
class EntryPage : public QWidget
{
    Q_OBJECT
public:
    // What "保存" does: book a new entry or change the one loaded from the list.
    enum class Mode { Add, Edit };

    EntryPage(store::EntryClass entryClass, const widgets::PageContext &context, QWidget *parent);
    ~EntryPage() override;

    store::EntryClass entryClass() const { return m_entryClass; }
    Mode mode() const { return m_mode; }
    // The entry last loaded from the list (what "删除" deletes); none after a delete.
    std::optional<qint64> selectedEntry() const { return m_selectedEntry; }
    // The category taken from the picker, while the category text is still the picked name.
    std::optional<qint64> pickedCategory() const { return m_pickedCategory; }
    bool isExpenditure() const;
    // Fills the editor with an entry to add (a bill reminder's); `whenSaved` runs once
    // it is saved, and is dropped by "增加".
    void fillDraft(const widgets::EntryDraft &draft, std::function<void()> whenSaved = {});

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
    void loadInitialData();
    void refreshOnShow();
    void setDate(QDateEdit *picker, const QDate &date); // without change handling
    void detachFromChildren();

    // -- editor (entry_page_editor.cpp) --
    void startNewEntry();
    void deleteSelectedEntry();
    void openTrash();
    void deleteCurrentListEntry();
    bool handleListKey(const QKeyEvent &key);
    SaveInput editorInput() const;
    void saveEntry();
    std::optional<qint64> categoryToSave(const QString &typed);
    void selectEntry(std::optional<qint64> id);
    void listAllCategories();
    void listMatchingCategories();
    void listCategoriesOfTop();
    void takePickedCategory();
    void loadEntryForChange();
    void followEntryDate();
    void hideNotice();
    void refreshBudget(qint64 topId);
    void refreshMonthPanel();
    void refreshFigures();
    std::optional<PanelReading> panelReading() const;
    void showPanel(const std::function<InfoValues()> &values);
    void showChart();
    void reloadListAndFigures();
    void focus(QWidget *control);

    // -- undo --
    QString entryCountLabel(const QString &action, int count) const;

    // -- repeating entries (entry_page_schedule.cpp) --
    void buildScheduleButtons(QWidget *band);
    void makeRepeating();

    // -- list --
    void loadDayList();
    void moveDays(int days);
    void showToday();
    void openSearch();
    void runSearch();

    const store::EntryClass m_entryClass;
    store::Connection &m_db;
    widgets::MessageService &m_messages;
    const store::Clock &m_clock;
    const qint64 m_loggedInMember; // the payer a new entry starts with
    widgets::ShellServices &m_shell;
    std::function<void()> m_draftSaved; // what a filled-in entry's save also does
    Mode m_mode = Mode::Add;
    std::optional<qint64> m_selectedEntry;
    std::optional<qint64> m_pickedCategory;
    std::optional<qint64> m_panelTop; // the top category the budget panel shows

    store::Query *m_members;
    store::Query *m_accounts;
    store::Query *m_chartQuery;

    QPushButton *m_addButton, *m_deleteButton, *m_saveButton;
    QPushButton *m_previousDayButton, *m_todayButton, *m_nextDayButton, *m_searchButton;
    QPushButton *m_reloadButton;
    QPushButton *m_trashButton = nullptr;      // 回收站
    QPushButton *m_repeatButton = nullptr;     // 设为周期
    QPushButton *m_repeatListButton = nullptr; // 周期账目
    QDateEdit *m_listDate;
    QDateEdit *m_entryDate;
    QLabel *m_memberCaption;
    widgets::LookupComboBox *m_member;
    widgets::LookupComboBox *m_account;
    QLineEdit *m_category;
    AmountEdit *m_amount;
    QLineEdit *m_note;
    IconLabel *m_openCalculatorIcon;
    IconLabel *m_closeCalculatorIcon;
    QLabel *m_selectedIdLabel;
    InfoPanel *m_info;
    QGroupBox *m_chartBox;
    QChartView *m_chart;
    std::unique_ptr<EntryList> m_list;
    CategoryPicker *m_picker;
    SearchBox *m_searchBox;
    QGroupBox *m_notice;
    QTimer *m_noticeTimer;
    CalculatorBox *m_calculator;
    widgets::UndoActions *m_undo = nullptr; // Ctrl+Z / Ctrl+Y of saves and deletes
};

} // namespace ledger
