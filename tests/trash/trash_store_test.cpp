// The trash: what a delete keeps, what a restore puts back, and when neither happens.
#include "trash_fixture.h"

#include "accounts/accounts_statements.h"
#include "categories/category_statements.h"
#include "ledger/ledger_statements.h"
#include "loans/loans_statements.h"
#include "server_cluster.h"
#include "settings/settings_statements.h"
#include "store/kept_sums.h"
#include "store/schema.h"
#include "store/server_schema.h"
#include "store/store_error.h"
#include "store/transaction.h"
#include "trash/trash_store.h"

#include <QFile>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace trashtest {
namespace {

class TrashStore : public ::testing::TestWithParam<Engine>, public TrashBook
{
protected:
    TrashStore() : TrashBook(GetParam()) { }

    QString only(const QVector<trash::Batch> &list)
    {
        EXPECT_EQ(list.size(), 1);
        return list.isEmpty() ? QString() : list.first().what;
    }
    // What pelora-sql --check-sums reports: the kept sums and account totals against
    // the rows.
    QStringList sumDifferences()
    {
        return store::kept::differences(db()) + accounts::accountTotalsDifferences(db());
    }
};

TEST_P(TrashStore, DeletesOfOneTransactionAreOneBatchThatRestoresEveryColumnAndFigure)
{
    const qint64 lunch = addEntry(u"早午晚餐"_s, "35.5");
    const qint64 fruit = addEntry(u"水果零食"_s, "12.3456", 1, u"支付宝"_s);
    addEntry(u"工资"_s, "8000");
    const qint64 transfer = addTransfer("500");
    const qint64 loan = addLoan(store::LoanClass::Lent, "2000");
    const qint64 note = addNote(u"今天买了菜"_s);
    const QStringList before = book();
    const QStringList figuresBefore = figures();

    setTime(at(3, 21));
    {
        // Each page's own delete statement, and a diary row through the grid's query.
        store::Transaction transaction(db());
        db().exec(ledger::statements::deleteEntry(lunch));
        db().exec(ledger::statements::deleteEntry(fruit));
        db().exec(accounts::sql::deleteTransfer(transfer));
        db().exec(loans::sql::deleteLoan(loan));
        store::Query diary(db());
        diary.setSql(u"select id,n_date,n_info from notebook where id=:id"_s);
        diary.setParameter(u"id"_s, note);
        diary.open();
        diary.deleteRow(0);
        diary.updateBatch();
        transaction.commit();
    }
    EXPECT_NE(book(), before);
    EXPECT_NE(figures(), figuresBefore);
    EXPECT_EQ(sumDifferences(), QStringList());

    const auto list = trash::batches(db());
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].when, at(3, 21));
    EXPECT_EQ(list[0].member, QString::fromUtf16(Member));
    EXPECT_EQ(list[0].what, u"支出 2 条、转账 1 条、借出 1 条、日记 1 条"_s);
    EXPECT_FALSE(list[0].amount); // entries and transfers do not add up

    trash::restore(db(), list[0].id);
    EXPECT_EQ(book(), before);
    EXPECT_EQ(figures(), figuresBefore);
    EXPECT_EQ(sumDifferences(), QStringList());
    EXPECT_TRUE(trash::batches(db()).isEmpty());
    EXPECT_EQ(count(u"trash_s_shouru"_s), 0);
}

TEST_P(TrashStore, EachTransactionOpensItsOwnBatch)
{
    const qint64 a = addEntry(u"早午晚餐"_s, "10");
    const qint64 b = addEntry(u"早午晚餐"_s, "20");
    const qint64 c = addEntry(u"工资"_s, "30");
    db().exec(ledger::statements::deleteEntry(a)); // a statement on its own commits
    setTime(at(2));
    db().exec(ledger::statements::deleteEntry(b));
    {
        store::Transaction rolledBack(db());
        db().exec(ledger::statements::deleteEntry(c));
    }
    const auto list = trash::batches(db());
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].when, at(2)); // newest first
    EXPECT_EQ(list[0].what, u"支出 1 条"_s);
    EXPECT_EQ(list[0].amount, Money::fromUnits(200000));
    EXPECT_EQ(list[1].when, at(1));
    EXPECT_EQ(count(u"s_shouru where id=%1"_s.arg(c)), 1);
}

