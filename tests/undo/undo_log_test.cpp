// The undo log: a page's steps taken back and made again, exactly, in one transaction;
// refused when another connection changed the same rows since. On the file and on a
// family server book alike.
#include "accounts/account_totals.h"
#include "server_trace.h"
#include "store/clock.h"
#include "store/kept_sums.h"
#include "store/native_statement.h"
#include "store/query.h"
#include "store/store_error.h"
#include "store/transaction.h"
#include "store/trash_context.h"
#include "store/undo_log.h"
#include "temp_database.h"

#include <gtest/gtest.h>

#include <functional>

using Engine = store::Connection::Engine;
using store::UndoOutcome;
using Rows = std::vector<QVariantList>;

namespace {

// Opens a temporary book on the given engine and a log for one page, then adds five entries:
// 2024-05-01 to 05-05, with amounts 10, 20, 30, 40 and 50.
class UndoLogFixture
{
protected:
    explicit UndoLogFixture(Engine engine)
        : t(engine), db(t.db()), log(db, QStringLiteral("Tf_zhichu"))
    {
        for (int i = 0; i < 5; ++i)
            addEntry(QStringLiteral("2024-05-0%1").arg(i + 1), 10 * (i + 1));
    }

    // The new entry goes into the first child category of class 'Z' and the first account. The
    // return value is its new id.
    qint64 addEntry(const QString &date, double amount, const QString &note = {})
    {
        db.exec(QStringLiteral("insert into s_shouru (f_fenleiid, s_jine, s_userid, s_other, "
                               "s_zhanghuid, s_date, f_class) values (:f, :j, 1, :o, :z, :d, 'Z')"),
                {{QStringLiteral("f"), leafCategory()},
                 {QStringLiteral("j"), amount},
                 {QStringLiteral("o"), note},
                 {QStringLiteral("z"), account()},
                 {QStringLiteral("d"), date}});
        return db.lastInsertId();
    }

    qint64 leafCategory()
    {
        // f_id <> 0 keeps out top categories, so the entry lands in a child category.
        return store::selectNative(db,
                                   QStringLiteral("select min(id) from s_fenlei where f_id "
                                                  "<> 0 and f_class = 'Z'"))
            .front()
            .front()
            .toLongLong();
    }
    qint64 account()
    {
        return store::selectNative(db, QStringLiteral("select min(id) from z_zhanghu"))
            .front()
            .front()
            .toLongLong();
    }

    bool onServer() const { return t.engine() == Engine::Server; }

    // Images of changes whose step the log no longer keeps: a forgotten step's go with it.
    qint64 imagesOfForgottenSteps()
    {
        // The two engines keep the log in temporary tables with different names. The count is of
        // change images whose step id no longer has a row.
        return store::selectNative(
                   db,
                   onServer() ? QStringLiteral("select count(*) from pg_temp.pelora_undo_changes "
                                               "where step not in (select id from "
                                               "pg_temp.pelora_undo_steps)")
                              : QStringLiteral("select count(*) from temp.undo_changes where "
                                               "step not in (select id from temp.undo_steps)"))
            .front()
            .front()
            .toLongLong();
    }

    // Every column of every row, as the book holds it.
    Rows rows(const char *table)
    {
        // Ordered by rowid on a file and by id on the server, so two snapshots line up row by row.
        return store::selectNative(
            db,
            QStringLiteral("select * from %1 order by %2")
                .arg(QLatin1String(table),
                     onServer() ? QStringLiteral("id") : QStringLiteral("rowid")));
    }
    // Four tables concatenated, so a single comparison covers every table the cases write.
    Rows book()
    {
        Rows all;
        for (const char *table : {"s_shouru", "z_zhanghu", "notebook", "s_fenlei"})
            for (QVariantList &row : rows(table))
                all.push_back(std::move(row));
        return all;
    }

