// Query objects: reading, navigation, batch and immediate editing, calculated and
// lookup fields.
#include "store/query.h"
#include "store/store_error.h"
#include "store/transaction.h"
#include "temp_database.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using store::Money;
using store::Query;
using store::StoreError;

namespace {

class QueryTest : public ::testing::Test
{
protected:
    // t is declared before db and members are built in declaration order, so t.db() already has a
    // connection to hand out when db binds to it.
    QueryTest() : db(t.db()) { }

    // Reads through a second Query on the same connection, so it counts only what the file holds,
    // never the edits still pending in the query under test.
    int count(const QString &statement)
    {
        Query q(db);
        q.setSql(statement);
        q.open();
        return q.recordCount();
    }

    testsupport::TempDatabase t;
    store::Connection &db;
};

TEST_F(QueryTest, ReadsFieldsByNameOrPositionInEveryForm)
{
    // The two rows differ in s_other, empty text in the first and NULL in the second, so the reads
    // below can tell the two apart.
    db.exec(QStringLiteral("insert into s_shouru (f_fenleiid,s_jine,s_userid,s_other,"
                           "s_zhanghuid,s_date,f_class) values (2, 12.5, 1, '', 1, "
                           "'2012-03-05', 'Z')"));
    db.exec(QStringLiteral("insert into s_shouru (f_fenleiid,s_jine,s_userid,s_other,"
                           "s_zhanghuid,s_date,f_class) values (2, 7, 1, null, 1, "
                           "'2012-03-06', 'Z')"));
    Query q(db);
    q.setSql(QStringLiteral("select id as 编号,s_date as 时间,s_jine as 金额,s_other as 备注 from "
                            "s_z_all where s_date between :a and :b order by s_date"));
    // One bound value is a QDate and the other is text; the test expects both to compare as dates,
    // so the range 2012-03-01 to 2012-03-06 takes both rows, the end included.
    q.setParameter(QStringLiteral("a"), QDate(2012, 3, 1));
    q.setParameter(QStringLiteral("b"), QStringLiteral("2012-03-06"));
    q.open();
    ASSERT_EQ(q.recordCount(), 2);
    EXPECT_EQ(q.fieldByName(QStringLiteral("时间")).asDate(), QDate(2012, 3, 5));
    EXPECT_EQ(q.fieldByName(QStringLiteral("时间")).asString(), QStringLiteral("2012-03-05"));
    // Money counts 10000 units to the whole amount: 12.5 reads back as 125000 units, and asString
    // drops trailing zeros ("12.5", "7").
    EXPECT_EQ(q.field(2).asMoney(), Money::fromUnits(125000));
    EXPECT_EQ(q.field(2).asString(), QStringLiteral("12.5"));
    EXPECT_FALSE(q.fieldByName(QStringLiteral("备注")).isNull()); // empty, not NULL
    q.next();
    EXPECT_EQ(q.fieldByName(QStringLiteral("金额")).asString(), QStringLiteral("7"));
    EXPECT_TRUE(q.fieldByName(QStringLiteral("备注")).isNull());
    // An unknown name throws. A known name on an empty result instead reads as null, as the
    // navigation test shows.
    EXPECT_THROW(q.fieldByName(QStringLiteral("nothing")), StoreError);
}

// Amounts come out of a money column exact, whatever form the engine keeps them in:
// a page that adds up or compares the values it reads gets the cents it booked.
TEST_F(QueryTest, MoneyColumnsReadBackExact)
{
    // 1234567.89 + 0.1 + 3 must total exactly 1234570.99, the kind of sum where doubles can go
    // wrong in the last cent.
    db.exec(QStringLiteral("insert into s_shouru (f_fenleiid,s_jine,s_userid,s_other,"
                           "s_zhanghuid,s_date,f_class) values (2, 1234567.89, 1, '', 1, "
                           "'2012-03-05', 'Z'), (2, 0.1, 1, '', 1, '2012-03-05', 'Z'), "
                           "(2, 3, 1, '', 1, '2012-03-05', 'Z')"));
    Query q(db);
    q.setSql(QStringLiteral("select s_jine from s_shouru order by id"));
    q.open();
    ASSERT_EQ(q.recordCount(), 3);
    Money total;
    for (int r = 0; r < 3; ++r) {
        const QVariant v = q.value(r, 0);
        // Every value must arrive as a Money variant rather than a double; the streamed index
        // names the failing row.
        ASSERT_EQ(v.userType(), qMetaTypeId<Money>()) << r;
        total += v.value<Money>();
    }
    EXPECT_EQ(total.toPlainString(), QStringLiteral("1234570.99"));
    // A Money variant still converts to double for callers that want one.
    EXPECT_DOUBLE_EQ(q.value(1, 0).toDouble(), 0.1);
}

TEST_F(QueryTest, FieldNamesIgnoreCase)
{
    Query q(db);
    // The column is spelled in mixed case in the SQL and looked up in capitals below.
    q.setSql(QStringLiteral("select Sys_name from s_user"));
    q.open();
    EXPECT_EQ(q.fieldByName(QStringLiteral("SYS_NAME")).asString(), QStringLiteral("管理员"));
}

TEST_F(QueryTest, WalksRowsAndNotifiesEachMove)
{
    Query q(db);
    q.setSql(QStringLiteral("select id from z_zhanghu order by id"));
    // The spy is connected before open, so the move onto the first row during open is counted.
    QSignalSpy scrolled(&q, &Query::afterScroll);
    q.open();
    EXPECT_EQ(scrolled.count(), 1);
    QList<qint64> ids;
    for (q.first(); !q.eof(); q.next())
        ids << q.fieldByName(QStringLiteral("id")).asInteger();
    EXPECT_EQ(ids, (QList<qint64> {1, 2, 3}));
    // With three rows, a total of 3 means only the open and the steps onto rows 1 and 2 were
    // announced. first() on the row already current and the step past the end send nothing, and
    // the current row stays 2.
    EXPECT_EQ(scrolled.count(), 3);
    q.setCurrentRow(2); // already there: no notification
    EXPECT_EQ(scrolled.count(), 3);
    // locate moves to the first row whose id is 2, which is row index 1.
    EXPECT_TRUE(q.locate(QStringLiteral("id"), 2));
    EXPECT_EQ(q.currentRow(), 1);

    // The same object is reused with new SQL. On an empty result eof is true, there is no current
    // row, and a known field reads as null rather than throwing.
    q.setSql(QStringLiteral("select id from z_zhanghu where id < 0"));
    q.open();
    EXPECT_TRUE(q.eof());
    EXPECT_EQ(q.currentRow(), -1);
    EXPECT_TRUE(q.fieldByName(QStringLiteral("id")).isNull());
}

// Edits through aliases reach the base columns; appended rows get their ids back.
TEST_F(QueryTest, BatchWritesAliasedColumnsBackAndReadsNewIds)
{
    Query q(db);
    q.setSql(
        QStringLiteral("select id as 编号,z_name as 账户名称,z_qcje as 起始金额 from z_zhanghu"));
    q.open();
    // Cells are addressed by row and column position; column 1 is the aliased z_name.
    q.setValue(0, 1, QStringLiteral("钱包"));
    // append makes the new row current, so the setFieldValue calls below fill it. The value
    // returned is its row index, 3 here.
    const int added = q.append();
    q.setFieldValue(QStringLiteral("账户名称"), QStringLiteral("工资卡"));
    // The amount is given as text; it reads back as 10005000 units (1000.5).
    q.setFieldValue(QStringLiteral("起始金额"), QStringLiteral("1000.5"));
    // The test expects row 2 to hold id 3. It stays in the list until the batch is sent.
    q.deleteRow(2);
    EXPECT_TRUE(q.hasPendingChanges());
    EXPECT_EQ(count(QStringLiteral("select * from z_zhanghu")), 3); // nothing written yet

    q.updateBatch();
    EXPECT_FALSE(q.hasPendingChanges());
    // The new row was at index 3, but the batch removed the deleted row 2 before it, so it now
    // sits at index 2. Its id comes back from the file, above the existing 3.
    const qint64 newId = q.value(added - 1, 0).toLongLong();
    EXPECT_GT(newId, 3);
    EXPECT_EQ(count(QStringLiteral("select * from z_zhanghu where z_name='钱包' and id=1")), 1);
    EXPECT_EQ(count(QStringLiteral("select * from z_zhanghu where id=3")), 0);
    Query check(db);
    check.setSql(QStringLiteral("select z_qcje from z_zhanghu where id=:id"));
    check.setParameter(QStringLiteral("id"), newId);
    check.open();
    EXPECT_EQ(check.field(0).asMoney(), Money::fromUnits(10005000));
}

// A refused batch leaves the file as it was and keeps every pending change.
TEST_F(QueryTest, FailingBatchRollsBackAndKeepsChanges)
{
    Query q(db);
    q.setSql(
        QStringLiteral("select id,f_id,f_class,f_name as 项目名称 from s_fenlei where f_id=:fid"));
    // Only categories with f_id 1 are read, so the appended row sets f_id itself to stay in that
    // set.
    q.setParameter(QStringLiteral("fid"), 1);
    q.open();
    const int before = q.recordCount();
    q.setValue(0, 3, QStringLiteral("改过的名字"));
    q.append();
    // The name already exists, so the insert is refused. The rename of row 0 travels in the same
    // batch and must be undone with it.
    q.setFieldValue(QStringLiteral("项目名称"), QStringLiteral("烟酒茶")); // taken
    q.setFieldValue(QStringLiteral("f_id"), 1);

    EXPECT_THROW(q.updateBatch(), StoreError);
    // The batch opened and ended its own transaction; after the failure none is left open.
    EXPECT_FALSE(db.inTransaction());
    EXPECT_TRUE(q.hasPendingChanges());
    // The appended row is still in the list, so the one below can be mended in place and the whole
    // batch sent again.
    EXPECT_EQ(q.recordCount(), before + 1);
    EXPECT_EQ(count(QStringLiteral("select * from s_fenlei where f_name='改过的名字'")), 0);

    // Mend the duplicate and send again.
    q.setFieldValue(QStringLiteral("项目名称"), QStringLiteral("茶叶"));
    q.updateBatch();
    EXPECT_EQ(count(QStringLiteral("select * from s_fenlei where f_name='改过的名字'")), 1);
    EXPECT_EQ(count(QStringLiteral("select * from s_fenlei where f_name='茶叶' and f_id=1")), 1);
}

TEST_F(QueryTest, BatchInsideTheCallersTransactionUsesASavepoint)
{
    Query q(db);
    q.setSql(QStringLiteral("select id,sys_name from s_user"));
    q.open();
    q.append();
    q.setFieldValue(QStringLiteral("sys_name"), QStringLiteral("小明"));
    // The transaction begins after the edits but before updateBatch. The test expects the batch to
    // leave the caller's transaction open, with nothing visible until commit.
    store::Transaction transaction(db);
    q.updateBatch();
    EXPECT_TRUE(db.inTransaction());
    transaction.commit();
    EXPECT_EQ(count(QStringLiteral("select * from s_user where sys_name='小明'")), 1);
}

TEST_F(QueryTest, CancelBatchRestoresEveryRow)
{
    Query q(db);
    q.setSql(QStringLiteral("select id,z_name from z_zhanghu order by id"));
    q.open();
    q.setValue(0, 1, QStringLiteral("改名"));
    q.deleteRow(1);
    q.append();
    // One call undoes the edit, the deletion and the append; the count goes back to 3 and the
    // names come back as first read.
    q.cancelBatch();
    EXPECT_FALSE(q.hasPendingChanges());
    ASSERT_EQ(q.recordCount(), 3);
    EXPECT_EQ(q.value(0, 1).toString(), QStringLiteral("现金"));
    EXPECT_EQ(q.value(1, 1).toString(), QStringLiteral("银行卡"));
}

TEST_F(QueryTest, ImmediateModeWritesEachChangeAtOnce)
{
    Query q(db);
    // The mode is set before open and holds for every edit below.
    q.setUpdateMode(Query::UpdateMode::Immediate);
    q.setSql(QStringLiteral("select id,n_date as 日期,n_info from notebook"));
    q.open();
    q.append();
    q.setFieldValue(QStringLiteral("日期"), QDate(2026, 12, 13));
    q.setFieldValue(QStringLiteral("n_info"), QStringLiteral("今天记账"));
    // post writes the appended row. After that, edits of the existing row go to the file with no
    // further call.
    q.post();
    EXPECT_EQ(count(QStringLiteral("select * from notebook where n_date=#2026-12-13#")), 1);
    q.setFieldValue(QStringLiteral("n_info"), QStringLiteral("改过"));
    EXPECT_EQ(count(QStringLiteral("select * from notebook where n_info='改过'")), 1);
    // Removes the current row from the file at once, leaving the table empty.
    q.deleteCurrent();
    EXPECT_EQ(count(QStringLiteral("select * from notebook")), 0);
}

TEST_F(QueryTest, CalculatedAndLookupFields)
{
    Query accounts(db);
    accounts.setSql(QStringLiteral("select id,z_name as 账户 from z_zhanghu"));
    accounts.open();

    db.exec(QStringLiteral("insert into s_zhanghistory (zh1,zh2,zdate,zXmoney) values "
                           "(1,2,'2026-12-01',50)"));
    Query q(db);
    // The lookup column shows the 账户 value of the row in accounts whose id equals this row's zh1.
    // It is declared before open, and accounts must already be open.
    q.addLookupField(QStringLiteral("转出账户"), QStringLiteral("zh1"), &accounts,
                     QStringLiteral("id"), QStringLiteral("账户"));
    // Computed per row from the stored amount: 50 gives 100.
    q.addCalculatedField(QStringLiteral("双倍"), [](const Query &query, int row) {
        return QVariant(query.value(row, query.fieldIndex(QStringLiteral("zXmoney"))).toDouble()
                        * 2);
    });
    q.setSql(QStringLiteral("select id,zh1,zh2,zXmoney from s_zhanghistory"));
    q.open();
    // 4 selected columns + 1 lookup + 1 calculated = 6.
    EXPECT_EQ(q.fieldCount(), 6);
    EXPECT_EQ(q.fieldByName(QStringLiteral("转出账户")).asString(), QStringLiteral("现金"));
    EXPECT_EQ(q.fieldByName(QStringLiteral("双倍")).asFloat(), 100.0);

    // A field added to an open query is announced like a reload.
    QSignalSpy reset(&q, &Query::resetDone);
    q.addCalculatedField(QStringLiteral("备注长度"),
                         [](const Query &, int) { return QVariant(0); });
    // Adding the field to an open query emits resetDone once, and the field count grows to 7.
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(q.fieldCount(), 7);

    // Choosing a name in the lookup column sets the key.
    q.setFieldValue(QStringLiteral("转出账户"), QStringLiteral("支付宝"));
    // Setting the lookup column to a name finds that name in accounts and writes its id, 3, into
    // zh1. The batch then stores the key, not the name.
    EXPECT_EQ(q.fieldByName(QStringLiteral("zh1")).asInteger(), 3);
    q.updateBatch();
    EXPECT_EQ(count(QStringLiteral("select * from s_zhanghistory where zh1=3")), 1);
}

// ---- long lists read in windows --------------------------------------------------------

class WindowedQueryTest : public QueryTest
{
protected:
    // 25 rows read in windows of 10 arrive as 10, then 10, then 5.
    static constexpr int Rows = 25;
    static constexpr int Window = 10;

