// The confirmation dialog, the list of rules, the rule dialog and the day watcher.
#include "hosted_page.h"
#include "schedule/confirm_dialog.h"
#include "schedule/due_watcher.h"
#include "schedule/rule_dialog.h"
#include "schedule/rules_dialog.h"
#include "schedule_fixture.h"
#include "store/clock.h"
#include "widgets/message_service.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>

using namespace schedule;
using widgets::ScriptedMessageService;

namespace {

// Looks a child widget up by object name. A missing child records a non-fatal failure tagged with
// that name, and the result is still returned to the caller, null included.
template<typename T> T *child(QWidget &w, const char *name)
{
    auto *c = w.findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

// Finds the named push button through child and clicks it. The clicked handler runs synchronously,
// so the dialog's work is done when click returns.
void click(QWidget &w, const char *name)
{
    child<QPushButton>(w, name)->click();
}

} // namespace

// Fixture shared by the dialog and watcher tests. It adds a scripted message service and a clock
// fixed at 15 May 2024 09:30 to the schedule fixture's book.
class DialogsOnABook : public ScheduleFixture
{
protected:
    using ScheduleFixture::ScheduleFixture;

    // A rent that asks first, three months due on 15 May.
    std::vector<Occurrence> threeDue()
    {
        // The rule starts on 1 March and has confirm set, so checkDue on 15 May books nothing and
        // returns the March, April and May occurrences for confirmation. The test below shows them
        // as three rows, the first dated 2024-03-01, each with amount 3000.
        Rule rule = rent(QDate(2024, 3, 1));
        rule.confirm = true;
        addRule(db(), rule);
        return checkDue(db(), QDate(2024, 5, 15)).toConfirm;
    }

