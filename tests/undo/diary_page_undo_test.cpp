// 撤销 / 重做 on the diary page: a saved text and a deleted note.
#include "diary/diary_page.h"
#include "hosted_page.h"
#include "page_undo.h"
#include "store/native_statement.h"
#include "store/query.h"
#include "widgets/data_grid.h"
#include "widgets/undo_actions.h"

#include <QPlainTextEdit>

using widgets::UndoActions;

namespace {

class DiaryPageUndoTest
    : public testsupport::OnBothEngines<testsupport::HostedPage<diary::DiaryPage>>
{
protected:
    DiaryPageUndoTest()
    {
        shell = &status;
        // Two notes exist before the page opens, so the list starts with two rows.
        for (const char *date : {"2024-05-03", "2024-05-10"})
            database.db().exec(QStringLiteral("insert into notebook (n_date,n_info) values "
                                              "(:d,'记')"),
                               {{QStringLiteral("d"), QString::fromLatin1(date)}});
    }
    QStringList notes()
    {
        QStringList texts;
        // Each note becomes "date text", so a changed text or a missing note shows up in the
        // comparison.
        for (const QVariantList &row : store::selectNative(
                 database.db(), QStringLiteral("select n_date, n_info from notebook order by id")))
            texts << row.value(0).toString() + u' ' + row.value(1).toString();
        return texts;
    }
    widgets::DataGrid *list() const { return control<widgets::DataGrid>("DBGridEh17"); }
    QPlainTextEdit *memo() const { return control<QPlainTextEdit>("DBMemo1"); }
    undotest::StatusShell status;
};

TEST_P(DiaryPageUndoTest, ASaveAndADeleteGoBackAndComeAgain)
{
    const QStringList start = notes();
    open();
    // Text is typed at the end of the memo, which has focus, so the save changes the existing
    // note's text.
    memo()->setFocus();
    memo()->moveCursor(QTextCursor::End);
    memo()->insertPlainText(QStringLiteral("，交了房租"));
    // The save makes one undo step.
    click("Button4");
    const QStringList saved = notes();
    ASSERT_NE(saved, start);

    click("BtnUndo");
    EXPECT_EQ(status.last(), UndoActions::undoneMessage(QStringLiteral("保存日记")));
    EXPECT_EQ(notes(), start);
    // The page's list still has both notes after the undo.
    EXPECT_EQ(list()->query()->recordCount(), 2); // the page shows it too
    click("BtnRedo");
    EXPECT_EQ(notes(), saved);

    // The delete asks for confirmation, so the answer is set before the click.
    messages.answer(true);
    click("Button3");
    // Exactly one note is gone.
    ASSERT_EQ(notes().size(), saved.size() - 1);
    // This time the undo is a Ctrl+Z pressed on the list, not the button, and it must reach the
    // same page log.
    undotest::press(list(), true);
    EXPECT_EQ(status.last(), UndoActions::undoneMessage(QStringLiteral("删除日记")));
    EXPECT_EQ(notes(), saved);
    EXPECT_TRUE(messages.texts(widgets::ScriptedMessageService::Kind::Error).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Engines, DiaryPageUndoTest, testsupport::bothEngines(),
                         testsupport::engineTestName);

} // namespace
