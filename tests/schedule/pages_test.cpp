// The schedule on the pages: the entry page's buttons, the reminder strip on the
// desktop, the frame's services with their dialogs, a loan's repayment plan.
#include "hosted_page.h"
#include "ledger/entry_page.h"
#include "ledger/expenditure_page.h"
#include "ledger/income_page.h"
#include "reports/desktop_page.h"
#include "schedule/loan_plan_dialog.h"
#include "schedule/reminder_strip.h"
#include "schedule/rule_dialog.h"
#include "schedule/schedule_book.h"
#include "schedule/schedule_services.h"
#include "widgets/lookup_combo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>
#include <QToolButton>

using namespace schedule;

namespace {

// The frame as far as the schedule asks it: what the pages hand it is kept; the
// reminder strip is the real one.
class FakeShell final : public widgets::ShellServices
{
public:
    // Records each draft the page hands over and answers with makeAnswer. The entry-page test
    // leaves it true, so the page treats the rule as made and clears its editor.
    bool makeRepeatingEntry(const widgets::EntryDraft &draft, QWidget *) override
    {
        made.push_back(draft);
        return makeAnswer;
    }
    void openRepeatingEntries(store::EntryClass entryClass, QWidget *) override
    {
        listed.push_back(entryClass);
    }
    // With no context, as on the entry-page fixture, no strip is made and nullptr goes back. The
    // desktop fixture fills context in SetUp, so the real strip is built on the same book,
    // messages, clock and this fake.
    QWidget *createReminderStrip(QWidget *parent) override
    {
        return context ? schedule::createReminderStrip(*context, parent) : nullptr;
    }
    // Keeps the draft and its callback instead of showing an editor. A test calls saved() itself
    // to stand for the user saving the entry, which is what marks a reminder occurrence done.
    void openEntryDraft(const widgets::EntryDraft &draft, std::function<void()> whenSaved) override
    {
        opened.push_back(draft);
        saved = std::move(whenSaved);
    }
    void showStatus(const QString &text) override { status << text; }

    // Filled only by fixtures that need createReminderStrip to build a real strip.
    std::optional<widgets::PageContext> context;
    bool makeAnswer = true;
    std::vector<widgets::EntryDraft> made;
    std::vector<store::EntryClass> listed;
    std::vector<widgets::EntryDraft> opened;
    std::function<void()> saved;
    QStringList status;
};

// Reads the first column of the first row as a number, or -1 when the query gives no row.
qint64 scalar(store::Connection &db, const QString &sql)
{
    store::PreparedStatement s(db, sql, {});
    return s.step() ? s.value(0).toLongLong() : -1;
}

// Returns 0 for an unknown category name instead of failing, so a wrong name shows up as a
// mismatched id.
qint64 categoryId(store::Connection &db, const QString &name)
{
    store::PreparedStatement s(db, QStringLiteral("select id from s_fenlei where f_name = :n"),
                               {{QStringLiteral("n"), name}});
    return s.step() ? s.value(0).toLongLong() : 0;
}

} // namespace

class EntryPageOnABook : public testsupport::HostedPage<ledger::EntryPage>
{
protected:
    using HostedPage::HostedPage;
    // Installs the fake as the page's shell before any page is opened, so the repeat buttons reach
    // it.
    void SetUp() override { shell = &fake; }
    // Enters category, amount and note as typed text into Edit3, Edit1 and Edit2.
    void fill(const QString &category, const QString &amount, const QString &note)
    {
        control<QLineEdit>("Edit3")->setText(category);
        control<QLineEdit>("Edit1")->setText(amount);
        control<QLineEdit>("Edit2")->setText(note);
    }
    FakeShell fake;
};

// TEST_Ps run on the file and on a server book; TEST_Fs, about the widgets alone, on
// the file.
using EntryPageSchedule = testsupport::OnBothEngines<EntryPageOnABook>;

