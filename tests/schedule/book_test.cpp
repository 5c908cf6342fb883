#include "refused_writes.h"
#include "schedule/schedule_book.h"
#include "schedule_fixture.h"
#include "store/transaction.h"

#include <QCoreApplication>
#include <QProcess>
#include <chrono>
#include <functional>
#include <optional>
#include <thread>

using namespace schedule;

namespace {

const QDate May15(2024, 5, 15);

} // namespace

// Two programs on one server book at once (the file has one program at a time: its
// lock keeps a second one out).
class BookingAtOnce : public ScheduleFixture
{
protected:
    BookingAtOnce() : ScheduleFixture(testsupport::Engine::Server) { }
};

// Every case books on the book: each runs on the file and on a server book.
class Booking : public ScheduleFixture, public ::testing::WithParamInterface<testsupport::Engine>
{
protected:
    Booking() : ScheduleFixture(GetParam()) { }
};

TEST_P(Booking, BooksEveryDueOccurrenceOnceAcrossStarts)
{
    addRule(db(), rent(QDate(2024, 3, 1)));
    const DueCheck first = checkDue(db(), May15);
    EXPECT_EQ(first.booked, 3);
    EXPECT_EQ(entryDates(), (QList<QDate> {{2024, 3, 1}, {2024, 4, 1}, {2024, 5, 1}}));
    EXPECT_EQ(scalar(QStringLiteral("select sum(s_jine) from s_shouru")), 9000);

    // The program started again on the same day, and with the book opened anew.
    EXPECT_EQ(checkDue(db(), May15).booked, 0);
    database.reopen();
    EXPECT_EQ(checkDue(db(), May15).booked, 0);
    EXPECT_EQ(entries(), 3);
    EXPECT_EQ(checkDue(db(), QDate(2024, 6, 1)).booked, 1);
    EXPECT_EQ(entries(), 4);
}

TEST_P(Booking, TheEntryCarriesTheRulesValues)
{
    addRule(db(), rent(QDate(2024, 5, 1)));
    checkDue(db(), May15);
    store::PreparedStatement s(db(),
                               QStringLiteral("select f_fenleiid, s_jine, s_userid, s_other, "
                                              "s_zhanghuid, f_class from s_shouru"),
                               {});
    ASSERT_TRUE(s.step());
    EXPECT_EQ(s.value(0).toLongLong(), category(QStringLiteral("房租")));
    EXPECT_EQ(s.value(1).toDouble(), 3000.0);
    EXPECT_EQ(s.value(2).toLongLong(), 1);
    EXPECT_EQ(s.value(3).toString(), QStringLiteral("房租"));
    EXPECT_EQ(s.value(4).toLongLong(), 1);
    EXPECT_EQ(s.value(5).toString(), QStringLiteral("Z"));
}

TEST_P(Booking, CatchUpAfter400DaysIsOneBoundedList)
{
    Rule daily = rent(QDate(2023, 4, 11));
    daily.unit = Unit::Day;
    daily.confirm = true;
    addRule(db(), daily);
    addRule(db(), rent(QDate(2023, 4, 11))); // books itself: 2023-05-01 .. 2024-05-01
    const DueCheck check = checkDue(db(), May15);
    EXPECT_EQ(check.booked, 13);
    ASSERT_EQ(check.toConfirm.size(), size_t(401));
    EXPECT_EQ(check.toConfirm.front().date, QDate(2023, 4, 11));
    EXPECT_EQ(check.toConfirm.back().date, May15);
    EXPECT_EQ(entries(), 13); // nothing of the confirmed rule is booked unasked

    // Ten years of a daily rule: the list stops at the limit, the rest comes next time.
    Rule old = daily;
    old.start = QDate(2014, 1, 1);
    addRule(db(), old);
    EXPECT_EQ(checkDue(db(), May15).toConfirm.size(), size_t(CatchUpLimit));
}