    WindowedQueryTest()
    {
        db.execNative(QStringLiteral("CREATE TABLE w (id INTEGER PRIMARY KEY, v TEXT)"));
        for (int i = 1; i <= Rows; ++i)
            db.exec(
                QStringLiteral("insert into w (id, v) values (:id, :v)"),
                {{QStringLiteral("id"), i}, {QStringLiteral("v"), QStringLiteral("r%1").arg(i)}});
    }

    // The window is set before setSql and open, so open reads only the first 10 rows. A unique_ptr
    // lets a test destroy the query early.
    std::unique_ptr<Query> openWindowed()
    {
        auto q = std::make_unique<Query>(db);
        q->setReadWindow(Window);
        q->setSql(QStringLiteral("select id, v from w order by id"));
        q->open();
        return q;
    }

    // Walks loadedCount rather than recordCount, because recordCount reads the rest and would
    // change what is being checked.
    static QList<qint64> ids(const Query &q)
    {
        QList<qint64> out;
        for (int r = 0; r < q.loadedCount(); ++r)
            out << q.value(r, 0).toLongLong();
        return out;
    }

    static QList<qint64> range(int from, int to)
    {
        QList<qint64> out;
        for (int i = from; i <= to; ++i)
            out << i;
        return out;
    }
};

TEST_F(WindowedQueryTest, ReadsTheFirstWindowAndMoreOnDemand)
{
    const auto q = openWindowed();
    EXPECT_EQ(ids(*q), range(1, Window));
    EXPECT_TRUE(q->canFetchMore());
    QSignalSpy inserted(q.get(), &Query::rowsInserted);
    // Reads rows 10 to 19 and announces them in a single rowsInserted, with first index 10 and
    // last index 19.
    q->fetchMore(Window);
    ASSERT_EQ(inserted.size(), 1);
    EXPECT_EQ(inserted[0][0].toInt(), Window);
    EXPECT_EQ(inserted[0][1].toInt(), 2 * Window - 1);
    // Asks for 10 more rows but only 5 remain, so nothing is left to fetch afterwards.
    q->fetchMore(Window);
    EXPECT_FALSE(q->canFetchMore());
    EXPECT_EQ(ids(*q), range(1, Rows));
}

// Whatever needs the whole list reads the rest first and then answers exactly.
TEST_F(WindowedQueryTest, CallsThatNeedEveryRowReadTheRest)
{
    // Each case starts from a fresh query with only the first 10 rows loaded.
    const struct
    {
        const char *name;
        std::function<void(Query &)> call;
        int current; // the current row afterwards, -1 when not checked
    } cases[] = {
        {"recordCount", [](Query &q) { EXPECT_EQ(q.recordCount(), Rows); }, -1},
        {"last", [](Query &q) { q.last(); }, Rows - 1},
        {"locate",
         [](Query &q) { EXPECT_TRUE(q.locate(QStringLiteral("v"), QStringLiteral("R24"))); }, 23},
        {"setCurrentRow", [](Query &q) { q.setCurrentRow(Window + 2); }, Window + 2},
        {"next past the window",
         [](Query &q) {
             // Row 9 is the last one loaded. next must read more rather than report eof, landing
             // on row 10.
             q.setCurrentRow(Window - 1);
             q.next();
             EXPECT_FALSE(q.eof());
         },
         Window},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto q = openWindowed();
        c.call(*q);
        if (c.current >= 0) {
            EXPECT_EQ(q->currentRow(), c.current);
        }
        // After the on-demand reading, fetchAll must still yield ids 1 to 25 with no gap and no
        // repeat.
        q->fetchAll();
        EXPECT_EQ(ids(*q), range(1, Rows));
    }
}

// A write while rows are still to come: the list is the file's before or after it,
// never the first rows of one and the rest of the other.
TEST_F(WindowedQueryTest, AWriteInTheMiddleNeverMixesOldAndNewRows)
{
    const auto q = openWindowed();
    // The writes land after 10 rows are loaded. The expected 24 rows (without ids 3 and 20, with
    // 30) are the file as it stands after the write, read from the start.
    db.exec(QStringLiteral("delete from w where id = 3 or id = 20"));
    db.exec(QStringLiteral("insert into w (id, v) values (30, 'new')"));
    q->fetchAll();
    QList<qint64> expected = range(1, Rows);
    expected.removeOne(3);
    expected.removeOne(20);
    expected << 30;
    EXPECT_EQ(ids(*q), expected);
}

// A write through the query itself reads the rest first: nothing steps while it writes.
TEST_F(WindowedQueryTest, AnEditReadsTheRestBeforeItWrites)
{
    const auto q = openWindowed();
    q->setUpdateMode(Query::UpdateMode::Immediate);
    // In immediate mode the edit first reads every remaining row, so nothing is still to come when
    // it writes.
    q->setValue(0, 1, QStringLiteral("changed"));
    EXPECT_FALSE(q->canFetchMore());
    EXPECT_EQ(ids(*q), range(1, Rows));
    // Row 24 is the last of the 25; deleting it leaves 24 rows in the file.
    q->deleteRow(Rows - 1);
    EXPECT_EQ(count(QStringLiteral("select * from w")), Rows - 1);
    EXPECT_EQ(count(QStringLiteral("select * from w where v = 'changed'")), 1);
}

// A query closed or gone lets go of its statement: the table can be dropped at once.
TEST_F(WindowedQueryTest, ClosingWhileRowsAreToComeReleasesTheStatement)
{
    auto q = openWindowed();
    // close drops the loaded rows along with the rows still to come.
    q->close();
    EXPECT_FALSE(q->canFetchMore());
    EXPECT_EQ(q->loadedCount(), 0);
    q = openWindowed();
    // Destroying a query that still has rows to come must also let go of the table, so the drop
    // succeeds.
    q.reset();
    EXPECT_NO_THROW(db.execNative(QStringLiteral("DROP TABLE w")));
}

TEST_F(WindowedQueryTest, IdleTimeReadsTheRest)
{
    const auto q = openWindowed();
    // Up to 100 turns of the event loop. The remaining 15 rows are read while idle, at least two
    // more reads.
    for (int i = 0; i < 100 && q->canFetchMore(); ++i)
        QCoreApplication::processEvents();
    EXPECT_FALSE(q->canFetchMore());
    EXPECT_EQ(ids(*q), range(1, Rows));
}

// A server book sends its whole result at once.
TEST(WindowedServerQueryTest, AServerBookReadsEveryRowAtOnce)
{
    testsupport::TempDatabase t(testsupport::TempDatabase::Engine::Server);
    Query q(t.db());
    // On a server book a window of 1 has no effect: open loads more than one row and leaves
    // nothing to fetch.
    q.setReadWindow(1);
    q.setSql(QStringLiteral("select * from s_fenlei"));
    q.open();
    EXPECT_FALSE(q.canFetchMore());
    EXPECT_GT(q.loadedCount(), 1);
}

} // namespace