// The category page's delete of a top category: budget row, second-level categories
// and their entries go as one batch, and come back with it.
TEST_P(TrashStore, ACategoryGoesAndComesBackWithItsEntries)
{
    for (const char *amount : {"1", "2", "3.25"})
        addEntry(u"早午晚餐"_s, amount);
    addEntry(u"买菜"_s, "40");
    addEntry(u"工资"_s, "100");
    const QStringList before = book();
    const QStringList figuresBefore = figures();
    const qint64 top = category(u"食品酒水"_s);
    {
        namespace cs = categories::statements;
        store::Transaction transaction(db());
        db().exec(cs::deleteCategory(top));
        db().exec(cs::deleteBudgetRow(top));
        db().exec(cs::deleteChildren(top));
        db().exec(cs::deleteOrphanEntries());
        transaction.commit();
    }
    EXPECT_EQ(count(u"s_fenlei where f_name='买菜'"_s), 0);
    const auto list = trash::batches(db());
    EXPECT_EQ(only(list), u"分类 食品酒水 及其 4 条账目"_s);
    EXPECT_EQ(list.value(0).amount, Money::fromUnits(462500));

    trash::restore(db(), list.value(0).id);
    EXPECT_EQ(book(), before);
    EXPECT_EQ(figures(), figuresBefore);
    EXPECT_EQ(sumDifferences(), QStringList());
}

TEST_P(TrashStore, AMemberGoesAndComesBackWithTheirEntries)
{
    const qint64 member = addMember(u"小明"_s);
    addEntry(u"早午晚餐"_s, "8", member);
    addEntry(u"工资"_s, "9", member);
    addEntry(u"早午晚餐"_s, "10");
    const QStringList before = book();
    const QStringList figuresBefore = figures();
    {
        store::Transaction transaction(db());
        db().exec(settings::statements::deleteMember(member));
        db().exec(settings::statements::deleteMemberEntries(member));
        transaction.commit();
    }
    const auto list = trash::batches(db());
    EXPECT_EQ(only(list), u"成员 小明 及其 2 条账目"_s);
    EXPECT_FALSE(list.value(0).amount); // income and expenditure together

    trash::restore(db(), list.value(0).id);
    EXPECT_EQ(book(), before);
    EXPECT_EQ(figures(), figuresBefore);
}

TEST_P(TrashStore, RestoreIsRefusedWhenAnIdIsTakenAgain)
{
    const qint64 entry = addEntry(u"早午晚餐"_s, "35");
    db().exec(ledger::statements::deleteEntry(entry));
    // Another program books a row under the same id.
    db().exec(u"insert into s_shouru (id,f_fenleiid,s_jine,s_userid,s_zhanghuid,s_date,f_class) "
              u"values (:id,:f,1,1,1,'2026-12-05','Z')"_s,
              {{u"id"_s, entry}, {u"f"_s, category(u"买菜"_s)}});
    const QStringList before = book();
    const qint64 batch = trash::batches(db()).value(0).id;
    try {
        trash::restore(db(), batch);
        FAIL() << "restored over a taken id";
    } catch (const trash::RestoreRefused &e) {
        EXPECT_EQ(e.message(), u"无法恢复：账目 编号 %1 已经被另一条记录占用。"_s.arg(entry));
    }
    EXPECT_EQ(book(), before);
    EXPECT_EQ(trash::batches(db()).size(), 1);
}