TEST_P(EntryPageSchedule, MakeRepeatingHandsTheEditedEntryToTheFrame)
{
    open<ledger::ExpenditurePage>();
    fill(QStringLiteral("房租"), QStringLiteral("3000"), QStringLiteral("五月房租"));
    control<QDateEdit>("DateTimePicker2")->setDate(QDate(2024, 5, 8));
    click("repeatButton");
    ASSERT_EQ(fake.made.size(), size_t(1));
    const widgets::EntryDraft &d = fake.made.front();
    EXPECT_EQ(d.entryClass, store::EntryClass::Expenditure);
    EXPECT_EQ(d.categoryId, categoryId(database.db(), QStringLiteral("房租")));
    // 3000 whole units times Money::Scale. The filled-in test below shows fromUnits(885000) as
    // 88.5, so one unit is a ten-thousandth.
    EXPECT_EQ(d.amount, store::Money::fromUnits(3000 * store::Money::Scale));
    EXPECT_EQ(d.note, QStringLiteral("五月房租"));
    EXPECT_EQ(d.date, QDate(2024, 5, 8));
    // Member and account were never typed, so these come from the page's own defaults. entryId
    // stays empty because the entry was not saved before the rule was made.
    EXPECT_TRUE(d.memberId.isValid());
    EXPECT_TRUE(d.accountId.isValid());
    EXPECT_FALSE(d.entryId.has_value());
    // A rule was made: the editor starts afresh.
    EXPECT_TRUE(control<QLineEdit>("Edit1")->text().isEmpty());
    EXPECT_TRUE(messages.isEmpty());

    // The list button passes only the page's entry class, here Expenditure.
    click("repeatListButton");
    EXPECT_EQ(fake.listed, std::vector<store::EntryClass> {store::EntryClass::Expenditure});
}

// The two buttons share the toolbar with others: none covers another.
TEST_F(EntryPageSchedule, TheButtonsCoverNoOtherControl)
{
    open<ledger::IncomePage>();
    auto *band = control<QWidget>("Panel1");
    const QList<QWidget *> all = band->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (const char *name : {"repeatButton", "repeatListButton"}) {
        auto *mine = control<QPushButton>(name);
        EXPECT_TRUE(mine->isVisible());
        // The 12-pixel allowance over the text's width leaves room for the button's margins.
        EXPECT_GE(mine->width(), mine->fontMetrics().horizontalAdvance(mine->text()) + 12)
            << name; // the text fits
        // Only visible direct children of Panel1 are compared; hidden ones may overlap.
        for (QWidget *other : all) {
            if (other == mine || !other->isVisible())
                continue;
            EXPECT_FALSE(mine->geometry().intersects(other->geometry()))
                << name << " covers " << other->objectName().toStdString();
        }
    }
}

TEST_P(EntryPageSchedule, MakeRepeatingChecksAsSaveDoes)
{
    open<ledger::IncomePage>();
    // Each case leaves one thing wrong, an empty amount or a category name with no row. The
    // message must be the one saving would give for the same input.
    const struct
    {
        QString category, amount, message;
    } cases[] = {
        {QStringLiteral("工资"), QString(), QStringLiteral("对不起，金额不能为零")},
        {QStringLiteral("没有这个分类"), QStringLiteral("100"),
         QStringLiteral("对不起，请重新输入项目")},
    };
    for (const auto &c : cases) {
        messages.clear();
        fill(c.category, c.amount, QString());
        click("repeatButton");
        EXPECT_EQ(messages.texts(), QStringList {c.message}) << c.message.toStdString();
    }
    // Neither refused case reached the frame, yet the list button still works and names Income on
    // this page.
    EXPECT_TRUE(fake.made.empty());
    click("repeatListButton");
    EXPECT_EQ(fake.listed, std::vector<store::EntryClass> {store::EntryClass::Income});
}

