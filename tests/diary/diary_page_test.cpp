/*
 * Drives the diary page through its own controls on both database engines and checks what the list
 * shows, when the memo's text reaches the notebook table and what the user is told. The fixture
 * seeds three notes; each test then calls open(), acts through pick, type, showMonth and click,
 * and reads results both from the widgets and straight from the database with its own
 * store::Query, so a check sees what was written rather than what the page holds. Answers to
 * questions are scripted on messages before the click that asks them.
 */
#include "diary/diary_page.h"
#include "hosted_page.h"
#include "refused_writes.h"
#include "store/clock.h"
#include "store/query.h"
#include "widgets/data_grid.h"
#include "widgets/message_service.h"
#include "widgets/query_model.h"

#include <QCoreApplication>
#include <QPaintEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

using Kind = widgets::ScriptedMessageService::Kind;

// Header of the list's date column: dates() reads cells and pick() finds the column to click by
// this text, so it has to match the header the page gives that column.
const QString DateField = QStringLiteral("日期");

// A starter database with notes in April and May 2024, a clock on 15 May 2024 and
// the diary page, driven through its controls.
class DiaryPageTest : public testsupport::OnBothEngines<testsupport::HostedPage<diary::DiaryPage>>
{
protected:
    DiaryPageTest()
    {
        addNote(QStringLiteral("2024-05-03"), QStringLiteral("三号：买了菜"));
        // This note carries a time of day, yet OpensOnThisMonth expects the list to show just
        // 2024-05-10, so the list shows only the date part.
        addNote(QStringLiteral("2024-05-10 20:15:00"), QStringLiteral("十号：交了房租"));
        // The April note keeps May at two stored notes and gives showMonth(2024, 4) exactly one
        // row to expect.
        addNote(QStringLiteral("2024-04-28"), QStringLiteral("四月的记录"));
    }
    widgets::DataGrid *list() const { return control<widgets::DataGrid>("DBGridEh17"); }
    QPlainTextEdit *memo() const { return control<QPlainTextEdit>("DBMemo1"); }

    // The dates the list shows, top to bottom.
    QStringList dates() const
    {
        QStringList shown;
        // Counts the rows of the list's query rather than the view's rows, so rows scrolled out of
        // sight are still listed.
        for (int row = 0; row < list()->query()->recordCount(); ++row)
            shown << list()->cellText(row, DateField);
        return shown;
    }
    int currentRow() const { return list()->query()->currentRow(); }

    // A click on a note of the list, as the user picks it.
    void pick(int row)
    {
        // Clicks the centre of the row's date cell so the page sees a real user pick, with
        // whatever it does on leaving the previous note.
        auto *model = list()->queryModel();
        const QRect r = list()->visualRect(model->index(row, model->columnOf(DateField)));
        // An invalid rect means there is no such cell to click; the assertion ends the helper and
        // records the failure rather than clicking nowhere.
        ASSERT_TRUE(r.isValid()) << row;
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, r.center());
        // Lets the page's reaction to the click run before the caller checks the list, the memo or
        // the table.
        QCoreApplication::processEvents();
    }

    void type(const QString &text)
    {
        memo()->setFocus();
        // Typing is appended at the end of the existing text: in TypedTextIsThere the note
        // "十号：交了房租" plus "，还交了水电" becomes "十号：交了房租，还交了水电".
        memo()->moveCursor(QTextCursor::End);
        memo()->insertPlainText(text);
    }

    void showMonth(int year, int month)
    {
        control<QSpinBox>("SpinEdit3")->setValue(year);
        control<QSpinBox>("SpinEdit4")->setValue(month);
        // The boxes alone do not change the list; the tests treat this click as choosing the
        // month, and RefusedSave shows the page can put the boxes back afterwards.
        click("Button54");
    }

    void addNote(const QString &date, const QString &text)
    {
        database.db().exec(QStringLiteral("insert into notebook (n_date,n_info) values (:d,:t)"),
                           {{QStringLiteral("d"), date}, {QStringLiteral("t"), text}});
    }

    int noteCount()
    {
        // Reads through its own query on the same database, independent of the page's list, so
        // rows the page dropped or wrote are counted as stored.
        store::Query q(database.db());
        q.setSql(QStringLiteral("select count(*) from notebook"));
        q.open();
        return q.value(0, 0).toInt();
    }

    QStringList storedTexts(const QString &date)
    {
        store::Query q(database.db());
        // Ordered by id so texts come back in the order they were written; TextTypedBeforeLeaving
        // relies on the month-change note preceding the page-leaving one.
        q.setSql(QStringLiteral("select n_info from notebook where n_date=:d order by id"));
        q.setParameter(QStringLiteral("d"), date);
        q.open();
        QStringList texts;
        for (int row = 0; row < q.recordCount(); ++row)
            texts << q.value(row, 0).toString();
        return texts;
    }

    void expectNoMessages() const
    {
        EXPECT_TRUE(messages.isEmpty()) << messages.texts().join(u'\n').toStdString();
    }
};