// An entry whose category went in a later batch waits for the category; one whose
// account is gone says so.
TEST_P(TrashStore, RestoreIsRefusedWhenWhatTheRowsUseIsGone)
{
    const qint64 entry = addEntry(u"买菜"_s, "40");
    db().exec(ledger::statements::deleteEntry(entry));
    const qint64 entryBatch = trash::batches(db()).value(0).id;
    db().exec(categories::statements::deleteCategory(category(u"买菜"_s)));
    const qint64 categoryBatch = trash::batches(db()).value(0).id;
    try {
        trash::restore(db(), entryBatch);
        FAIL() << "restored an entry without its category";
    } catch (const trash::RestoreRefused &e) {
        EXPECT_EQ(e.message(),
                  u"无法恢复：账目所用的分类“买菜”已经删除，它还在回收站里，请先恢复它。"_s);
    }
    trash::restore(db(), categoryBatch);
    trash::restore(db(), entryBatch);
    EXPECT_EQ(count(u"s_shouru where id=%1"_s.arg(entry)), 1);

    const qint64 transfer = addTransfer("5");
    db().exec(accounts::sql::deleteTransfer(transfer));
    db().exec(u"delete from z_zhanghu where z_name='银行卡'"_s);
    try {
        trash::restore(db(), trash::batches(db()).value(0).id);
        FAIL() << "restored a transfer to a deleted account";
    } catch (const trash::RestoreRefused &e) {
        EXPECT_EQ(e.message(),
                  u"无法恢复：转账所用的账户（编号 %1）已经删除。"_s.arg(
                      first(u"select zh2 from trash_s_zhanghistory"_s).toString()));
    }
}

TEST_P(TrashStore, RestoreIsRefusedWhenACategoryOfTheSameNameWasMadeSince)
{
    db().exec(categories::statements::deleteCategory(category(u"买菜"_s)));
    db().exec(u"insert into s_fenlei (f_id,f_class,f_name) values (0,'Z','买菜')"_s);
    try {
        trash::restore(db(), trash::batches(db()).value(0).id);
        FAIL() << "restored a second category of one name";
    } catch (const trash::RestoreRefused &e) {
        EXPECT_EQ(e.message(), u"无法恢复：已经有一个名为“买菜”的分类，请先把它改名。"_s);
    }
}

TEST_P(TrashStore, PurgeAndEmptyRemoveForGoodAndLeaveTheBookAlone)
{
    const qint64 a = addEntry(u"早午晚餐"_s, "1");
    const qint64 b = addEntry(u"早午晚餐"_s, "2");
    addEntry(u"早午晚餐"_s, "3");
    db().exec(ledger::statements::deleteEntry(a));
    db().exec(ledger::statements::deleteEntry(b));
    const QStringList book1 = book();
    auto list = trash::batches(db());
    ASSERT_EQ(list.size(), 2);
    trash::purge(db(), list[0].id);
    list = trash::batches(db());
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(first(u"select id from trash_s_shouru"_s).toLongLong(), a);
    trash::purgeAll(db());
    EXPECT_TRUE(trash::batches(db()).isEmpty());
    EXPECT_EQ(count(u"trash_s_shouru"_s), 0);
    EXPECT_EQ(book(), book1);
}

TEST_P(TrashStore, BatchesOlderThanTheKeepingDaysExpire)
{
    for (int day : {1, 10, 20}) {
        setTime(at(day));
        db().exec(ledger::statements::deleteEntry(addEntry(u"早午晚餐"_s, "1")));
    }
    // 30 days after the 10th at 10:00, the first two are older than 30 days.
    EXPECT_EQ(trash::expire(db(), at(10).addDays(30).addSecs(1), 30), 2);
    const auto list = trash::batches(db());
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].when, at(20));
    EXPECT_EQ(count(u"trash_s_shouru"_s), 1);
    EXPECT_EQ(trash::expire(db(), at(20).addDays(7), 7), 0);
}

TEST_P(TrashStore, DeletesAreFinalWhereNoTrashingWasAskedFor)
{
    const qint64 a = addEntry(u"早午晚餐"_s, "1");
    const qint64 b = addEntry(u"早午晚餐"_s, "2");
    const qint64 c = addEntry(u"早午晚餐"_s, "3");
    {
        store::TrashPause pause(db());
        EXPECT_FALSE(store::isTrashing(db()));
        db().exec(ledger::statements::deleteEntry(a));
    }
    EXPECT_TRUE(store::isTrashing(db()));
    store::stopTrashing(db());
    db().exec(ledger::statements::deleteEntry(b));
    // Another program, or this one before it was told to trash: a plain connection.
    store::startTrashing(db(), QString::fromUtf16(Member), clock);
    t.openAnother()->exec(ledger::statements::deleteEntry(c));
    EXPECT_EQ(count(u"trash_batch"_s), 0);
    EXPECT_EQ(count(u"s_shouru"_s), 0);
    if (!onServer()) {
        // Nothing of the trash stays in the file's schema for other programs to run.
        EXPECT_EQ(first(u"select count(*) from sqlite_master where type='trigger' and name "
                        u"like 'trash%'"_s)
                      .toInt(),
                  0);
    }
}