TEST_P(EntryPageSchedule, AFilledInEntryRunsItsActionWhenSavedOnly)
{
    open<ledger::ExpenditurePage>();
    auto &entryPage = *page;
    int saved = 0;
    widgets::EntryDraft draft;
    draft.entryClass = store::EntryClass::Expenditure;
    draft.categoryId = categoryId(database.db(), QStringLiteral("手机话费"));
    draft.categoryName = QStringLiteral("手机话费");
    // 885000 units, which Edit1 shows as 88.5.
    draft.amount = store::Money::fromUnits(885000);
    draft.note = QStringLiteral("话费");
    draft.date = QDate(2024, 5, 20);
    draft.accountId = 2;
    // The callback must not run on filling, only after a successful save through Button3.
    entryPage.fillDraft(draft, [&] { ++saved; });
    EXPECT_EQ(control<QLineEdit>("Edit3")->text(), QStringLiteral("手机话费"));
    EXPECT_EQ(control<QLineEdit>("Edit1")->text(), QStringLiteral("88.5"));
    EXPECT_EQ(control<QDateEdit>("DateTimePicker2")->date(), QDate(2024, 5, 20));
    EXPECT_EQ(control<widgets::LookupComboBox>("DBLookupComboboxEh2")->keyValue().toInt(), 2);
    click("Button3");
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(scalar(database.db(),
                     QStringLiteral("select count(*) from s_shouru where s_jine = "
                                    "88.5 and s_date = '2024-05-20'")),
              1);
    // 增加 drops what a filled-in entry was to do.
    entryPage.fillDraft(draft, [&] { ++saved; });
    click("Button1");
    fill(QStringLiteral("手机话费"), QStringLiteral("10"), QString());
    // This save stores a plain entry; saved stays at 1 because the callback was dropped.
    click("Button3");
    EXPECT_EQ(saved, 1);
}

class DesktopOnABook : public testsupport::HostedPage<reports::DesktopPage>
{
protected:
    using HostedPage::HostedPage;
    void SetUp() override
    {
        shell = &fake;
        // The context points at the same book, messages and clock the page uses, so the strip the
        // desktop asks for sees the rules added by addCardBill.
        fake.context.emplace(widgets::PageContext {database.db(), messages, clock, fake});
    }
    // Adds a reminder-only monthly rule for 3000 (30000000 units) on the given day, starting 05-01
    // and due three days before each date. remindOnly means nothing is booked on its own, which
    // the empty s_shouru check later confirms.
    void addCardBill(int day, const QString &note)
    {
        Rule card;
        card.entryClass = store::EntryClass::Expenditure;
        card.categoryId = categoryId(database.db(), QStringLiteral("银行手续费"));
        card.memberId = 1;
        card.accountId = 2;
        card.amount = store::Money::fromUnits(30000000);
        card.note = note;
        card.unit = Unit::Month;
        card.day = day;
        card.start = QDate(2024, 5, 1);
        card.remindOnly = true;
        card.daysAhead = 3;
        addRule(database.db(), card);
    }
    FakeShell fake;
};

using DesktopReminders = testsupport::OnBothEngines<DesktopOnABook>;

TEST_P(DesktopReminders, NoStripWithoutDueReminders)
{
    // Today is 05-15, as the seven days overdue in the next test show. Day 25 falls due only from
    // 05-22, so nothing is due and no strip exists at all.
    addCardBill(25, QStringLiteral("信用卡还款"));
    open();
    EXPECT_EQ(page->findChild<ReminderStrip *>(), nullptr);
}