TEST_P(DiaryPageTest, OpensOnThisMonthNewestFirstWithANewNoteAtTheEnd)
{
    open();
    // May's stored notes come newest first (10th, then 3rd), and the new note for the clock's day
    // is put last even though its date is the newest.
    EXPECT_EQ(dates(),
              (QStringList {QStringLiteral("2024-05-10"), QStringLiteral("2024-05-03"),
                            QStringLiteral("2024-05-15")}));
    // Row 2 is the new note, so the page opens ready for typing into today's note.
    EXPECT_EQ(currentRow(), 2);
    EXPECT_TRUE(memo()->isEnabled());
    EXPECT_TRUE(memo()->toPlainText().isEmpty());
    EXPECT_EQ(list()->width(), 153);

    auto *year = control<QSpinBox>("SpinEdit3");
    EXPECT_EQ(year->value(), 2024);
    EXPECT_EQ(year->minimum(), 1990);
    EXPECT_EQ(year->maximum(), 2034);
    EXPECT_EQ(control<QSpinBox>("SpinEdit4")->value(), 5);

    // Row 1 is the note of 3 May.
    pick(1);
    EXPECT_EQ(memo()->toPlainText(), QStringLiteral("三号：买了菜"));
    expectNoMessages();
}

TEST_P(DiaryPageTest, TypedTextIsThereWhenTheNoteIsOpenedAgain)
{
    open();
    type(QStringLiteral("今天发了工资"));
    // Picking the note of the 10th leaves the typed new note, which is what writes it under
    // 2024-05-15.
    pick(0);
    // Leaving the note wrote it.
    EXPECT_EQ(storedTexts(QStringLiteral("2024-05-15")),
              QStringList {QStringLiteral("今天发了工资")});
    EXPECT_EQ(memo()->toPlainText(), QStringLiteral("十号：交了房租"));

    // A changed note is written when it is left, too.
    type(QStringLiteral("，还交了水电"));
    pick(2);
    // The written note stays at row 2 of this list until the page is opened again.
    EXPECT_EQ(memo()->toPlainText(), QStringLiteral("今天发了工资"));
    pick(0);
    EXPECT_EQ(memo()->toPlainText(), QStringLiteral("十号：交了房租，还交了水电"));

    // On a page opened afresh.
    open();
    // Once stored, today's note sorts as the newest and heads the list; no unsaved new note
    // precedes it.
    EXPECT_EQ(dates().value(0), QStringLiteral("2024-05-15"));
    pick(0);
    EXPECT_EQ(memo()->toPlainText(), QStringLiteral("今天发了工资"));
    pick(1);
    EXPECT_EQ(memo()->toPlainText(), QStringLiteral("十号：交了房租，还交了水电"));
    expectNoMessages();
}