TEST_P(Booking, ConfirmedOccurrencesAreBookedSkippedOrLeft)
{
    Rule rule = rent(QDate(2024, 3, 1));
    rule.confirm = true;
    addRule(db(), rule);
    DueCheck check = checkDue(db(), May15);
    ASSERT_EQ(check.toConfirm.size(), size_t(3));
    EXPECT_TRUE(bookOccurrence(db(), check.toConfirm[1], store::Money::fromUnits(31000000)));
    EXPECT_FALSE(bookOccurrence(db(), check.toConfirm[1], store::Money::fromUnits(31000000)));
    EXPECT_TRUE(skipOccurrence(db(), check.toConfirm[2]));
    EXPECT_EQ(entryDates(), QList<QDate> {QDate(2024, 4, 1)});
    EXPECT_EQ(scalar(QStringLiteral("select s_jine from s_shouru")), 3100);

    // The one left for later is offered again, alone.
    check = checkDue(db(), May15);
    ASSERT_EQ(check.toConfirm.size(), size_t(1));
    EXPECT_EQ(check.toConfirm[0].date, QDate(2024, 3, 1));
    EXPECT_TRUE(skipOccurrence(db(), check.toConfirm[0]));
    EXPECT_TRUE(checkDue(db(), May15).toConfirm.empty());
    EXPECT_EQ(findRule(db(), check.toConfirm[0].row.rule.id)->rule.index, 3);
}

TEST_P(Booking, PausedRulesBookNothingAndResumeFromTheDay)
{
    Rule daily = rent(QDate(2024, 5, 1));
    daily.unit = Unit::Day;
    const qint64 id = addRule(db(), daily);
    checkDue(db(), QDate(2024, 5, 3));
    EXPECT_EQ(entries(), 3);
    setPaused(db(), id, true, QDate(2024, 5, 3));
    EXPECT_EQ(checkDue(db(), QDate(2024, 5, 10)).booked, 0);
    setPaused(db(), id, false, QDate(2024, 5, 10));
    EXPECT_EQ(checkDue(db(), QDate(2024, 5, 11)).booked, 2);
    EXPECT_EQ(entryDates().mid(3), (QList<QDate> {{2024, 5, 10}, {2024, 5, 11}}));
}

TEST_P(Booking, AChangedRuleNeverRebooksWhatWasSettled)
{
    const qint64 id = addRule(db(), rent(QDate(2024, 1, 1)));
    checkDue(db(), May15); // 01-01 .. 05-01
    Rule changed = findRule(db(), id)->rule;
    changed.start = QDate(2023, 1, 1);
    changed.day = 10;
    changeRule(db(), changed);
    EXPECT_EQ(nextDate(findRule(db(), id)->rule), QDate(2024, 5, 10));
    EXPECT_EQ(checkDue(db(), May15).booked, 1);
    EXPECT_EQ(entries(), 6);
}

TEST_P(Booking, ClockMovedBackOrAcrossTimeZonesBooksNothingTwice)
{
    addRule(db(), rent(QDate(2024, 5, 15), 15));
    // The day seen in one zone, then the day before in another, then the day again.
    for (const QDate &day : {May15, QDate(2024, 5, 14), May15, QDate(2024, 5, 14)})
        checkDue(db(), day);
    EXPECT_EQ(entries(), 1);
    // The clock set a month forward and back again.
    checkDue(db(), QDate(2024, 6, 15));
    checkDue(db(), May15);
    checkDue(db(), QDate(2024, 6, 15));
    EXPECT_EQ(entries(), 2);
}

TEST_P(Booking, ARuleOfADeletedCategoryWaitsAndSaysWhy)
{
    Rule rule = rent(QDate(2024, 5, 1));
    const qint64 id = addRule(db(), rule);
    db().exec(QStringLiteral("delete from s_fenlei where id = :id"),
              {{QStringLiteral("id"), rule.categoryId}});
    const DueCheck check = checkDue(db(), May15);
    EXPECT_EQ(check.booked, 0);
    EXPECT_EQ(check.failures,
              QStringList {QStringLiteral("房租 3000：分类已被删除，请修改这笔周期账目的分类")});
    Rule changed = findRule(db(), id)->rule;
    changed.categoryId = category(QStringLiteral("买菜"));
    changeRule(db(), changed);
    EXPECT_EQ(checkDue(db(), May15).booked, 1);
}