TEST_P(DesktopReminders, DueAndOverdueRemindersStandAboveTheFiguresAndOpenTheEntry)
{
    addCardBill(8, QStringLiteral("信用卡还款")); // overdue since 05-08
    addCardBill(17, QStringLiteral("房贷"));      // due in two days
    addCardBill(16, QStringLiteral("宽带"));      // due tomorrow
    open();
    auto *strip = page->findChild<ReminderStrip *>();
    ASSERT_NE(strip, nullptr);
    EXPECT_TRUE(strip->isVisible());
    // The strip's bottom edge lies above La1's top, so it never covers the figures.
    EXPECT_LT(strip->geometry().bottom(), control<QWidget>("La1")->geometry().top());
    // Only the earliest item gets its own button: 05-08 against today 05-15 gives the seven days
    // overdue.
    auto *first = control<QPushButton>("reminder1");
    EXPECT_EQ(first->text(), QStringLiteral("信用卡还款 3000 05-08 已过期 7 天"));
    auto *more = control<QToolButton>("moreButton");
    // The other two fold into the menu, counted in the label and listed by date, 05-16 before
    // 05-17.
    EXPECT_EQ(more->text(), QStringLiteral("更多(2)"));
    const QList<QAction *> others = more->menu()->actions();
    ASSERT_EQ(others.size(), 2);
    EXPECT_EQ(others[0]->text(), QStringLiteral("宽带 3000 05-16 还有 1 天"));
    EXPECT_EQ(others[1]->text(), QStringLiteral("房贷 3000 05-17 还有 2 天"));
    // Everything of the strip is inside it and readable.
    for (QWidget *w : strip->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        EXPECT_TRUE(strip->rect().contains(w->geometry())) << w->objectName().toStdString();
        if (auto *b = qobject_cast<QPushButton *>(w)) {
            EXPECT_GE(b->width(), b->fontMetrics().horizontalAdvance(b->text()));
        }
    }

    // Clicking only hands the frame a draft dated on the occurrence, 05-08, with the rule's amount
    // and note. The rule counts as done only once the save callback runs.
    first->click();
    ASSERT_EQ(fake.opened.size(), size_t(1));
    EXPECT_EQ(fake.opened[0].note, QStringLiteral("信用卡还款"));
    EXPECT_EQ(fake.opened[0].date, QDate(2024, 5, 8));
    EXPECT_EQ(fake.opened[0].amount, store::Money::fromUnits(30000000));
    EXPECT_EQ(dueReminders(database.db(), clock.today()).size(), size_t(3)); // not yet saved
    // Stands for the user saving the entry; the occurrence is recorded, leaving two due.
    fake.saved();
    EXPECT_EQ(dueReminders(database.db(), clock.today()).size(), size_t(2));

    // The strip still lists the one just dealt with; letting go of it again does nothing.
    control<QToolButton>("dismiss1")->click();
    EXPECT_EQ(dueReminders(database.db(), clock.today()).size(), size_t(2));
    control<QToolButton>("dismiss1")->click(); // 宽带, after the reload

    EXPECT_EQ(dueReminders(database.db(), clock.today()).size(), size_t(1));
    // The strip and the book agree on the one left, the 05-17 item. Neither the save callback nor
    // the dismissals added a row to s_shouru.
    EXPECT_EQ(strip->reminders().size(), size_t(1));
    EXPECT_EQ(scalar(database.db(), QStringLiteral("select count(*) from s_shouru")), 0);
    EXPECT_TRUE(messages.isEmpty());
}

class ServicesOnABook : public ::testing::Test
{
protected:
    explicit ServicesOnABook(testsupport::Engine engine = testsupport::Engine::File)
        : database(engine)
    {
        // Placed in the body because members are built in declaration order, and context, declared
        // after fake, exists only once all of them are made. fake then keeps its own PageContext
        // built from it for createReminderStrip.
        fake.context.emplace(context);
    }
    store::Connection &db() { return database.db(); }

    testsupport::TempDatabase database;
    widgets::ScriptedMessageService messages;
    // Today is 2024-05-15 for every service call made through context.
    store::FixedClock clock {QDateTime(QDate(2024, 5, 15), QTime(9, 30))};
    FakeShell fake;
    widgets::PageContext context {database.db(), messages, clock, fake};
};

using ScheduleServices = testsupport::OnBothEngines<ServicesOnABook>;

