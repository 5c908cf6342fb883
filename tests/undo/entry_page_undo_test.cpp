// Ctrl+Z / Ctrl+Y on the entry pages: a delete and a save taken back and made again,
// typing in a field kept to the field, a step refused after another program's change.
#include "../ledger/page_fixture.h" // the page suite's own fixture
#include "page_undo.h"
#include "widgets/undo_actions.h"

using namespace Qt::StringLiterals;
using Kind = widgets::ScriptedMessageService::Kind;
using widgets::UndoActions;

namespace {

class EntryPageUndoTest : public testsupport::OnBothEngines<PageFixture>
{
protected:
    EntryPageUndoTest() { shell = &status; }
    QWidget *list() const { return grid(u"DBGridEh1"); }
    undotest::StatusShell status;
};

TEST_P(EntryPageUndoTest, ADeleteAndASaveGoBackAndComeAgain)
{
    // Three entries that differ only in their note, so deleting one leaves two.
    for (const char16_t *note : {u"一", u"二", u"三"})
        addEntry(u"买菜"_s, u"12"_s, today(), QString::fromUtf16(note));
    open();
    ASSERT_EQ(listRows(), 3);
    // Row 1 is selected and the confirmation is answered yes before the delete.
    clickRow(u"DBGridEh1", 1);
    messages.answer(true);
    click(u"Button2");
    ASSERT_EQ(entries(), 2);

    undotest::press(list(), true);
    EXPECT_EQ(status.last(), UndoActions::undoneMessage(u"删除 1 条支出"_s));
    EXPECT_EQ(entries(), 3);
    EXPECT_EQ(listRows(), 3); // the list shows it again
    undotest::press(list(), false);
    // The redo reports with its own message, using the same label the undo used.
    EXPECT_EQ(status.last(), UndoActions::redoneMessage(u"删除 1 条支出"_s));
    EXPECT_EQ(entries(), 2);
    EXPECT_EQ(listRows(), 2);

    // Button1 starts a new entry, "mc" picks the category, 7 is the amount, and Button3 saves it.
    click(u"Button1");
    pickCategory(u"mc"_s);
    typeAmount(u"7"_s);
    click(u"Button3");
    ASSERT_EQ(entries(), 3);
    undotest::press(list(), true);
    EXPECT_EQ(status.last(), UndoActions::undoneMessage(u"增加 1 条支出"_s));
    EXPECT_EQ(entries(), 2);
    // The log now holds the redone delete below the save. This second undo takes back the delete,
    // so the count goes from 2 to 3.
    undotest::press(list(), true);
    EXPECT_EQ(entries(), 3);
    // With both steps undone the log is empty, and a third press only reports that there is
    // nothing to undo.
    undotest::press(list(), true);
    EXPECT_EQ(status.last(), UndoActions::nothingMessage(true));
    EXPECT_TRUE(messages.texts(Kind::Error).isEmpty());
}

TEST_P(EntryPageUndoTest, TypingInAFieldIsUndoneThereAndNotOnThePage)
{
    // The single entry is deleted first, so there is a page step that a Ctrl+Z could wrongly take
    // back.
    addEntry(u"买菜"_s, u"12"_s, today(), u"菜"_s);
    open();
    clickRow(u"DBGridEh1", 0);
    messages.answer(true);
    click(u"Button2");
    ASSERT_EQ(entries(), 0);

    QLineEdit *note = edit(u"Edit2");
    note->clear();
    note->setFocus();
    typeText(note, u"abc"_s);
    // Focus is in the line edit, so Ctrl+Z goes to the edit's own undo: the typed text changes and
    // the entry count stays 0.
    undotest::press(note, true);
    EXPECT_NE(note->text(), u"abc"_s);
    EXPECT_EQ(entries(), 0);
    // No page status at all shows that the page log was not touched.
    EXPECT_TRUE(status.statuses.isEmpty());
}

TEST_P(EntryPageUndoTest, IsRefusedWhenAnotherProgramChangedTheEntry)
{
    addEntry(u"买菜"_s, u"12"_s, today(), u"菜"_s);
    open();
    clickRow(u"DBGridEh1", 0);
    // The amount is changed from 12 to 15 and saved, which makes one step.
    typeAmount(u"15"_s);
    click(u"Button3");
    ASSERT_EQ(scalar(u"select s_jine from s_shouru"_s).toDouble(), 15.0);

    auto other = database.openAnother();
    // A second connection changes the same row after the step.
    other->exec(u"update s_shouru set s_jine = 16"_s);
    undotest::press(list(), true);
    // The undo is refused with exactly one error message naming the step.
    EXPECT_EQ(messages.texts(Kind::Error),
              QStringList {UndoActions::refusedMessage(u"修改 1 条支出"_s, true)});
    // The other program's value, 16, is left as it is.
    EXPECT_EQ(scalar(u"select s_jine from s_shouru"_s).toDouble(), 16.0);
}

INSTANTIATE_TEST_SUITE_P(Engines, EntryPageUndoTest, testsupport::bothEngines(),
                         testsupport::engineTestName);

} // namespace