TEST_P(TrashStore, ARolledBackDeleteLeavesNeitherHalf)
{
    const qint64 entry = addEntry(u"早午晚餐"_s, "1");
    const QStringList before = book();
    {
        store::Transaction transaction(db());
        db().exec(ledger::statements::deleteEntry(entry));
        EXPECT_EQ(count(u"trash_s_shouru"_s), 1);
        transaction.rollback();
    }
    EXPECT_EQ(book(), before);
    EXPECT_EQ(count(u"trash_batch"_s), 0);
    EXPECT_EQ(count(u"trash_s_shouru"_s), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, TrashStore, ::testing::Values(Engine::File, Engine::Server),
                         [](const auto &param) {
                             return std::string(testsupport::engineName(param.param));
                         });

// What only the file has: a journal beside it, and versions from before the trash.
class TrashFile : public ::testing::Test, public TrashBook
{
};

TEST_F(TrashFile, AProcessKilledBetweenDeleteAndCommitLeavesNeitherHalf)
{
    const qint64 kept = addEntry(u"早午晚餐"_s, "1");
    const qint64 lost = addEntry(u"早午晚餐"_s, "2");
    db().exec(ledger::statements::deleteEntry(kept)); // committed before the kill
    const QStringList before = book();
    t.close();
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        auto db = store::Connection::open(t.path(), QString::fromLatin1(t.Password));
        store::startTrashing(*db, u"小明"_s, clock);
        // A cache this small spills the changed pages of both halves into the file
        // before the end: the kill leaves them there, with the journal beside.
        db->execNative(u"PRAGMA cache_size = 1"_s);
        db->execNative(u"BEGIN"_s);
        db->exec(ledger::statements::deleteEntry(lost));
        ::kill(::getpid(), SIGKILL);
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    // The child died inside its transaction: the journal of its changes is still there.
    EXPECT_TRUE(QFile::exists(t.path() + u"-journal"_s));
    t.reopen();
    EXPECT_EQ(book(), before);
    const auto list = trash::batches(db());
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].member, QString::fromUtf16(Member));
}

// A file of the version before the trash gets its tables once, at the upgrade.
TEST_F(TrashFile, AnOlderFileGetsTheTrashTablesOnce)
{
    store::stopTrashing(db());
    db().execNative(u"DROP TABLE trash_batch; PRAGMA user_version = 4;"_s);
    for (const QString &table : store::trashedTables())
        db().execNative(u"DROP TABLE %1"_s.arg(store::trashTableOf(table)));
    EXPECT_FALSE(store::hasTrashTables(db()));
    EXPECT_TRUE(store::upgradeSchema(db()));
    EXPECT_FALSE(store::upgradeSchema(db()));
    EXPECT_TRUE(store::hasTrashTables(db()));
    store::startTrashing(db(), u"管理员"_s, clock);
    db().exec(ledger::statements::deleteEntry(addEntry(u"买菜"_s, "1")));
    EXPECT_EQ(count(u"trash_s_shouru"_s), 1);
}

// What only a server book has: other sessions on the same book, and books made before
// its trash.
class TrashServer : public ::testing::Test, public TrashBook
{
protected:
    TrashServer() : TrashBook(Engine::Server) { }
};

