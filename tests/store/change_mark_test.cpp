// A connection's change mark: it moves with every write through the connection or by
// another one on the same file, and stays while only reads happen.
#include "store/connection.h"
#include "store/transaction.h"
#include "temp_database.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Each case runs one action between two readings of db's change mark and states whether the mark
// must differ. A write counts even when rolled back, and writes and schema changes made through
// the other connection move db's mark as well.
TEST(ChangeMarkTest, MovesWithEveryWriteAndStaysForReads)
{
    using Act = std::function<void(store::Connection & db, store::Connection & other)>;
    struct Case
    {
        const char *what;
        Act act;
        bool moves;
    };
    const QString count = QStringLiteral("select count(*) from s_shouru");
    // Sets a column to itself, so the mark has to move on the write even though no stored value
    // changes.
    const QString touch = QStringLiteral("update sys_sys set skinx=skinx");
    const Case cases[] = {
        {"nothing", [](store::Connection &, store::Connection &) {}, false},
        {"a read", [&](store::Connection &db, store::Connection &) { db.exec(count); }, false},
        {"a read by another connection",
         [&](store::Connection &, store::Connection &other) { other.exec(count); }, false},
        {"a write", [&](store::Connection &db, store::Connection &) { db.exec(touch); }, true},
        {"a write in a transaction",
         [&](store::Connection &db, store::Connection &) {
             store::Transaction transaction(db);
             db.exec(touch);
             transaction.commit();
         },
         true},
        {"a write rolled back",
         [&](store::Connection &db, store::Connection &) {
             // Never committed: the transaction ends uncommitted when the lambda returns, yet the
             // case still expects the mark to move.
             store::Transaction transaction(db);
             db.exec(touch);
         },
         true},
        {"a schema change",
         [](store::Connection &db, store::Connection &) {
             // execNative runs the text as given; the new table is the schema change the case is
             // about.
             db.execNative(QStringLiteral("CREATE TABLE mark_probe (x)"));
         },
         true},
        {"another connection's write",
         [&](store::Connection &, store::Connection &other) { other.exec(touch); }, true},
        {"another connection's schema change",
         [](store::Connection &, store::Connection &other) {
             other.execNative(QStringLiteral("CREATE TABLE mark_other (x)"));
         },
         true},
    };
    testsupport::TempDatabase t;
    // A second connection on the same file, opened with the same password, plays another program
    // writing to it.
    auto other = store::Connection::open(t.path(), QString::fromLatin1(t.Password));
    store::Connection &db = t.db();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        db.exec(count); // both have read the file since the case before
        other->exec(count);
        const store::Connection::ChangeMark before = db.changeMark();
        EXPECT_EQ(db.changeMark(), before); // taking a mark moves nothing
        c.act(db, *other);
        // Compares as a bool, so the case fails both when a read moves the mark and when a write
        // leaves it.
        EXPECT_EQ(db.changeMark() != before, c.moves);
    }
}

} // namespace
