/*
 * Turns a book back to schema version 3 without its two schedule tables, then opens it through
 * DataModule twice. The first open must upgrade to SchemaVersion and the second must find nothing
 * to do; after each, a rule can be added. At the end the old entry is still there and both rules
 * are stored.
 */
#include "schedule/schedule_book.h"
#include "schedule_fixture.h"
#include "store/data_module.h"
#include "store/schema.h"

// A file of version 3 (before repeating entries) gets the tables once, at start-up,
// with its entries intact; the next start has nothing to do.
TEST_F(ScheduleFixture, AVersion3FileGetsTheTablesOnce)
{
    db().execNative(QStringLiteral("DROP TABLE s_schedule; DROP TABLE s_schedule_done; "
                                   "PRAGMA user_version = 3;"));
    db().exec(QStringLiteral("insert into s_shouru (f_fenleiid, s_jine, s_userid, s_zhanghuid, "
                             "s_date, f_class) values (2, 12.5, 1, 1, '2012-03-05', 'Z')"));
    // Built before close because rent() looks up the category on the open connection.
    const schedule::Rule rule = rent(QDate(2012, 3, 1));
    database.close();
    const QString password = QString::fromLatin1(testsupport::TempDatabase::Password);
    // First pass: the upgrade runs; second pass: the file is already current.
    for (const bool upgraded : {true, false}) {
        store::DataModule data(database.path(), password);
        ASSERT_FALSE(data.startupFailed()) << data.startupError().toStdString();
        EXPECT_EQ(data.schemaUpgraded(), upgraded);
        EXPECT_EQ(store::schemaVersion(data.connection()), store::SchemaVersion);
        const qint64 id = schedule::addRule(data.connection(), rule);
        EXPECT_GT(id, 0);
    }
    database.reopen();
    EXPECT_EQ(entries(), 1);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from s_schedule")), 2);
}