namespace {

// A row appended through a query on a server book takes what the defaults put in its
// empty columns, so that its next save or delete is not taken for another member's
// change of it; in batch and in immediate mode.
TEST(ServerQueryAppendTest, AnAppendedRowHoldsItsDefaultsAndSavesAgain)
{
    testsupport::TempDatabase t(testsupport::TempDatabase::Engine::Server);
    // Both modes run on the same book; each turn deletes its own row at the end, so the next turn
    // starts with none.
    for (const Query::UpdateMode mode : {Query::UpdateMode::Batch, Query::UpdateMode::Immediate}) {
        Query q(t.db());
        q.setUpdateMode(mode);
        q.setSql(QStringLiteral("select id, j_class, j_chuMoney, j_ruMoney from s_jie"));
        q.open();
        const int row = q.append();
        q.setFieldValue(QStringLiteral("j_class"), QStringLiteral("借入"));
        q.setFieldValue(QStringLiteral("j_chuMoney"), 100);
        // post and updateBatch are both called, so each mode writes the appended row whichever
        // call it acts on.
        q.post();
        q.updateBatch();
        // j_ruMoney was never set; the row takes the book's default and reads back 0.
        EXPECT_EQ(q.fieldByName(QStringLiteral("j_ruMoney")).asString(), QStringLiteral("0"));

        q.setCurrentRow(row);
        // Saving the row again must succeed, and so must deleting it below.
        q.setFieldValue(QStringLiteral("j_ruMoney"), 40);
        EXPECT_NO_THROW(q.updateBatch());
        EXPECT_NO_THROW({
            q.deleteRow(row);
            q.updateBatch();
        });
        // The delete finds no row of that class, because the row's own delete already removed it.
        EXPECT_EQ(t.db().exec(QStringLiteral("delete from s_jie where j_class = '借入'")), 0);
    }
}

} // namespace
