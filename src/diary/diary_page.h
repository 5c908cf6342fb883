#pragma once

#include "widgets/page_context.h"

#include <QWidget>

class QPlainTextEdit;
class QPushButton;
class QSpinBox;

namespace store {
class Query;
}
namespace widgets {
class DataGrid;
}

namespace diary {

// The diary page: the notes of one month as a list of dates, and the text of the
// current note beside it. A note is written when the user leaves it for another,
// chooses another month, saves, or leaves the page; a new note nobody wrote in is
// dropped instead.
class DiaryPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DiaryPage)
public:
    DiaryPage(const widgets::PageContext &context, QWidget *parent = nullptr);
    ~DiaryPage() override;

    static QString nothingToDeleteMessage();
    static QString saveFailedMessage(const QString &reason);

private:
    void buildControls();
    void FormCreate();
    void Button54Click();
    void Button1Click();
    void Button3Click();
    void Button4Click();
    void ADOQuery26AfterScroll();
    void DBMemo1Change();

    void dropUntouchedNotes();
    bool writeNotes();
    bool leaveNotes();
    void showCurrentNote();

    widgets::PageContext m_context;
    bool m_busy = false;    // the page moves the list itself
    bool m_showing = false; // the text box is being filled from the list

    store::Query *ADOQuery26; // the notes of the month
    widgets::DataGrid *DBGridEh17 = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *Button3 = nullptr;
    QPushButton *Button4 = nullptr;
    QSpinBox *SpinEdit3 = nullptr; // year
    QSpinBox *SpinEdit4 = nullptr; // month
    QPushButton *Button54 = nullptr;
    QPlainTextEdit *DBMemo1 = nullptr;
};

} // namespace diary
