// The entry pages worked by the keyboard alone: moving through the list, correcting,
// deleting, saving and the tab order of the editor.
#include "ledger/amount_rules.h"
#include "page_fixture.h"

#include <QApplication>

namespace {

using namespace Qt::StringLiterals;
using Kind = widgets::ScriptedMessageService::Kind;

class KeyboardFixture : public PageFixture
{
protected:
    using PageFixture::PageFixture;

    // Three entries of today, listed in the order they were written, and the page shown
    // with the keyboard in the list.
    void openWithEntries()
    {
        addEntry(u"买菜"_s, u"11"_s, today(), u"一"_s);
        addEntry(u"烟酒茶"_s, u"22"_s, today(), u"二"_s);
        addEntry(u"买菜"_s, u"33"_s, today(), u"三"_s);
        open();
        page->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
        ASSERT_EQ(listRows(), 3);
        list()->setFocus();
        list()->setCurrentIndex(list()->model()->index(0, 1));
    }

    widgets::DataGrid *list() const { return grid(u"DBGridEh1"); }
    static QWidget *focused() { return QApplication::focusWidget(); }
    // A key pressed where the keyboard is.
    static void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(focused(), key, modifiers);
    }
    // The entry's id in a list row (the grid paints row numbers over it).
    qint64 listedId(int row) const
    {
        const store::Query &q = *list()->query();
        return q.value(row, q.fieldIndex(u"编号"_s)).toLongLong();
    }
};

// TEST_Ps run on the file and on a server book; TEST_Fs, about the focus alone, on the
// file.
using KeyboardTest = testsupport::OnBothEngines<KeyboardFixture>;

TEST_P(KeyboardTest, UpAndDownMoveTheRowAndTheEditorFollows)
{
    openWithEntries();
    // Each step loads the row it lands on, as a click on it does.
    const struct
    {
        Qt::Key key;
        int row;
    } steps[] = {{Qt::Key_Down, 1}, {Qt::Key_Down, 2}, {Qt::Key_Down, 2}, {Qt::Key_Up, 1}};
    for (const auto &step : steps) {
        SCOPED_TRACE(step.row);
        press(step.key);
        EXPECT_EQ(list()->currentIndex().row(), step.row);
        EXPECT_EQ(page->mode(), Mode::Edit);
        EXPECT_EQ(page->selectedEntry(), listedId(step.row));
        EXPECT_EQ(edit(u"Edit3")->text(), listCell(step.row, u"项目"_s));
        EXPECT_EQ(edit(u"Edit2")->text(), listCell(step.row, u"备注"_s));
        EXPECT_FALSE(edit(u"Edit1")->text().isEmpty());
        EXPECT_EQ(focused(), list()); // the keyboard stays in the list
        EXPECT_TRUE(box(u"GroupBox5")->isHidden());
    }
    EXPECT_TRUE(messages.isEmpty());
}

// Enter takes the current row into the editor and the keyboard with it; the
// correction is saved by Ctrl+S, after which the keyboard is back in the first input.
TEST_P(KeyboardTest, EnterCorrectsTheCurrentEntryAndCtrlSSavesIt)
{
    openWithEntries();
    press(Qt::Key_Down);
    for (const Qt::Key enter : {Qt::Key_Return, Qt::Key_Enter}) {
        list()->setFocus();
        press(enter);
        EXPECT_EQ(focused(), date(u"DateTimePicker2"));
    }
    const qint64 corrected = listedId(1);
    EXPECT_EQ(page->selectedEntry(), corrected);
    edit(u"Edit1")->setFocus();
    edit(u"Edit1")->selectAll();
    typeText(edit(u"Edit1"), u"25"_s);
    press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(messages.isEmpty()) << messages.texts().join(u'|').toStdString();
    EXPECT_EQ(
        scalar(u"select s_jine from s_shouru where id=:id"_s, {{u"id"_s, corrected}}).toDouble(),
        25.0);
    EXPECT_EQ(entries(), 3);
    EXPECT_EQ(focused(), date(u"DateTimePicker2"));
    EXPECT_EQ(page->mode(), Mode::Add);
}