TEST_P(Booking, AFailedRecordTakesItsEntryWithIt)
{
    addRule(db(), rent(QDate(2024, 5, 1)));
    Rule other = rent(QDate(2024, 5, 1));
    other.categoryId = category(QStringLiteral("买菜"));
    addRule(db(), other);
    // The record of the first rule's occurrence is refused after its entry was written.
    testsupport::RefusedWrites refused(db(),
                                       {.name = QStringLiteral("refuse_record"),
                                        .table = QStringLiteral("s_schedule_done"),
                                        .message = QStringLiteral("disk gone"),
                                        .column = QStringLiteral("q_id"),
                                        .equals = 1});
    const DueCheck check = checkDue(db(), May15);
    EXPECT_EQ(check.booked, 1);
    ASSERT_EQ(check.failures.size(), 1);
    EXPECT_TRUE(check.failures[0].contains(QStringLiteral("房租")));
    EXPECT_EQ(entries(), 1); // the other rule's entry only
    EXPECT_EQ(scalar(QStringLiteral("select q_index from s_schedule where id = 1")), 0);

    refused.lift();
    EXPECT_EQ(checkDue(db(), May15).booked, 1);
    EXPECT_EQ(entries(), 2);
}

// A program killed while it books: the child books inside a transaction and is killed
// before the commit; the parent finds neither entry nor record, and books once. On a
// server book the child reaches this process's test server by the book's address.
TEST_P(Booking, AKillInTheMiddleLeavesNeither)
{
    addRule(db(), rent(QDate(2024, 3, 1)));
    const QString path = database.path();
    database.close();
    QProcess child;
    child.setProgram(QCoreApplication::applicationFilePath());
    child.setArguments({QStringLiteral("--gtest_filter=BookingChild.KilledBeforeCommit"),
                        QStringLiteral("--gtest_also_run_disabled_tests")});
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PELORA_SCHEDULE_CHILD_BOOK"), path);
    child.setProcessEnvironment(env);
    child.start();
    ASSERT_TRUE(child.waitForFinished(30000));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit) << child.readAllStandardOutput().data();

    database.reopen();
    EXPECT_EQ(entries(), 0);
    EXPECT_EQ(records(), 0);
    EXPECT_EQ(checkDue(db(), May15).booked, 3);
    EXPECT_EQ(entries(), 3);
}

TEST(BookingChild, KilledBeforeCommit)
{
    const QByteArray path = qgetenv("PELORA_SCHEDULE_CHILD_BOOK");
    if (path.isEmpty())
        GTEST_SKIP() << "run by AKillInTheMiddleLeavesNeither";
    const QString book = QString::fromUtf8(path);
    auto db = store::isServerUri(book)
        ? store::Connection::openServer({book, QString()})
        : store::Connection::open(book, QString::fromLatin1(testsupport::TempDatabase::Password));
    store::Transaction outer(*db);
    const DueCheck check = checkDue(*db, May15);
    if (check.booked == 3)
        std::abort(); // killed with the entries and their records written, not committed
}

