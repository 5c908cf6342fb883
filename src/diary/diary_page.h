#pragma once

#include "widgets/page_context.h"

#include <QDate>
#include <QWidget>

class QPlainTextEdit;
class QPushButton;
class QSpinBox;

namespace store {
class Query;
}
namespace widgets {
class DataGrid;
class UndoActions;
} // namespace widgets

namespace diary {

// The diary page: the notes of one month as a list of dates and first lines, and the
// text of the current note beside it. A note is written when the user leaves it for
// another, chooses another month, saves, or leaves the page; a new note nobody wrote
// in is dropped instead.
class DiaryPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DiaryPage)
public:
    DiaryPage(const widgets::PageContext &context, QWidget *parent = nullptr);
    ~DiaryPage() override;

    static QString nothingToDeleteMessage();
    static QString deleteQuestion();
    static QString saveFailedMessage(const QString &reason);

private:
    void buildControls();
    void loadInitialData();
    void showMonth();
    void addNote();
    void deleteCurrentNote();
    void saveNotes();
    void switchToCurrentNote();
    void takeTypedText();

    void dropUntouchedNotes();
    bool writeNotes();
    bool leaveNotes();
    void showCurrentNote();

    widgets::PageContext m_context;
    bool m_busy = false;    // the page moves the list itself
    bool m_showing = false; // the text box is being filled from the list

    store::Query *m_notes; // the notes of the month
    widgets::DataGrid *m_noteList = nullptr;
    QPushButton *m_addButton = nullptr;
    QPushButton *m_deleteButton = nullptr;
    QPushButton *m_saveButton = nullptr;
    QSpinBox *m_yearBox = nullptr;
    QSpinBox *m_monthBox = nullptr;
    QDate m_shownMonth; // the month the list shows
    QPushButton *m_showMonthButton = nullptr;
    QPlainTextEdit *m_noteText = nullptr;
    widgets::UndoActions *m_undo = nullptr; // Ctrl+Z / Ctrl+Y of saves and deletes
};

} // namespace diary