TEST_P(KeyboardTest, DeleteAsksAndDeletesTheCurrentEntry)
{
    openWithEntries();
    press(Qt::Key_Down);
    const qint64 second = listedId(1);

    messages.answer(false); // Cancel keeps it
    press(Qt::Key_Delete);
    EXPECT_EQ(messages.texts(Kind::Question), QStringList {ledger::messages::ConfirmDelete});
    EXPECT_EQ(entries(), 3);

    messages.clear();
    messages.answer(true);
    press(Qt::Key_Delete);
    EXPECT_EQ(messages.texts(Kind::Question), QStringList {ledger::messages::ConfirmDelete});
    EXPECT_EQ(entries(), 2);
    EXPECT_EQ(scalar(u"select count(*) from s_shouru where id=:id"_s, {{u"id"_s, second}}).toInt(),
              0);
    EXPECT_EQ(listRows(), 2);
    EXPECT_FALSE(page->selectedEntry());

    // The row that is current after the reload is the one Delete takes next, even
    // before a key moved to it.
    const qint64 next = listedId(list()->currentIndex().row());
    messages.clear();
    messages.answer(true);
    list()->setFocus();
    press(Qt::Key_Delete);
    EXPECT_EQ(entries(), 1);
    EXPECT_EQ(scalar(u"select count(*) from s_shouru where id=:id"_s, {{u"id"_s, next}}).toInt(),
              0);
}

TEST_P(KeyboardTest, DeleteInAnEmptyListAsksForARowFirst)
{
    addEntry(u"买菜"_s, u"11"_s, today().addDays(-1), u"昨天的"_s);
    open();
    page->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    ASSERT_EQ(listRows(), 0);
    list()->setFocus();
    press(Qt::Key_Delete);
    EXPECT_EQ(messages.texts(Kind::Error), QStringList {ledger::messages::SelectFirst});
    EXPECT_EQ(entries(), 1);
}

TEST_F(KeyboardTest, TabRunsFromTheDateToSave)
{
    open();
    page->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    const char16_t *order[] = {u"DateTimePicker2",     u"Edit3", u"Edit1",  u"DBLookupComboboxEh1",
                               u"DBLookupComboboxEh2", u"Edit2", u"Button3"};
    // Qt may give the keyboard to a child of the control (the text of a date or a box).
    auto holds = [](const QWidget *control) {
        for (const QWidget *w = focused(); w; w = w->parentWidget())
            if (w == control)
                return true;
        return false;
    };
    date(u"DateTimePicker2")->setFocus();
    for (const char16_t *name : order) {
        SCOPED_TRACE(QString::fromUtf16(name).toStdString());
        EXPECT_TRUE(holds(child<QWidget>(name)))
            << (focused() ? focused()->objectName().toStdString() : "none");
        press(Qt::Key_Tab);
    }
    // and back
    child<QWidget>(u"Button3")->setFocus();
    for (auto it = std::rbegin(order); it != std::rend(order); ++it) {
        SCOPED_TRACE(QString::fromUtf16(*it).toStdString());
        EXPECT_TRUE(holds(child<QWidget>(*it)));
        press(Qt::Key_Backtab, Qt::ShiftModifier);
    }

    // Tab out of a typed category closes the picker, which would cover the inputs below.
    edit(u"Edit3")->setFocus();
    typeText(edit(u"Edit3"), u"mc"_s);
    ASSERT_FALSE(box(u"GroupBox5")->isHidden());
    press(Qt::Key_Tab);
    EXPECT_TRUE(box(u"GroupBox5")->isHidden());
    EXPECT_EQ(focused(), edit(u"Edit1"));
    EXPECT_EQ(edit(u"Edit3")->text(), u"mc"_s);
}

INSTANTIATE_TEST_SUITE_P(Engines, KeyboardTest, testsupport::bothEngines(),
                         testsupport::engineTestName);

} // namespace