    testsupport::TempDatabase t;
    store::Connection &db;
    store::UndoLog log;
};

class UndoLogTest : public UndoLogFixture, public ::testing::TestWithParam<Engine>
{
protected:
    // The engine comes from the test parameter, so each test runs on a file and on a server book.
    UndoLogTest() : UndoLogFixture(GetParam()) { }
};

TEST_P(UndoLogTest, UndoAndRedoGiveTheRowsBackExactly)
{
    using Act = std::function<void()>;
    struct Case
    {
        const char *what;
        Act act;
    };
    // Worked example for the batch case: 10..50 become 30..150, the row now at 30 (formerly 10) is
    // deleted, and 0.0001 is added. The undo must undo all three in one go.
    const Case cases[] = {
        {"a save", [this] { addEntry(QStringLiteral("2024-05-09"), 12.5, QStringLiteral("新")); }},
        {"a delete of three",
         [this] { db.exec(QStringLiteral("delete from s_shouru where s_jine >= 30")); }},
        {"a batch edit in a transaction",
         [this] {
             store::Transaction tx(db);
             db.exec(QStringLiteral("update s_shouru set s_jine = s_jine * 3, s_other = 'x'"));
             db.exec(QStringLiteral("delete from s_shouru where s_jine = 30"));
             addEntry(QStringLiteral("2024-05-10"), 0.0001);
             tx.commit();
         }},
        {"an entry saved, changed and deleted",
         [this] {
             const qint64 id = addEntry(QStringLiteral("2024-05-11"), 7);
             db.exec(QStringLiteral("update s_shouru set s_jine = 8 where id = :id"),
                     {{QStringLiteral("id"), id}});
             db.exec(QStringLiteral("delete from s_shouru where id = :id"),
                     {{QStringLiteral("id"), id}});
             db.exec(QStringLiteral("delete from s_shouru where s_jine = 10"));
         }},
        {"an account's opening balance and name",
         [this] {
             db.exec(QStringLiteral("update z_zhanghu set z_qcje = 99.5, z_name = '新名'"));
         }},
        {"a diary note and a category",
         [this] {
             db.exec(QStringLiteral("insert into notebook (n_date, n_info) values "
                                    "('2024-05-01', '笔记')"));
             db.exec(QStringLiteral("update s_fenlei set f_other = 'o' where id = 3"));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Rows before = book();
        {
            // The step records the writes made while it lives. The closing brace below ends the
            // step.
            store::UndoStep step(log, QString::fromUtf8(c.what));
            c.act();
        }
        const Rows after = book();
        ASSERT_NE(before, after);
        // The step is the newest one, so its label is the one the undo would use.
        ASSERT_EQ(log.undoLabel(), QString::fromUtf8(c.what));

        const UndoOutcome undone = log.undo();
        EXPECT_EQ(undone.result, UndoOutcome::Result::Done);
        EXPECT_EQ(undone.label, QString::fromUtf8(c.what));
        EXPECT_EQ(book(), before);
        // Each case starts from an empty log, so one undo leaves nothing more to undo.
        EXPECT_FALSE(log.canUndo());
        EXPECT_EQ(log.redoLabel(), QString::fromUtf8(c.what));

        EXPECT_EQ(log.redo().result, UndoOutcome::Result::Done);
        EXPECT_EQ(book(), after);
        EXPECT_FALSE(log.canRedo());
        // Back to the start for the next case.
        EXPECT_EQ(log.undo().result, UndoOutcome::Result::Done);
        // Clearing after the final undo leaves the next case with an empty log and the starting
        // rows.
        log.clear();
    }
}

TEST_P(UndoLogTest, StepsGoBackInTurnAndANewStepEndsTheRedo)
{
    // The steps are taken back newest first: "二" (the delete of the 10 entry) before "一" (the
    // added entry).
    const Rows start = rows("s_shouru");
    {
        store::UndoStep step(log, QStringLiteral("一"));
        addEntry(QStringLiteral("2024-06-01"), 1);
    }
    const Rows afterOne = rows("s_shouru");
    {
        store::UndoStep step(log, QStringLiteral("二"));
        db.exec(QStringLiteral("delete from s_shouru where s_jine = 10"));
    }
    EXPECT_EQ(log.undo().label, QStringLiteral("二"));
    EXPECT_EQ(rows("s_shouru"), afterOne);
    EXPECT_EQ(log.undo().label, QStringLiteral("一"));
    EXPECT_EQ(rows("s_shouru"), start);
    // With both steps undone the log is empty.
    EXPECT_EQ(log.undo().result, UndoOutcome::Result::Nothing);

    EXPECT_EQ(log.redo().label, QStringLiteral("一"));
    {
        // A new step after a redo drops the rest of the redo list, which still held "二".
        store::UndoStep step(log, QStringLiteral("三"));
        addEntry(QStringLiteral("2024-06-02"), 2);
    }
    EXPECT_FALSE(log.canRedo());
    EXPECT_EQ(log.undoLabel(), QStringLiteral("三"));
}

TEST_P(UndoLogTest, OnlyStepsThatWroteSomethingCount)
{
    {
        // A step that only reads keeps nothing.
        store::UndoStep step(log, QStringLiteral("读"));
        db.exec(QStringLiteral("select count(*) from s_shouru"));
    }
    {
        // The transaction is never committed. The step ends first (declared last, destroyed
        // first), then the rollback, and nothing is kept.
        store::Transaction tx(db);
        store::UndoStep step(log, QStringLiteral("回滚"));
        addEntry(QStringLiteral("2024-06-01"), 1);
    }
    {
        // Here the step outlives an uncommitted transaction that rolls back inside it. It is still
        // not kept.
        store::UndoStep step(log, QStringLiteral("回滚在后"));
        store::Transaction tx(db);
        addEntry(QStringLiteral("2024-06-01"), 1);
    }
    // Writes outside a step are the program's own business (totals, settings).
    db.exec(QStringLiteral("update sys_sys set skinx = '2'"));
    EXPECT_FALSE(log.canUndo());

    {
        // The inner step, opened while the outer one is open, folds into it. One undo takes back
        // both entries under the outer label.
        store::UndoStep outer(log, QStringLiteral("外"));
        addEntry(QStringLiteral("2024-06-01"), 1);
        store::UndoStep inner(log, QStringLiteral("内"));
        addEntry(QStringLiteral("2024-06-02"), 2);
    }
    EXPECT_EQ(log.undo().label, QStringLiteral("外"));
    EXPECT_FALSE(log.canUndo());
}

// A log first set up inside a transaction goes when that is rolled back: the next step
// sets it up again and is kept.
TEST_P(UndoLogTest, ALogSetUpInATransactionThatWasRolledBackIsSetUpAgain)
{
    // Each pass rolls back because tx is never committed. The second pass shows that a log set up
    // in the first rolled-back pass is set up again.
    for (int i = 0; i < 2; ++i) {
        store::Transaction tx(db);
        store::UndoStep step(log, QStringLiteral("回滚"));
        addEntry(QStringLiteral("2024-06-01"), 1);
    }
    {
        store::UndoStep step(log, QStringLiteral("存"));
        addEntry(QStringLiteral("2024-06-02"), 2);
    }
    EXPECT_EQ(log.undoLabel(), QStringLiteral("存"));
    EXPECT_EQ(log.undo().result, UndoOutcome::Result::Done);
    // Only the "存" entry is undone. The rolled-back ones never existed, so the five starting rows
    // remain.
    EXPECT_EQ(rows("s_shouru").size(), 5u);
}

// On a family network every round trip counts: a step opens in one and finishes in
// two, whatever it wrote (the writes themselves aside).
TEST_P(UndoLogTest, AStepCostsThreeRoundTripsOnAServerBook)
{
    if (!onServer())
        GTEST_SKIP() << "a book file has no round trips";
    {
        // A first step is taken before measuring, so the counts below are for a log already set
        // up.
        store::UndoStep step(log, QStringLiteral("先"));
        addEntry(QStringLiteral("2024-06-01"), 1);
    }
    QByteArray messages;
    // An empty step costs exactly three round trips. The messages traced are printed when the
    // count differs.
    EXPECT_EQ(testsupport::roundTripsOf(
                  db, [&] { store::UndoStep step(log, QStringLiteral("空")); }, &messages),
              3)
        << messages.constData();
    // The round trips of the insert alone, measured outside any step.
    const int entry
        = testsupport::roundTripsOf(db, [&] { addEntry(QStringLiteral("2024-06-02"), 2); });
    // The same insert inside a step must cost its own trips plus the step's three. The comparison
    // to entry is what the test checks.
    EXPECT_EQ(testsupport::roundTripsOf(
                  db,
                  [&] {
                      store::UndoStep step(log, QStringLiteral("记"));
                      addEntry(QStringLiteral("2024-06-03"), 3);
                  },
                  &messages),
              entry + 3)
        << messages.constData();
    EXPECT_EQ(log.undoLabel(), QStringLiteral("记"));
}

TEST_P(UndoLogTest, AStepKeepsThePagesLastInsertedId)
{
    // The step stays open while the insert runs, so its own log writes are in play when
    // lastInsertId is read.
    store::UndoStep step(log, QStringLiteral("存"));
    const qint64 id = addEntry(QStringLiteral("2024-06-01"), 1);
    EXPECT_EQ(db.lastInsertId(), id);
}

TEST_P(UndoLogTest, ThePageKeepsItsLastStepsAndForgetsThemWhenItCloses)
{
    // Five more steps than the log keeps, so the five oldest are dropped.
    for (int i = 0; i < store::UndoLog::MaxSteps + 5; ++i) {
        store::UndoStep step(log, QString::number(i));
        addEntry(QStringLiteral("2024-06-01"), i);
    }
    // A log for another page name sees none of these steps.
    store::UndoLog other(db, QStringLiteral("Tf_shouru"));
    EXPECT_FALSE(other.canUndo());
    int undone = 0;
    while (log.undo().result == UndoOutcome::Result::Done)
        ++undone;
    EXPECT_EQ(undone, store::UndoLog::MaxSteps);
    // The 5 starting entries plus the 5 from the dropped steps, which no undo can reach anymore.
    EXPECT_EQ(rows("s_shouru").size(), 5u + 5u);
    // Dropping a step also removed its change images.
    EXPECT_EQ(imagesOfForgottenSteps(), 0);

    auto page = std::make_unique<store::UndoLog>(db, QStringLiteral("Tf_rj"));
    {
        store::UndoStep step(*page, QStringLiteral("记"));
        addEntry(QStringLiteral("2024-06-01"), 1);
    }
    // Destroying the page's log forgets its steps. A new log under the same page name then has
    // nothing to undo, and no images are left behind.
    page.reset();
    EXPECT_FALSE(store::UndoLog(db, QStringLiteral("Tf_rj")).canUndo());
    EXPECT_EQ(imagesOfForgottenSteps(), 0);
}

// A restore or a new book password closes the connection while the pages still stand;
// their logs then go at the program's end without touching the closed engine.
TEST_P(UndoLogTest, APageClosedAfterItsConnectionLeavesQuietly)
{
    auto page = std::make_unique<store::UndoLog>(db, QStringLiteral("Tf_set"));
    {
        store::UndoStep step(*page, QStringLiteral("记"));
        addEntry(QStringLiteral("2024-06-01"), 1);
    }
    // The connection is closed while the log still exists. The test passes if destroying the log
    // afterwards neither fails nor throws.
    t.close();
    page.reset();
}

TEST_P(UndoLogTest, IsRefusedWhenAnotherProgramChangedTheRowsSince)
{
    using Act = std::function<void(store::Connection & other, qint64 changed)>;
    struct Case
    {
        const char *what;
        Act act;
    };
    // Every case changes the row the step changed, after the step. The second case changes only
    // letter case, so the comparison must treat case as a difference.
    const Case cases[] = {
        {"changed the row",
         [](store::Connection &other, qint64 id) {
             other.exec(QStringLiteral("update s_shouru set s_jine = 1 where id = :id"),
                        {{QStringLiteral("id"), id}});
         }},
        {"changed only the case of its note",
         [](store::Connection &other, qint64 id) {
             other.exec(QStringLiteral("update s_shouru set s_other = 'ABC' where id = :id"),
                        {{QStringLiteral("id"), id}});
         }},
        {"deleted the row",
         [](store::Connection &other, qint64 id) {
             other.exec(QStringLiteral("delete from s_shouru where id = :id"),
                        {{QStringLiteral("id"), id}});
         }},
    };
    auto other = t.openAnother();
    // A single entry of 5 with the note "abc", the row every case works on.
    const qint64 id = addEntry(QStringLiteral("2024-06-01"), 5, QStringLiteral("abc"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        {
            store::UndoStep step(log, QStringLiteral("改"));
            db.exec(QStringLiteral("update s_shouru set s_jine = 6 where id = :id"),
                    {{QStringLiteral("id"), id}});
        }
        c.act(*other, id);
        const Rows changed = rows("s_shouru");
        // The undo is refused, and the other program's rows stay exactly as they were.
        EXPECT_EQ(log.undo().result, UndoOutcome::Result::Conflict);
        EXPECT_EQ(rows("s_shouru"), changed);
        // The log is cleared and the row is put back under the same id with 6 and "abc", so the
        // next case starts from the same row.
        log.clear();
        db.exec(QStringLiteral("delete from s_shouru where id = :id"),
                {{QStringLiteral("id"), id}});
        db.exec(QStringLiteral("insert into s_shouru (id, s_jine, s_other) values (:id, 6, 'abc')"),
                {{QStringLiteral("id"), id}});
    }

    // A deleted row that another program made again under its id.
    {
        store::UndoStep step(log, QStringLiteral("删"));
        db.exec(QStringLiteral("delete from s_shouru where id = :id"),
                {{QStringLiteral("id"), id}});
    }
    // The other connection inserts a row under the id the step deleted. Restoring the deleted row
    // would collide with it, so the undo is refused.
    other->exec(QStringLiteral("insert into s_shouru (id, s_jine) values (:id, 1)"),
                {{QStringLiteral("id"), id}});
    EXPECT_EQ(log.undo().result, UndoOutcome::Result::Conflict);

    // A redo checks the same way.
    log.clear();
    {
        store::UndoStep step(log, QStringLiteral("改"));
        db.exec(QStringLiteral("update s_shouru set s_jine = 2 where id = :id"),
                {{QStringLiteral("id"), id}});
    }
    // The undo is allowed because nothing changed in between. The other program's change then
    // comes before the redo.
    ASSERT_EQ(log.undo().result, UndoOutcome::Result::Done);
    other->exec(QStringLiteral("update s_shouru set s_jine = 3 where id = :id"),
                {{QStringLiteral("id"), id}});
    EXPECT_EQ(log.redo().result, UndoOutcome::Result::Conflict);
    // The refused step is dropped; the one before it is still in reach.
    EXPECT_FALSE(log.canRedo());
}

TEST_P(UndoLogTest, AccountTotalsAreRightAfterAnUndo)
{
    // Rebuilding the totals writes outside any step, so the rebuild itself never becomes something
    // to undo.
    const auto rebuilt = [this] {
        store::Query q(db);
        accounts::rebuildAccountTotals(q);
        return rows("z_zhanghu");
    };
    const Rows start = rebuilt();
    {
        // The step deletes the 10 and 20 entries, sets the other three to 1000 and every opening
        // balance to 500, all in one transaction.
        store::UndoStep step(log, QStringLiteral("批"));
        store::Transaction tx(db);
        db.exec(QStringLiteral("delete from s_shouru where s_jine <= 20"));
        db.exec(QStringLiteral("update s_shouru set s_jine = 1000"));
        db.exec(QStringLiteral("update z_zhanghu set z_qcje = 500"));
        tx.commit();
    }
    // A rebuild after the step writes only totals: nothing the undo would refuse.
    const Rows changed = rebuilt();
    ASSERT_NE(changed, start);
    // The undo is not refused even though the rebuild wrote to z_zhanghu after the step.
    ASSERT_EQ(log.undo().result, UndoOutcome::Result::Done);
    // The kept sums followed the rows back: the totals derived from them are as before.
    EXPECT_EQ(rebuilt(), start);
    // An empty list means the kept sums agree with the rows after both the undo and the redo.
    EXPECT_EQ(store::kept::differences(db), QStringList());
    ASSERT_EQ(log.redo().result, UndoOutcome::Result::Done);
    EXPECT_EQ(rebuilt(), changed);
    EXPECT_EQ(store::kept::differences(db), QStringList());
}

TEST_P(UndoLogTest, UndoOfADeleteTakesTheRowsOutOfTheTrashAgain)
{
    // Skipped on books without trash tables.
    if (!store::hasTrashTables(db))
        GTEST_SKIP() << "no trash in this file";
    // A fixed clock, so the trash rows are the same each time they are made.
    store::FixedClock clock {QDateTime(QDate(2024, 5, 15), QTime(9, 30))};
    store::startTrashing(db, QStringLiteral("管理员"), clock);
    const auto trash = [this] {
        Rows all = rows("trash_batch");
        for (QVariantList &row : rows("trash_s_shouru"))
            all.push_back(std::move(row));
        return all;
    };
    const Rows start = rows("s_shouru");
    const Rows emptyTrash = trash();
    {
        store::UndoStep step(log, QStringLiteral("删除 2 条支出"));
        // Deletes the 40 and 50 entries. That is one batch row plus two trashed entries, three
        // rows of trash in all.
        db.exec(QStringLiteral("delete from s_shouru where s_jine >= 40"));
    }
    const Rows trashed = trash();
    ASSERT_EQ(trashed.size(), emptyTrash.size() + 3);

    ASSERT_EQ(log.undo().result, UndoOutcome::Result::Done);
    EXPECT_EQ(rows("s_shouru"), start);
    EXPECT_EQ(trash(), emptyTrash);

    // The redo deletes again and leaves the trash as the delete did, not twice.
    ASSERT_EQ(log.redo().result, UndoOutcome::Result::Done);
    // The redo's trash equals the first delete's, so the redo did not trash the rows a second
    // time.
    EXPECT_EQ(trash(), trashed);
    ASSERT_EQ(log.undo().result, UndoOutcome::Result::Done);
    EXPECT_EQ(trash(), emptyTrash);
    store::stopTrashing(db);
}

TEST_P(UndoLogTest, ATableAddedLaterIsLoggedAndOlderStepsAreForgotten)
{
    // Skipped on the server, which logs the tables its schema names.
    if (onServer())
        GTEST_SKIP() << "a server book logs the tables its schema names";
    {
        store::UndoStep step(log, QStringLiteral("前"));
        addEntry(QStringLiteral("2024-06-01"), 1);
    }
    auto other = t.openAnother();
    // The table is created through another connection after the log already logs the book.
    other->execNative(QStringLiteral("CREATE TABLE s_later (id INTEGER PRIMARY KEY, v TEXT)"));
    {
        store::UndoStep step(log, QStringLiteral("后"));
        db.exec(QStringLiteral("insert into s_later (v) values ('a')"));
    }
    EXPECT_EQ(log.undo().label, QStringLiteral("后"));
    // The insert into the new table was logged and undone.
    EXPECT_TRUE(rows("s_later").empty());
    // The step made before the table existed is forgotten, so nothing is left to undo.
    EXPECT_FALSE(log.canUndo());
}

// On a family server book several members write at once, each through a session of
// their own.
class ServerUndoLogTest : public UndoLogFixture, public ::testing::Test
{
protected:
    // Always the server engine.
    ServerUndoLogTest() : UndoLogFixture(Engine::Server) { }

    // Every row of the tables as the server's own text gives it: exact to the last digit.
    QStringList exactly()
    {
        // to_jsonb gives each row as the server's text of it, so numbers and timestamps compare
        // exactly as text. order by 1 sorts rows by that text.
        QStringList all;
        for (const char *table : {"s_shouru", "z_zhanghu", "s_schedule_done"})
            for (const QVariantList &row : store::selectNative(
                     db,
                     QStringLiteral("select to_jsonb(t)::text from %1 as t order by 1")
                         .arg(QLatin1String(table))))
                all << row.value(0).toString();
        return all;
    }
};

TEST_F(ServerUndoLogTest, EachMembersStepsHoldOnlyTheirOwnWrites)
{
    auto other = t.openAnother();
    store::UndoLog otherLog(*other, QStringLiteral("Tf_zhichu"));
    const Rows start = rows("s_shouru");
    {
        // The other member writes while this step is open, once outside a step and once inside
        // their own step. Only this session's 50 to 99 change may go into "我的".
        store::UndoStep mine(log, QStringLiteral("我的"));
        // Another member writes while this session has its step open, with and
        // without a step of their own.
        other->exec(QStringLiteral("update s_shouru set s_other = '他' where s_jine = 10"));
        {
            store::UndoStep theirs(otherLog, QStringLiteral("他的"));
            other->exec(QStringLiteral("update s_shouru set s_jine = 77 where s_jine = 40"));
        }
        db.exec(QStringLiteral("update s_shouru set s_jine = 99 where s_jine = 50"));
    }
    Rows expected = rows("s_shouru");
    // Expected after the undo: the other member's changes stay and only the 99 goes back to 50.
    for (QVariantList &row : expected) {
        if (row.value(2).toInt() == 99)
            row[2] = qlonglong(50);
    }
    ASSERT_EQ(log.undo().result, UndoOutcome::Result::Done);
    EXPECT_EQ(rows("s_shouru"), expected);
    EXPECT_FALSE(log.canUndo());

    // The other member's only step is the 77 change. Undoing it brings back 40 and leaves their
    // log empty.
    ASSERT_EQ(otherLog.undo().result, UndoOutcome::Result::Done);
    EXPECT_EQ(otherLog.undo().result, UndoOutcome::Result::Nothing);
    // What stays is the write the other member made outside a step.
    Rows kept = start;
    // The start rows with the note "他" on the 10 entry, the one change made outside any step,
    // which no undo takes back.
    for (QVariantList &row : kept) {
        if (row.value(2).toInt() == 10)
            row[4] = QStringLiteral("他");
    }
    EXPECT_EQ(rows("s_shouru"), kept);
}

TEST_F(ServerUndoLogTest, ValuesComeBackToTheLastDigit)
{
    // A row in s_schedule_done, so the step can change a text and set a value to null there.
    db.exec(QStringLiteral("insert into s_schedule_done (q_id, q_date, q_how, s_id) values "
                           "(1, '2024-05-01', 'B', 1)"));
    const QStringList start = exactly();
    {
        store::UndoStep step(log, QStringLiteral("改"));
        store::Transaction tx(db);
        // A 15-digit amount with 4 decimals, a mixed-case note, a full timestamp and a leap day.
        // Each must come back exactly as the server's text shows it.
        db.exec(QStringLiteral("insert into s_shouru (id, s_jine, s_other, s_date) values "
                               "(1000, 123456789012345.6789, 'MiXeD', '2024-05-01 10:20:30')"));
        db.exec(QStringLiteral("update s_shouru set s_jine = 0.0001, s_date = '2024-02-29' "
                               "where s_jine = 20"));
        db.exec(QStringLiteral("delete from s_shouru where s_jine = 30"));
        db.exec(QStringLiteral("update s_schedule_done set q_how = 'S', s_id = null"));
        db.exec(QStringLiteral("update z_zhanghu set z_qcje = 0.1234"));
        tx.commit();
    }
    const QStringList changed = exactly();
    ASSERT_NE(changed, start);
    ASSERT_EQ(log.undo().result, UndoOutcome::Result::Done);
    EXPECT_EQ(exactly(), start);
    ASSERT_EQ(log.redo().result, UndoOutcome::Result::Done);
    EXPECT_EQ(exactly(), changed);
    // An empty list means the kept sums agree with the rows after the redo.
    EXPECT_EQ(store::kept::differences(db), QStringList());
}

// A session that had to connect again starts with an empty log and logs anew.
TEST_F(ServerUndoLogTest, AfterAReconnectTheLogStartsAgain)
{
    {
        store::UndoStep step(log, QStringLiteral("前"));
        addEntry(QStringLiteral("2024-06-01"), 1);
    }
    auto other = t.openAnother();
    // Ends every other session on this database except the connection running the query, which
    // includes the session behind db.
    store::selectNative(*other,
                        QStringLiteral("select pg_terminate_backend(pid, 5000) from "
                                       "pg_stat_activity where datname = current_database() and "
                                       "pid <> pg_backend_pid()"));
    // The first call may throw on the lost connection. The test only requires that the log is
    // empty afterwards.
    try {
        log.canUndo(); // finds the connection lost
    } catch (const store::StoreError &) {
    }
    EXPECT_FALSE(log.canUndo());
    const Rows start = rows("s_shouru");
    {
        store::UndoStep step(log, QStringLiteral("后"));
        addEntry(QStringLiteral("2024-06-02"), 2);
    }
    // A step taken after the reconnect is logged and undone as usual.
    EXPECT_EQ(log.undo().result, UndoOutcome::Result::Done);
    EXPECT_EQ(rows("s_shouru"), start);
}

// One instance per engine, each named after its engine.
INSTANTIATE_TEST_SUITE_P(Engines, UndoLogTest, ::testing::Values(Engine::File, Engine::Server),
                         [](const auto &param) {
                             return std::string(testsupport::engineName(param.param));
                         });

} // namespace