TEST_F(TrashServer, EachSessionTrashesOnlyItsOwnDeletes)
{
    const qint64 mine = addEntry(u"早午晚餐"_s, "1");
    const qint64 theirs = addEntry(u"早午晚餐"_s, "2");
    const qint64 plain = addEntry(u"早午晚餐"_s, "3");
    const qint64 byHand = addEntry(u"早午晚餐"_s, "4");
    db().exec(ledger::statements::deleteEntry(mine));

    // Another member's program trashes in that member's name, at its own clock.
    store::FixedClock otherClock(at(5, 8));
    auto other = t.openAnother();
    store::startTrashing(*other, u"小明"_s, otherClock);
    other->exec(ledger::statements::deleteEntry(theirs));
    store::stopTrashing(*other);
    EXPECT_FALSE(store::isTrashing(*other));
    EXPECT_TRUE(store::isTrashing(db()));
    // A session not told to trash, and psql, delete for good.
    t.openAnother()->exec(ledger::statements::deleteEntry(plain));
    testsupport::ServerCluster::instance().psql(
        t.path(), u"DELETE FROM s_shouru WHERE id = %1"_s.arg(byHand));
    EXPECT_EQ(count(u"s_shouru"_s), 0);

    const auto list = trash::batches(db());
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].member, u"小明"_s);
    EXPECT_EQ(list[0].when, at(5, 8));
    EXPECT_EQ(list[1].member, QString::fromUtf16(Member));
    EXPECT_EQ(list[1].when, at(1));
    EXPECT_EQ(rows(u"trash_s_shouru"_s).size(), 2);
    EXPECT_EQ(first(u"select sum(id) from trash_s_shouru"_s).toLongLong(), mine + theirs);
}

// A connection made anew is a new session without the trash's settings: they are
// sent again as it is made, before the statement that found the old one lost.
TEST_F(TrashServer, AfterAReconnectTrashingIsSentAgain)
{
    const qint64 entry = addEntry(u"早午晚餐"_s, "1");
    t.openAnother()->exec(u"select pg_terminate_backend(pid, 5000) from pg_stat_activity where "
                          u"datname = current_database() and pid <> pg_backend_pid()"_s);
    try {
        store::isTrashing(db()); // finds the connection lost
    } catch (const store::StoreError &) {
    }
    EXPECT_TRUE(store::isTrashing(db()));
    db().exec(ledger::statements::deleteEntry(entry));
    EXPECT_EQ(count(u"trash_s_shouru"_s), 1);
}

// A statement that deletes nothing opens no batch; one that deletes many keeps them all
// in one.
TEST_F(TrashServer, ABatchHoldsWhatTheStatementsDeleted)
{
    db().exec(u"delete from s_shouru where id = -1"_s);
    EXPECT_EQ(count(u"trash_batch"_s), 0);
    for (int i = 0; i < 50; ++i)
        addEntry(u"早午晚餐"_s, "1");
    db().exec(u"delete from s_shouru"_s);
    EXPECT_EQ(count(u"trash_batch"_s), 1);
    EXPECT_EQ(count(u"trash_s_shouru"_s), 50);
}

// A book made by the version before: the tables of the trash but nothing that fills
// them, until its upgrade.
TEST(TrashServerUpgrade, ABookOfVersionSixGetsItsTrash)
{
    using namespace Qt::StringLiterals;
    auto db = store::Connection::openServer(
        testsupport::ServerCluster::instance().newDatabase(u"trash_upgrade"_s));
    {
        store::Transaction made(*db);
        for (const QString &script :
             {u"10_functions.sql"_s, u"15_date_rule.sql"_s, u"20_tables.sql"_s,
              u"30_kept_sums.sql"_s, u"40_change_notices.sql"_s, u"60_kept_days.sql"_s})
            store::runServerScript(*db, script);
        store::recordServerSchemaVersion(*db, 6);
        made.commit();
    }
    const auto note = [&db] {
        db->exec(u"insert into notebook (n_date,n_info) values ('2026-12-01','买菜')"_s);
        db->exec(u"delete from notebook"_s);
    };
    const auto trashed = [&db] {
        store::PreparedStatement rows(
            *db, store::Statement {u"select count(*) from trash_notebook"_s, {}});
        return rows.step() ? rows.value(0).toInt() : -1;
    };
    store::FixedClock clock(at(1));
    store::startTrashing(*db, u"管理员"_s, clock);
    note();
    EXPECT_EQ(trashed(), 0);

    EXPECT_TRUE(store::upgradeSchema(*db));
    EXPECT_FALSE(store::upgradeSchema(*db));
    EXPECT_EQ(store::schemaVersion(*db), store::SchemaVersion);
    store::startTrashing(*db, u"管理员"_s, clock);
    note();
    EXPECT_EQ(trashed(), 1);
    const auto list = trash::batches(*db);
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].what, u"日记 1 条"_s);
    trash::restore(*db, list[0].id);
    EXPECT_EQ(trashed(), 0);
}

} // namespace
} // namespace trashtest