    // Records every text shown and answers questions as scripted. Tests assert it is empty
    // wherever nothing should have been reported.
    ScriptedMessageService messages;
    // Later tests move this clock with set() to simulate midnight passing or the clock going back.
    store::FixedClock clock {QDateTime(QDate(2024, 5, 15), QTime(9, 30))};
};

// TEST_Ps book on the file and on a server book; TEST_Fs, about a dialog alone, on the
// file.
using ScheduleDialogs = testsupport::OnBothEngines<DialogsOnABook>;

TEST_P(ScheduleDialogs, ConfirmBooksTheTickedWithTheirEditedAmounts)
{
    // The dialog gets the three pending occurrences, all ticked by default, as row 0 shows.
    ConfirmDialog dialog(db(), threeDue(), messages);
    dialog.show();
    auto *table = child<QTableWidget>(dialog, "dueTable");
    ASSERT_EQ(table->rowCount(), 3);
    EXPECT_EQ(table->item(0, 0)->text(), QStringLiteral("2024-03-01"));
    EXPECT_EQ(table->item(0, 0)->checkState(), Qt::Checked);
    EXPECT_EQ(table->item(2, 2)->text(), QStringLiteral("3000"));

    // Row 0 (March) gets an edited amount and row 1 (April) is unticked, so booking writes only
    // March and May.
    table->item(0, 2)->setText(QStringLiteral("3150.5"));
    table->item(1, 0)->setCheckState(Qt::Unchecked);
    click(dialog, "bookButton");
    EXPECT_EQ(dialog.booked(), 2);
    EXPECT_EQ(entryDates(), (QList<QDate> {{2024, 3, 1}, {2024, 5, 1}}));
    // Multiplying by 10 keeps the comparison integral: 3150.5 × 10 = 31505 shows the edited amount
    // was stored, not the rule's 3000.
    EXPECT_EQ(
        scalar(QStringLiteral("select s_jine * 10 from s_shouru where s_date = '2024-03-01'")),
        31505);
    // The unticked one stays, ticked again, and the dialog with it.
    ASSERT_EQ(table->rowCount(), 1);
    // After booking, the table is rebuilt from what is left, the April row, and the dialog stays
    // open for it.
    EXPECT_EQ(table->item(0, 0)->text(), QStringLiteral("2024-04-01"));
    EXPECT_TRUE(dialog.isVisible());

    // Skipping the April row closes the dialog as Accepted and writes no entry, yet checkDue
    // afterwards returns nothing. The skip is therefore remembered as done.
    click(dialog, "skipButton");
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
    EXPECT_EQ(entries(), 2);
    EXPECT_TRUE(checkDue(db(), QDate(2024, 5, 15)).toConfirm.empty());
    EXPECT_TRUE(messages.isEmpty());
}

TEST_P(ScheduleDialogs, ConfirmRefusesBadAmountsAndEmptyTicksWithoutWriting)
{
    ConfirmDialog dialog(db(), threeDue(), messages);
    auto *table = child<QTableWidget>(dialog, "dueTable");
    const struct
    {
        const char *amount;
        const char *message;
    } cases[] = {{"abc", "2024-04-01 的金额不对：不能为零，也不能超过一万亿元"},
                 {"0", "2024-04-01 的金额不对：不能为零，也不能超过一万亿元"},
                 {"2000000000000", "2024-04-01 的金额不对：不能为零，也不能超过一万亿元"}};
    // Each bad amount is refused with the same message naming the row's date: text that is not a
    // number, zero, and 2 000 000 000 000, which is past the limit the message states. Row 1 is
    // April, and no entry is written.
    for (const auto &c : cases) {
        // Cleared on each pass so every case's messages are compared on their own.
        messages.clear();
        table->item(1, 2)->setText(QString::fromLatin1(c.amount));
        click(dialog, "bookButton");
        EXPECT_EQ(messages.texts(), QStringList {QString::fromUtf8(c.message)}) << c.amount;
        EXPECT_EQ(entries(), 0);
    }
    messages.clear();
    // With every row unticked, book and skip each refuse with their own message. records() staying
    // zero shows that skip, too, wrote nothing.
    for (int row = 0; row < 3; ++row)
        table->item(row, 0)->setCheckState(Qt::Unchecked);
    click(dialog, "bookButton");
    click(dialog, "skipButton");
    EXPECT_EQ(messages.texts(),
              (QStringList {QStringLiteral("请勾选要记账的项目！"),
                            QStringLiteral("请勾选要跳过的项目！")}));
    EXPECT_EQ(records(), 0);
}

TEST_P(ScheduleDialogs, LaterWritesNothingAndTheSameListComesBack)
{
    {
        ConfirmDialog dialog(db(), threeDue(), messages);
        dialog.show();
        // Later closes the dialog without writing. The block destroys the dialog before the store
        // is checked.
        click(dialog, "laterButton");
        EXPECT_FALSE(dialog.isVisible());
    }
    EXPECT_EQ(records(), 0);
    // The same three occurrences are still due, so later only postpones the question.
    EXPECT_EQ(checkDue(db(), QDate(2024, 5, 15)).toConfirm.size(), size_t(3));
}

TEST_P(ScheduleDialogs, WatcherChecksAtStartAndWhenTheDayChanges)
{
    // The rent starts on 15 May on day 15 and asks first, so its one occurrence today goes to the
    // dialog. The daily rule from 14 May books 14 and 15 May directly.
    Rule asks = rent(QDate(2024, 5, 15), 15);
    asks.confirm = true;
    addRule(db(), asks);
    Rule daily = rent(QDate(2024, 5, 14));
    daily.unit = Unit::Day;
    addRule(db(), daily);

    QStringList status;
    int dialogs = 0;
    // The watcher gets a function that returns the connection, not the connection itself. Status
    // texts are collected through the last callback.
    DueWatcher watcher([this]() -> store::Connection & { return db(); }, messages, clock, nullptr,
                       [&](const QString &text) { status << text; });
    // Replaces the modal run of the confirmation dialog. Clicking book here confirms the rent
    // inside the watcher's own check.
    watcher.setDialogRunner([&](ConfirmDialog &dialog) {
        ++dialogs;
        EXPECT_EQ(dialog.rowCount(), 1);
        click(dialog, "bookButton");
    });
    // The first check runs before start returns, as the counts right after it show.
    watcher.start(3600000);
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(entries(), 3); // two days of the daily rule and the confirmed rent
    // One status line reports the total from both rules, 2 + 1 = 3.
    EXPECT_EQ(status, QStringList {QStringLiteral("已记入 3 笔到期的周期账目")});

    // The same day: nothing. Past midnight: the next day's entry.
    watcher.checkIfDayChanged();
    EXPECT_EQ(entries(), 3);
    // Moving 30 seconds past midnight makes the next check book the daily rule's 16 May.
    clock.set(QDateTime(QDate(2024, 5, 16), QTime(0, 0, 30)));
    watcher.checkIfDayChanged();
    EXPECT_EQ(entries(), 4);
    // Past the next midnight while a modal dialog is open (its work may hold the
    // connection): the check waits until the dialog has closed.
    clock.set(QDateTime(QDate(2024, 5, 17), QTime(0, 0, 30)));
    {
        // A modal dialog is open and confirmed as the active modal widget, so the check made while
        // it shows must be deferred and book nothing.
        QDialog busy;
        busy.setModal(true);
        busy.show();
        QCoreApplication::processEvents();
        ASSERT_EQ(QApplication::activeModalWidget(), &busy);
        watcher.checkIfDayChanged();
        EXPECT_EQ(entries(), 4);
    }
    // The busy dialog was destroyed at the end of the block. Processing events lets its closing
    // settle before the check is tried again, which then books 17 May.
    QCoreApplication::processEvents();
    watcher.checkIfDayChanged();
    EXPECT_EQ(entries(), 5);
    // The clock set back a day (or another time zone): nothing is booked again.
    clock.set(QDateTime(QDate(2024, 5, 16), QTime(23, 59)));
    // With the clock moved back to the 16th, the day already checked is not booked again.
    watcher.checkIfDayChanged();
    EXPECT_EQ(entries(), 5);
    // Only the start-up check needed confirmation, because the rent's next occurrence is in June.
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_P(ScheduleDialogs, RulesListShowsNextDatesAndPausesChangesAndDeletes)
{
    // Day 8, remind only, 3 days ahead: the list shows the next date as 2024-05-08 and marks the
    // rule as remind-only.
    Rule card = rent(QDate(2024, 5, 1), 8);
    card.remindOnly = true;
    card.daysAhead = 3;
    addRule(db(), card);
    // A month-end rule starting in June, so its next date shown is 2024-06-30.
    addRule(db(), rent(QDate(2024, 6, 1), MonthEnd));
    Rule income = rent(QDate(2024, 6, 1));
    income.entryClass = store::EntryClass::Income;
    income.categoryId = category(QStringLiteral("工资"));
    addRule(db(), income);

    // The list is opened for expenditure, so the income rule is filtered out, leaving two rows.
    RulesDialog dialog(db(), store::EntryClass::Expenditure, messages, clock);
    auto *table = child<QTableWidget>(dialog, "rulesTable");
    ASSERT_EQ(table->rowCount(), 2); // the income rule is on the income page's list
    EXPECT_EQ(table->item(0, 3)->text(), QStringLiteral("每月 8 日，提前 3 天"));
    EXPECT_EQ(table->item(0, 4)->text(), QStringLiteral("2024-05-08"));
    EXPECT_EQ(table->item(0, 5)->text(), QStringLiteral("进行中（只提醒）"));
    EXPECT_EQ(table->item(1, 3)->text(), QStringLiteral("每月月末"));
    EXPECT_EQ(table->item(1, 4)->text(), QStringLiteral("2024-06-30"));

    // Row 1 is the month-end rule. Pause flips its status and relabels the same button for
    // resuming.
    dialog.selectRow(1);
    click(dialog, "pauseButton");
    EXPECT_EQ(table->item(1, 5)->text(), QStringLiteral("已暂停"));
    EXPECT_EQ(child<QPushButton>(dialog, "pauseButton")->text(), QStringLiteral("恢复"));
    // Runs while row 1 is paused. The count asserts that no row with f_class 'Z' was written by
    // it.
    checkDue(db(), QDate(2024, 7, 31)); // books the income rule only
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from s_shouru where f_class = 'Z'")), 0);
    click(dialog, "pauseButton");
    EXPECT_EQ(table->item(1, 5)->text(), QStringLiteral("进行中"));

    // Injected instead of the rule dialog. It turns the rule weekly on day 5, shown as Friday;
    // from the 1 June start, the next date is Friday 2024-06-07.
    dialog.setChangeAsker([](const RuleRow &row, QWidget *) -> std::optional<Rule> {
        Rule changed = row.rule;
        changed.unit = Unit::Week;
        changed.day = 5;
        return changed;
    });
    click(dialog, "changeButton");
    EXPECT_EQ(table->item(1, 3)->text(), QStringLiteral("每周五"));
    EXPECT_EQ(table->item(1, 4)->text(), QStringLiteral("2024-06-07"));

    // The scripted answer declines the delete question, so the row stays. The next answer accepts
    // it.
    messages.answer(false);
    click(dialog, "deleteButton");
    EXPECT_EQ(table->rowCount(), 2);
    messages.answer(true);
    click(dialog, "deleteButton");
    EXPECT_EQ(table->rowCount(), 1);
    // Three rules minus the deleted one leaves two in the store, not just in the table.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from s_schedule")), 2);
}

TEST_F(ScheduleDialogs, RuleDialogMakesTheRuleItShows)
{
    // A monthly rule from 31 January on day 31.
    Rule start = rent(QDate(2024, 1, 31), 31);
    RuleDialog dialog(start, QStringLiteral("支出 房租 3000"), messages);
    auto *unit = child<QComboBox>(dialog, "unitBox");
    EXPECT_EQ(unit->currentText(), QStringLiteral("每月"));
    auto *monthDay = child<QComboBox>(dialog, "monthDayBox");
    // Picks month end, a count of 6, confirmation and a new amount before OK.
    monthDay->setCurrentIndex(monthDay->findText(QStringLiteral("月末")));
    child<QRadioButton>(dialog, "timesButton")->setChecked(true);
    child<QSpinBox>(dialog, "countBox")->setValue(6);
    child<QCheckBox>(dialog, "confirmBox")->setChecked(true);
    child<QLineEdit>(dialog, "amountEdit")->setText(QStringLiteral("3200"));
    click(dialog, "okButton");
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
    Rule made = dialog.rule();
    EXPECT_EQ(made.day, MonthEnd);
    EXPECT_EQ(made.count, 6);
    EXPECT_TRUE(made.confirm);
    // Money is compared in units: 3200 times the scale.
    EXPECT_EQ(made.amount, store::Money::fromUnits(3200 * store::Money::Scale));
    // Occurrence index 1 from a 31 January start at month end is 29 February, since 2024 is a leap
    // year.
    EXPECT_EQ(occurrence(made, 1), QDate(2024, 2, 29));

    // A year rule on 02-29 and a reminder.
    unit->setCurrentIndex(unit->findText(QStringLiteral("每年")));
    // Switches to yearly on 02-29 with a 3-day reminder. The frequency text still carries the
    // count of 6 set earlier.
    child<QSpinBox>(dialog, "yearMonthBox")->setValue(2);
    child<QSpinBox>(dialog, "yearDayBox")->setValue(29);
    child<QCheckBox>(dialog, "remindBox")->setChecked(true);
    child<QSpinBox>(dialog, "aheadBox")->setValue(3);
    made = dialog.rule();
    EXPECT_EQ(frequencyText(made), QStringLiteral("每年 02-29，共 6 次，提前 3 天"));
    EXPECT_TRUE(made.remindOnly);
    EXPECT_FALSE(made.confirm); // a reminder books nothing to confirm
}

TEST_F(ScheduleDialogs, RuleDialogRefusesWhatCannotRepeat)
{
    const struct
    {
        std::function<void(RuleDialog &)> set;
        QString message;
    } cases[] = {
        {[](RuleDialog &d) { child<QLineEdit>(d, "amountEdit")->setText(QStringLiteral("0")); },
         QStringLiteral("对不起，金额不能为零，也不能超过一万亿元")},
        {[](RuleDialog &d) {
             child<QRadioButton>(d, "untilButton")->setChecked(true);
             child<QDateEdit>(d, "endDate")->setDate(QDate(2023, 1, 1));
         },
         QStringLiteral("结束日期不能早于开始日期！")},
        {[](RuleDialog &d) {
             child<QRadioButton>(d, "untilButton")->setChecked(true);
             child<QDateEdit>(d, "endDate")->setDate(QDate(2024, 1, 20));
         },
         QStringLiteral("开始日期与结束日期之间没有一次要记的账！")},
        {[](RuleDialog &d) {
             auto *unit = child<QComboBox>(d, "unitBox");
             unit->setCurrentIndex(unit->findText(QStringLiteral("每年")));
             child<QSpinBox>(d, "yearMonthBox")->setValue(4);
             child<QSpinBox>(d, "yearDayBox")->setValue(31);
         },
         QStringLiteral("4 月没有 31 日，请重新选择日子！")},
    };
    for (const auto &c : cases) {
        messages.clear();
        // Each case gets a fresh dialog from a rule starting 10 January on day 25. An end date of
        // 20 January therefore leaves no occurrence, and 2023 falls before the start.
        RuleDialog dialog(rent(QDate(2024, 1, 10), 25), QString(), messages);
        c.set(dialog);
        click(dialog, "okButton");
        EXPECT_EQ(messages.texts(), QStringList {c.message});
        // A refused dialog keeps its result short of Accepted, so it stays open.
        EXPECT_NE(dialog.result(), int(QDialog::Accepted)) << c.message.toStdString();
    }
}

// Runs every TEST_P twice, once per engine, named by engineTestName.
INSTANTIATE_TEST_SUITE_P(Engines, ScheduleDialogs, testsupport::bothEngines(),
                         testsupport::engineTestName);
