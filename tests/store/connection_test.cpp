// Opening files and the engine's refusals, each with its own clear error.
#include "store/connection.h"
#include "store/query.h"
#include "store/store_error.h"
#include "temp_database.h"

#include "store/engine.h"
#include "store/transaction.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using store::Connection;
using store::StoreError;

namespace {

// Expects the open to fail and returns the error kind; every refusal must carry a non-empty
// message. If the file opens, the test is failed and Usage is returned, a kind none of the callers
// expect, so their comparison fails too.
StoreError::Kind openError(const QString &path, const QString &password)
{
    try {
        Connection::open(path, password);
    } catch (const StoreError &e) {
        EXPECT_FALSE(e.message().isEmpty());
        return e.kind();
    }
    ADD_FAILURE() << "opened " << path.toStdString();
    return StoreError::Kind::Usage;
}

TEST(Connection, TellsWhyAFileDoesNotOpen)
{
    testsupport::TempDatabase t;
    const QString pw = QString::fromLatin1(testsupport::TempDatabase::Password);
    const QString dir = t.dir();

    // A missing file, a wrong password, a text file and a zero-byte file each get their own kind.
    // The empty file counts as not a database rather than as a new one.
    EXPECT_EQ(openError(QDir(dir).filePath(QStringLiteral("none.dll")), pw),
              StoreError::Kind::MissingFile);
    EXPECT_EQ(openError(t.path(), QStringLiteral("another")), StoreError::Kind::WrongPassword);

    const QString text = QDir(dir).filePath(QStringLiteral("text.dll"));
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("this is not a database\n");
    f.close();
    EXPECT_EQ(openError(text, pw), StoreError::Kind::NotADatabase);

    const QString empty = QDir(dir).filePath(QStringLiteral("empty.dll"));
    QFile e(empty);
    ASSERT_TRUE(e.open(QIODevice::WriteOnly));
    e.close();
    EXPECT_EQ(openError(empty, pw), StoreError::Kind::NotADatabase);
}

TEST(Connection, CreateNeverOverwrites)
{
    testsupport::TempDatabase t;
    // Create on an existing path throws, and the existing book still opens and reads afterwards.
    EXPECT_THROW(Connection::create(t.path(), QStringLiteral("x")), StoreError);
    EXPECT_NO_THROW(t.reopen().exec(QStringLiteral("select count(*) from s_user")));
}

// Each refusal carries the engine's message, so the user learns what was wrong.
TEST(Connection, RefusedStatementsCarryTheEngineMessage)
{
    testsupport::TempDatabase t;
    struct Case
    {
        const char *statement;
        const char *message;
    };
    // Each case pairs a refused statement with text its message must contain. The long name is 51
    // characters, four rows of ten plus one of eleven, one over the 50 the message names.
    const Case cases[] = {
        {"selec * from s_user", "syntax error"},
        {"select * from no_such_table", "no such table"},
        {"insert into s_fenlei (f_name) values ('早午晚餐')", "f_name"},
        {"insert into s_fenlei (f_name) values ('')", "f_name is empty"},
        {"insert into s_fenlei (f_id) values (0)", "NOT NULL"},
        {"insert into s_fenlei (f_name) values ('"
         "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三四"
         "五六七八九十一')",
         "f_name is longer than 50"},
        {"insert into s_shouru (s_jine) values ('abc')", "s_jine is not a number"},
        {"insert into s_shouru (s_date) values ('2012-02-30')", "s_date is not a date"},
        {"insert into s_shouru (s_date) values ('yesterday')", "s_date is not a date"},
        {"insert into s_zhanghistory (zh1, zh2, zXmoney) values (1, 2, 5)", "NOT NULL"},
    };
    for (const Case &c : cases) {
        try {
            // The statements hold non-Latin text, so they are decoded as UTF-8 before they reach
            // the engine.
            t.db().exec(QString::fromUtf8(c.statement));
            ADD_FAILURE() << "accepted: " << c.statement;
        } catch (const StoreError &e) {
            EXPECT_EQ(e.kind(), StoreError::Kind::Statement) << c.statement;
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.message)))
                << c.statement << " -> " << e.message().toStdString();
        }
    }
}