// A new note nobody wrote in is dropped whenever it is left, not stored empty.
TEST_P(DiaryPageTest, UntouchedNewNoteLeavesNoRow)
{
    const struct
    {
        const char *name;
        std::function<void()> leave;
        // The way named "a second new note" expects one row for today: the untouched note is
        // dropped and the fresh one takes its place.
        int todaysNotesShown; // afterwards; -1 when the page is gone
    } ways[] = {
        {"another note", [this] { pick(0); }, 0},
        {"another month and back",
         [this] {
             showMonth(2024, 4);
             showMonth(2024, 5);
         },
         0},
        {"a second new note", [this] { click("Button1"); }, 1},
        {"the page", [this] { page.reset(); }, -1},
    };
    for (const auto &way : ways) {
        open();
        way.leave();
        // Three rows means only the seeded notes remain: no empty note was stored by any way of
        // leaving.
        EXPECT_EQ(noteCount(), 3) << way.name;
        if (way.todaysNotesShown >= 0) {
            EXPECT_EQ(dates().count(QStringLiteral("2024-05-15")), way.todaysNotesShown)
                << way.name;
        }
    }
    expectNoMessages();
}

TEST_P(DiaryPageTest, TextTypedBeforeLeavingTheMonthOrThePageIsKept)
{
    open();
    type(QStringLiteral("换个月份前写的"));
    // Changing the month writes the typed text before April's single note is shown.
    showMonth(2024, 4);
    EXPECT_EQ(dates(), QStringList {QStringLiteral("2024-04-28")});
    EXPECT_EQ(storedTexts(QStringLiteral("2024-05-15")),
              QStringList {QStringLiteral("换个月份前写的")});

    showMonth(2024, 5);
    // A second new note for the same day; its text is written when the page is destroyed, so both
    // texts end up under 2024-05-15.
    click("Button1");
    type(QStringLiteral("离开页面前写的"));
    page.reset();
    EXPECT_EQ(storedTexts(QStringLiteral("2024-05-15")),
              (QStringList {QStringLiteral("换个月份前写的"), QStringLiteral("离开页面前写的")}));
    expectNoMessages();
}

// Counts the paints of one widget that cover a point.
class PaintWatch : public QObject
{
public:
    PaintWatch(QWidget *widget, QPoint point) : m_point(point) { widget->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Counts only paints whose region covers the watched point, and returns false so each
        // paint still goes through.
        if (event->type() == QEvent::Paint
            && static_cast<QPaintEvent *>(event)->region().contains(m_point))
            ++count;
        return false;
    }

private:
    QPoint m_point;
};

// Beside each date the list shows the note's first line, cut to what fits; an empty
// note shows nothing, and typing changes the line at once.
TEST_P(DiaryPageTest, ListShowsTheFirstLineOfEachNote)
{
    const QString firstLine = QStringLiteral("十号：交了房租");
    addNote(QStringLiteral("2024-05-12"),
            QStringLiteral("很长的第一行，写了很多很多的字，列表里放不下，只能截断显示\r\n第二行"));
    addNote(QStringLiteral("2024-05-11"), QString());
    open();
    const QString line = QStringLiteral("内容");
    auto lines = [&] {
        QStringList shown;
        for (int row = 0; row < list()->query()->recordCount(); ++row)
            shown << list()->cellText(row, line);
        return shown;
    };
    // Expected order by date, newest first: 12th, 11th (empty note, empty cell), 10th, 3rd, then
    // the new note, also empty.
    EXPECT_EQ(lines(),
              (QStringList {QStringLiteral("很长的第一行，写了很多很多的字，列表里放不下，"
                                           "只能截断显示"),
                            QString(), firstLine, QStringLiteral("三号：买了菜"), QString()}));

    // Both columns lie inside the list; the date is not squeezed.
    auto *model = list()->queryModel();
    const int dateColumn = model->columnOf(DateField), lineColumn = model->columnOf(line);
    ASSERT_FALSE(list()->isColumnHidden(lineColumn));
    EXPECT_LE(list()->columnViewportPosition(lineColumn) + list()->columnWidth(lineColumn),
              list()->viewport()->width());
    // The date column must be at least as wide as a full date's text plus 8 pixels, so the date is
    // not cut.
    EXPECT_GE(list()->columnWidth(dateColumn),
              list()->fontMetrics().horizontalAdvance(QStringLiteral("2024-05-10")) + 8);

    // Typing into the new note repaints its line.
    memo()->setFocus();
    // Lets the paints caused by the focus change happen before the watch starts, so the count
    // reflects only the repaint caused by typing.
    QCoreApplication::processEvents();
    // Row 4 is the new note, last in the list.
    const QRect cell = list()->visualRect(model->index(4, lineColumn));
    PaintWatch watch(list()->viewport(), cell.center());
    type(QStringLiteral("发工资\n还了信用卡"));
    QCoreApplication::processEvents();
    // Typing "发工资\n还了信用卡" updates the cell to its first line, "发工资", without saving.
    EXPECT_EQ(list()->cellText(4, line), QStringLiteral("发工资"));
    EXPECT_GT(watch.count, 0);
    expectNoMessages();
}