// Two members' programs on one server book check the same day at once: the second
// waits for the first, then books nothing again and fails nowhere; an occurrence
// confirmed in both is booked once.
TEST_F(BookingAtOnce, TheSecondProgramBooksNothingAgain)
{
    addRule(db(), rent(QDate(2024, 3, 1)));
    Rule asks = rent(QDate(2024, 3, 1));
    asks.confirm = true;
    addRule(db(), asks);
    auto other = database.openAnother();
    DueCheck second;
    std::optional<bool> secondConfirmed;
    {
        store::Transaction first(db());
        const DueCheck check = checkDue(db(), May15);
        ASSERT_EQ(check.booked, 3);
        ASSERT_EQ(check.toConfirm.size(), size_t(3));
        const Occurrence confirmed = check.toConfirm[0];
        ASSERT_TRUE(bookOccurrence(db(), confirmed, asks.amount));
        std::thread program([&] {
            try {
                second = checkDue(*other, May15);
                secondConfirmed = bookOccurrence(*other, confirmed, asks.amount);
            } catch (const std::exception &e) {
                second.failures << QString::fromUtf8(e.what());
            }
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        first.commit();
        program.join();
    }
    EXPECT_EQ(second.booked, 0);
    EXPECT_EQ(second.failures, QStringList());
    EXPECT_EQ(second.toConfirm.size(), size_t(2));
    EXPECT_EQ(secondConfirmed, false);
    EXPECT_EQ(entries(), 4);
}

// One program pauses or changes a rule while a second checks the same day: the second
// waits for the change, then books by the rule as it now stands.
TEST_F(BookingAtOnce, TheSecondProgramBooksByTheRuleAsChanged)
{
    const struct
    {
        const char *name;
        std::function<void(store::Connection &, Rule)> change;
        qint64 booked;
        qint64 sum;
    } cases[] = {
        {"paused", [](store::Connection &db, Rule rule) { setPaused(db, rule.id, true, May15); }, 0,
         3000},
        {"amount changed",
         [](store::Connection &db, Rule rule) {
             rule.amount = store::Money::fromUnits(3100 * store::Money::Scale);
             changeRule(db, rule);
         },
         1, 6100},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        db().exec(QStringLiteral("delete from s_shouru"));
        deleteAllRules(db());
        Rule daily = rent(QDate(2024, 5, 14));
        daily.unit = Unit::Day;
        daily.id = addRule(db(), daily);
        ASSERT_EQ(checkDue(db(), QDate(2024, 5, 14)).booked, 1);
        daily = findRule(db(), daily.id)->rule;
        auto other = database.openAnother();
        DueCheck second;
        {
            store::Transaction first(db());
            c.change(db(), daily);
            std::thread program([&] {
                try {
                    second = checkDue(*other, May15);
                } catch (const std::exception &e) {
                    second.failures << QString::fromUtf8(e.what());
                }
            });
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            first.commit();
            program.join();
        }
        EXPECT_EQ(second.failures, QStringList());
        EXPECT_EQ(second.booked, c.booked);
        EXPECT_EQ(scalar(QStringLiteral("select sum(s_jine) from s_shouru")), c.sum);
    }
}

TEST_P(Booking, RemindersAreListedNotBooked)
{
    Rule card = rent(QDate(2024, 1, 1), 8);
    card.remindOnly = true;
    card.daysAhead = 3;
    card.note = QStringLiteral("信用卡还款");
    addRule(db(), card);
    EXPECT_TRUE(dueReminders(db(), QDate(2023, 12, 31)).empty());
    // Three months overdue and May's in three days.
    const auto due = dueReminders(db(), QDate(2024, 5, 5));
    ASSERT_EQ(due.size(), size_t(5));
    EXPECT_EQ(due.back().date, QDate(2024, 5, 8));
    EXPECT_EQ(checkDue(db(), QDate(2024, 5, 5)).booked, 0);
    EXPECT_EQ(entries(), 0);
    for (const Occurrence &o : due)
        EXPECT_TRUE(markReminded(db(), o));
    EXPECT_TRUE(dueReminders(db(), QDate(2024, 6, 4)).empty());
    EXPECT_EQ(dueReminders(db(), QDate(2024, 6, 5)).size(), size_t(1));
}

TEST_P(Booking, DeletingOrWipingTakesTheRecordAlong)
{
    const qint64 id = addRule(db(), rent(QDate(2024, 5, 1)));
    addRule(db(), rent(QDate(2024, 5, 1), 2));
    checkDue(db(), May15);
    deleteRule(db(), id);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from s_schedule")), 1);
    EXPECT_EQ(records(), 1);
    deleteAllRules(db());
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from s_schedule")), 0);
    EXPECT_EQ(records(), 0);
    EXPECT_EQ(entries(), 2); // booked entries stay
}

INSTANTIATE_TEST_SUITE_P(Engines, Booking, testsupport::bothEngines(), testsupport::engineTestName);