TEST(Connection, ColumnDefaultsAndDates)
{
    testsupport::TempDatabase t;
    auto &db = t.db();
    // Neither insert names f_id or j_ruMoney, so those columns take their defaults: f_id reads
    // back as 0, and j_ruMoney as zero units and not null.
    db.exec(QStringLiteral("insert into s_fenlei (f_name, f_class) values ('新大类', 'Z')"));
    db.exec(QStringLiteral("insert into s_jie (j_class, j_chuMoney) values ('S', 100)"));
    store::Query q(db);
    q.setSql(QStringLiteral("select f_id from s_fenlei where f_name='新大类'"));
    q.open();
    EXPECT_EQ(q.fieldByName(QStringLiteral("f_id")).asInteger(), 0);
    q.setSql(QStringLiteral("select j_ruMoney from s_jie"));
    q.open();
    EXPECT_EQ(q.fieldByName(QStringLiteral("j_ruMoney")).asMoney().units(), 0);
    EXPECT_FALSE(q.fieldByName(QStringLiteral("j_ruMoney")).isNull());
}

TEST(Connection, TransactionsRollBack)
{
    testsupport::TempDatabase t;
    auto &db = t.db();
    {
        // Rolled back inside its scope, so the delete is undone before the checks below.
        store::Transaction transaction(db);
        db.exec(QStringLiteral("delete from s_user"));
        transaction.rollback();
    }
    EXPECT_FALSE(db.inTransaction());
    store::Query q(db);
    q.setSql(QStringLiteral("select * from s_user"));
    q.open();
    // The temporary database starts with exactly one user, and the rolled-back delete left it
    // there.
    EXPECT_EQ(q.recordCount(), 1);
}

TEST(Connection, MissingParameterIsAnError)
{
    testsupport::TempDatabase t;
    // A named parameter with no value throws. Names are matched without regard to case, so the
    // value "id" fills the placeholder written :ID.
    EXPECT_THROW(t.db().exec(QStringLiteral("select * from s_user where id=:id")), StoreError);
    EXPECT_NO_THROW(t.db().exec(QStringLiteral("select * from s_user where id=:ID"),
                                {{QStringLiteral("id"), 1}}));
}

} // namespace