TEST_P(ScheduleServices, MakingARuleBooksWhatIsDueOnceAndCountsTheSavedEntry)
{
    widgets::EntryDraft draft;
    draft.entryClass = store::EntryClass::Income;
    draft.categoryId = categoryId(db(), QStringLiteral("工资"));
    draft.categoryName = QStringLiteral("工资");
    draft.memberId = 1;
    draft.accountId = 2;
    draft.amount = store::Money::fromUnits(80000000);
    draft.date = QDate(2024, 3, 10);
    // Already saved on 03-10 as an entry of its own.
    db().exec(QStringLiteral("insert into s_shouru (f_fenleiid, s_jine, s_userid, s_zhanghuid, "
                             "s_date, f_class) values (:c, 8000, 1, 2, '2024-03-10', 'S')"),
              {{QStringLiteral("c"), *draft.categoryId}});
    // With entryId set, the draft counts as an entry already saved, so its own date is not booked
    // a second time.
    draft.entryId = db().lastInsertId();

    // A dialog runner returning false stands for the user cancelling: no rule is stored and the
    // call returns false.
    EXPECT_FALSE(makeRepeatingEntry(context, draft, nullptr, [](QDialog &) { return false; }));
    EXPECT_EQ(scalar(db(), QStringLiteral("select count(*) from s_schedule")), 0);

    // The proposed month day comes from the draft's date, 03-10.
    EXPECT_TRUE(makeRepeatingEntry(context, draft, nullptr, [](QDialog &dialog) {
        EXPECT_EQ(dialog.findChild<QComboBox *>(QStringLiteral("monthDayBox"))->currentText(),
                  QStringLiteral("10 日"));
        return true;
    }));
    // 04-10 and 05-10 booked; 03-10 is the entry saved before.
    EXPECT_EQ(scalar(db(), QStringLiteral("select count(*) from s_shouru")), 3);
    EXPECT_EQ(fake.status,
              QStringList {QStringLiteral("已设为周期账目：每月 10 日，已记入到期的 2 笔")});
    // Everything due up to today was booked when the rule was made, so a later check finds nothing
    // new.
    EXPECT_EQ(checkDue(db(), clock.today()).booked, 0);
}

TEST_P(ScheduleServices, ALoanPlanBecomesAMonthlyRuleOfTheLoan)
{
    widgets::LoanPlan plan;
    plan.loanId = 7;
    plan.loanClass = store::LoanClass::Borrowed;
    plan.person = QStringLiteral("张三");
    plan.amount = store::Money::fromUnits(120000000); // 12 000
    plan.accountId = 2;
    plan.date = QDate(2024, 4, 20);
    // For a borrowed 12000 the dialog proposes 1000 a month under a repayment category. The test
    // unticks confirmBox and limits the plan to 3 repayments.
    EXPECT_TRUE(planLoanRepayments(context, plan, nullptr, [](QDialog &dialog) {
        EXPECT_EQ(dialog.findChild<QLineEdit *>(QStringLiteral("amountEdit"))->text(),
                  QStringLiteral("1000"));
        EXPECT_EQ(dialog.findChild<QComboBox *>(QStringLiteral("categoryBox"))->currentText(),
                  QStringLiteral("房贷还款"));
        dialog.findChild<QCheckBox *>(QStringLiteral("confirmBox"))->setChecked(false);
        dialog.findChild<QSpinBox *>(QStringLiteral("countBox"))->setValue(3);
        return true;
    }));
    const auto rules = rulesOfLoan(db(), 7);
    ASSERT_EQ(rules.size(), size_t(1));
    const Rule &r = rules[0].rule;
    EXPECT_EQ(r.entryClass, store::EntryClass::Expenditure);
    EXPECT_EQ(r.note, QStringLiteral("还款：张三"));
    // The first repayment comes a month after the loan's date, 04-20. 05-20 is still ahead of
    // today, so nothing is booked when the rule is made.
    EXPECT_EQ(nextDate(r), QDate(2024, 5, 20));
    // By the year's end only the 3 allowed repayments are booked, 05-20, 06-20 and 07-20: 3 × 1000
    // = 3000 in all.
    EXPECT_EQ(checkDue(db(), QDate(2024, 12, 31)).booked, 3);
    EXPECT_EQ(scalar(db(), QStringLiteral("select sum(s_jine) from s_shouru")), 3000);
}

// Each suite runs once per engine, and engineTestName gives each run its name.
INSTANTIATE_TEST_SUITE_P(Engines, EntryPageSchedule, testsupport::bothEngines(),
                         testsupport::engineTestName);
INSTANTIATE_TEST_SUITE_P(Engines, DesktopReminders, testsupport::bothEngines(),
                         testsupport::engineTestName);
INSTANTIATE_TEST_SUITE_P(Engines, ScheduleServices, testsupport::bothEngines(),
                         testsupport::engineTestName);