TEST_P(DiaryPageTest, LongNoteRoundTrips)
{
    QString text;
    text.reserve(100000);
    // Appends numbered lines until the text reaches 100000 characters, then cuts the excess so the
    // length is exact.
    for (int i = 0; text.size() < 100000; ++i)
        text += QStringLiteral("第%1行：记账日记。\n").arg(i);
    text.truncate(100000);
    open();
    type(text);
    // Saves with the button rather than by leaving the note.
    click("Button4");
    expectNoMessages();
    open();
    // The saved note is now May's newest, so it is row 0 on the reopened page.
    pick(0);
    EXPECT_EQ(memo()->toPlainText().size(), 100000);
    EXPECT_EQ(memo()->toPlainText(), text);
}

// 删除 asks first; 否 deletes nothing and keeps what was typed, 是 deletes at once.
TEST_P(DiaryPageTest, DeleteAsksFirst)
{
    open();
    pick(1);
    type(QStringLiteral("，还有水费"));
    // This first delete is answered no.
    messages.answer(false);
    click("Button3");
    EXPECT_EQ(messages.texts(Kind::Question), QStringList {QStringLiteral("确定删除这篇日记吗？")});
    // The untouched new note was dropped when row 1 was picked, so only the two stored May notes
    // are listed.
    EXPECT_EQ(dates(), (QStringList {QStringLiteral("2024-05-10"), QStringLiteral("2024-05-03")}));
    EXPECT_EQ(noteCount(), 3);
    EXPECT_EQ(currentRow(), 1);
    EXPECT_EQ(memo()->toPlainText(), QStringLiteral("三号：买了菜，还有水费"));

    messages.clear();
    messages.answer(true);
    click("Button3");
    // deleteQuestion() must give the same text the first check compared literally.
    EXPECT_EQ(messages.texts(Kind::Question), QStringList {diary::DiaryPage::deleteQuestion()});
    EXPECT_EQ(dates(), QStringList {QStringLiteral("2024-05-10")});
    EXPECT_EQ(noteCount(), 2);
    EXPECT_EQ(storedTexts(QStringLiteral("2024-05-03")), QStringList {});
    // After the delete the remaining note of the 10th is shown in the memo.
    EXPECT_EQ(memo()->toPlainText(), QStringLiteral("十号：交了房租"));
    EXPECT_TRUE(messages.texts(Kind::Error).isEmpty());
}

TEST_P(DiaryPageTest, DeleteOnAnEmptyMonthSaysThereIsNothingToDelete)
{
    open();
    showMonth(2023, 1);
    EXPECT_TRUE(dates().isEmpty());
    // With no note in January 2023 the memo is disabled, so there is nothing to type into.
    EXPECT_FALSE(memo()->isEnabled());
    click("Button3");
    EXPECT_EQ(messages.texts(Kind::Error),
              QStringList {diary::DiaryPage::nothingToDeleteMessage()});
    // The empty month is reported as a plain error, not the general kind.
    EXPECT_TRUE(messages.texts(Kind::GeneralError).isEmpty());
    EXPECT_EQ(noteCount(), 3);
}