namespace {

const QString Pw = QString::fromLatin1(testsupport::TempDatabase::Password);

// Overwrites a few bytes in every page after the first.
void damagePagesAfterTheFirst(const QString &path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const qint64 size = f.size();
    // Starts at 4096, the page size the raw handle below sets, so the first page stays intact and
    // the file still opens far enough to look like one of ours. For a 12288-byte file, bytes
    // 4296–4359 and 8392–8455 are overwritten.
    for (qint64 page = 4096; page < size; page += 4096) {
        f.seek(page + 200);
        f.write(QByteArray(64, '\x5a'));
    }
}

// A raw engine handle on the file, as another program would hold it.
sqlite3 *rawHandle(const QString &path)
{
    sqlite3 *db = nullptr;
    // Opens with the engine directly and keys it the way the store does, with a 4096-byte cipher
    // page, so it reads the same files.
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    const QByteArray key = Pw.toUtf8();
    sqlite3_key(db, key.constData(), int(key.size()));
    sqlite3_exec(db, "PRAGMA cipher_page_size = 4096;", nullptr, nullptr, nullptr);
    return db;
}

// The file and the folder around it, as the user may have left them: each reason
// a usable-looking file cannot be worked on has its own refusal.
TEST(Connection, TellsWhatIsWrongWithAFileThatLooksLikeOurs)
{
    // Each case spoils a closed file, expects one kind, then mends it so the temporary folder can
    // be removed. Damaged pages need no mending.
    struct Case
    {
        const char *name;
        std::function<void(const QString &path)> spoil;
        std::function<void(const QString &path)> mend;
        StoreError::Kind expected;
    };
    const auto folderOf = [](const QString &path) { return QFileInfo(path).absolutePath(); };
    const Case cases[] = {
        {"read-only file",
         [](const QString &p) { QFile::setPermissions(p, QFile::ReadOwner | QFile::ReadUser); },
         [](const QString &p) { QFile::setPermissions(p, QFile::ReadOwner | QFile::WriteOwner); },
         StoreError::Kind::ReadOnlyFile},
        {"folder not writable",
         [&](const QString &p) {
             QFile::setPermissions(folderOf(p), QFile::ReadOwner | QFile::ExeOwner);
         },
         [&](const QString &p) {
             QFile::setPermissions(folderOf(p),
                                   QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
         },
         StoreError::Kind::FolderNotWritable},
        {"damaged pages", damagePagesAfterTheFirst, [](const QString &) {},
         StoreError::Kind::Damaged},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDatabase t;
        // Closed first, so no connection of the fixture has the file open while it is spoiled.
        t.close();
        c.spoil(t.path());
        EXPECT_EQ(openError(t.path(), Pw), c.expected);
        c.mend(t.path());
    }
}

// Another program holding the write lock: the open waits at most about 2 s, then
// says so instead of freezing for long or claiming a wrong password.
TEST(Connection, LockedByAnotherProgramIsToldAfterAShortWait)
{
    testsupport::TempDatabase t;
    t.close();
    sqlite3 *other = rawHandle(t.path());
    // An exclusive transaction holds the write lock until the ROLLBACK below, so the open finds
    // the file busy.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(openError(t.path(), Pw), StoreError::Kind::Locked);
    // 3000 ms allows about a second over the roughly two-second wait.
    EXPECT_LT(timer.elapsed(), 3000);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close_v2(other);
    // Once the other handle has rolled back and closed, the file opens again.
    EXPECT_NO_THROW(t.reopen());
}

// Every commit lands in the data file itself; a file left in WAL mode by a program
// that was killed is folded into the one file when it is opened.
TEST(Connection, CommitsLandInTheOneFile)
{
    testsupport::TempDatabase t;
    t.db().exec(QStringLiteral("insert into s_user (sys_name) values ('甲')"));
    EXPECT_FALSE(QFileInfo::exists(t.path() + QStringLiteral("-wal")));
    EXPECT_FALSE(QFileInfo::exists(t.path() + QStringLiteral("-journal")));
    t.close();

    // A writer in WAL mode, copied (file and side files) while it still runs.
    sqlite3 *writer = rawHandle(t.path());
    // With automatic checkpoints off, the inserted row stays in the -wal file, so the copy has it
    // only there.
    ASSERT_EQ(sqlite3_exec(writer,
                           "PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0;"
                           "insert into s_user (sys_name) values ('乙');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    QTemporaryDir copy;
    const QString copied = QDir(copy.path()).filePath(QStringLiteral("fmy.dll"));
    // Copied while the writer is still open, so the -wal file still exists and holds the
    // uncheckpointed row.
    for (const char *suffix : {"", "-wal"})
        ASSERT_TRUE(QFile::copy(t.path() + QLatin1String(suffix), copied + QLatin1String(suffix)));
    sqlite3_close_v2(writer);

    auto db = Connection::open(copied, Pw);
    store::Query q(*db);
    q.setSql(QStringLiteral("select * from s_user"));
    q.open();
    // Three rows: the user the temporary database starts with, the row inserted through the store
    // above, and the row that was only in the copied WAL file.
    EXPECT_EQ(q.recordCount(), 3);
    EXPECT_FALSE(QFileInfo::exists(copied + QStringLiteral("-wal")));
    // The store's connection is closed first, so the raw handle sees the mode the store left the
    // file in; "delete" shows it is no longer in WAL mode.
    db.reset();
    sqlite3 *check = rawHandle(copied);
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(check, "PRAGMA journal_mode", -1, &st, nullptr);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)), "delete");
    sqlite3_finalize(st);
    sqlite3_close_v2(check);
}

// The count of changed rows belongs to the statement that ran, not to the last write.
TEST(Connection, ExecCountsOnlyTheRowsItsOwnStatementChanged)
{
    testsupport::TempDatabase t;
    auto &db = t.db();
    // Three accounts are updated; each later statement must report only its own count. The create,
    // select and drop report 0 even though an update ran just before them.
    EXPECT_EQ(db.exec(QStringLiteral("update z_zhanghu set z_other='x'")), 3);
    EXPECT_EQ(db.exec(QStringLiteral("create table t_extra (a integer)")), 0);
    EXPECT_EQ(db.exec(QStringLiteral("update z_zhanghu set z_other='y' where id=1")), 1);
    EXPECT_EQ(db.exec(QStringLiteral("select * from z_zhanghu")), 0);
    EXPECT_EQ(db.exec(QStringLiteral("drop table t_extra")), 0);
}

} // namespace