TEST_P(DiaryPageTest, FailedSaveSaysSoAndKeepsTheText)
{
    // Makes writes to the notebook table fail with "disk full" until lift() is called.
    testsupport::RefusedWrites refused(database.db(),
                                       {.name = QStringLiteral("refuse_note"),
                                        .table = QStringLiteral("notebook"),
                                        .message = QStringLiteral("disk full")});
    open();
    type(QStringLiteral("不能丢的话"));
    click("Button4");
    ASSERT_EQ(messages.texts(Kind::Error).size(), 1);
    EXPECT_TRUE(
        messages.texts(Kind::Error).front().startsWith(QStringLiteral("对不起，日记没有保存成功")));
    EXPECT_EQ(memo()->toPlainText(), QStringLiteral("不能丢的话"));
    EXPECT_EQ(noteCount(), 3);

    // Leaving the note fails the same way; the text stays with the note.
    messages.clear();
    pick(0);
    // Leaving the note triggers the same failed write and one more error message.
    EXPECT_EQ(messages.texts(Kind::Error).size(), 1);
    // Row 2 still holds the unsaved new note, with the typed text kept.
    pick(2);
    EXPECT_EQ(memo()->toPlainText(), QStringLiteral("不能丢的话"));

    refused.lift();
    messages.clear();
    click("Button4");
    expectNoMessages();
    EXPECT_EQ(storedTexts(QStringLiteral("2024-05-15")),
              QStringList {QStringLiteral("不能丢的话")});
}

// Another month is not shown over text that could not be written: the page stays on
// the month with the text, and saving once the cause is gone stores it.
TEST_P(DiaryPageTest, RefusedSaveKeepsTheMonthWhenAnotherIsChosen)
{
    testsupport::RefusedWrites refused(database.db(),
                                       {.name = QStringLiteral("refuse_note"),
                                        .table = QStringLiteral("notebook"),
                                        .message = QStringLiteral("disk full")});
    open();
    type(QStringLiteral("换月前没存上的话"));
    showMonth(2024, 4);
    ASSERT_EQ(messages.texts(Kind::Error).size(), 1);
    EXPECT_TRUE(
        messages.texts(Kind::Error).front().startsWith(QStringLiteral("对不起，日记没有保存成功")));
    EXPECT_EQ(dates(),
              (QStringList {QStringLiteral("2024-05-10"), QStringLiteral("2024-05-03"),
                            QStringLiteral("2024-05-15")}));
    // The page stays on May with the new note current, because the text could not be written
    // before the month change.
    EXPECT_EQ(currentRow(), 2);
    EXPECT_EQ(memo()->toPlainText(), QStringLiteral("换月前没存上的话"));
    EXPECT_EQ(noteCount(), 3);
    // The boxes name the month the list still shows.
    EXPECT_EQ(control<QSpinBox>("SpinEdit3")->value(), 2024);
    EXPECT_EQ(control<QSpinBox>("SpinEdit4")->value(), 5);

    refused.lift();
    messages.clear();
    click("Button4");
    expectNoMessages();
    EXPECT_EQ(storedTexts(QStringLiteral("2024-05-15")),
              QStringList {QStringLiteral("换月前没存上的话")});

    // Now the month changes.
    showMonth(2024, 4);
    EXPECT_EQ(dates(), QStringList {QStringLiteral("2024-04-28")});
    expectNoMessages();
}

// Runs each TEST_P of DiaryPageTest once per engine from bothEngines(), naming each run with
// engineTestName.
INSTANTIATE_TEST_SUITE_P(Engines, DiaryPageTest, testsupport::bothEngines(),
                         testsupport::engineTestName);

} // namespace
