// Opening the book on a worker thread gives what opening it at once gives, and the
// module is safe to use or drop at any point of it.
#include "store/data_module.h"
#include "store/query.h"
#include "store/schema.h"
#include "temp_database.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using store::DataModule;
using namespace Qt::StringLiterals;

namespace {

const QString Password = QString::fromLatin1(testsupport::TempDatabase::Password);

struct Seen
{
    bool failed;
    store::StoreError::Kind kind;
    QString error;
    QString startPage;
    bool connected;
    bool viewsRebuilt;
    friend bool operator==(const Seen &, const Seen &) = default;
};

Seen seen(const DataModule &data)
{
    return {data.startupFailed(), data.startupErrorKind(), data.startupError(),
            data.startPageCode(), data.isConnected(),      data.viewsRebuilt()};
}

TEST(BackgroundOpening, GivesWhatOpeningAtOnceGives)
{
    testsupport::TempDatabase good;
    good.db().exec(u"update sys_sys set skinx='3'"_s);
    good.close();
    testsupport::TempDatabase newer;
    newer.db().execNative(u"PRAGMA user_version = %1"_s.arg(store::SchemaVersion + 1));
    newer.close();
    const struct
    {
        const char *name;
        QString path;
        QString password;
    } cases[] = {
        {"a sound book", good.path(), Password},
        {"a missing file", QDir(good.dir()).filePath(u"absent.dll"_s), Password},
        {"a wrong password", good.path(), u"wrong"_s},
        {"a newer program's file", newer.path(), Password},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Seen atOnce;
        {
            DataModule data(c.path, c.password);
            atOnce = seen(data);
        }
        DataModule data(c.path, c.password, DataModule::Opening::InBackground);
        data.waitUntilOpened();
        EXPECT_FALSE(data.isOpening());
        EXPECT_EQ(seen(data), atOnce) << data.startupError().toStdString();
    }
}

// Left to itself the opening says when it is done, with the book ready on this thread.
TEST(BackgroundOpening, SaysWhenTheBookIsOpen)
{
    testsupport::TempDatabase t;
    t.close();
    DataModule data(t.path(), Password, DataModule::Opening::InBackground);
    QSignalSpy opened(&data, &DataModule::opened);
    QTRY_COMPARE_WITH_TIMEOUT(opened.count(), 1, 20000);
    EXPECT_FALSE(data.isOpening());
    EXPECT_FALSE(data.startupFailed()) << data.startupError().toStdString();
    store::Query q(data.connection());
    q.open({u"select count(*) from s_user"_s, {}});
    EXPECT_GT(q.field(0).asInteger(), 0);
    // Taken in once: a later wait changes nothing and nothing is sent again.
    data.waitUntilOpened();
    QTest::qWait(20);
    EXPECT_EQ(opened.count(), 1);
}

// The lock comes first: a second start on an open book is refused before any opening,
// and a module dropped while its opening runs takes the lock with it.
TEST(BackgroundOpening, LockIsTakenFirstAndGoesWithTheModule)
{
    testsupport::TempDatabase t;
    t.close();
    {
        DataModule first(t.path(), Password, DataModule::Opening::InBackground);
        DataModule second(t.path(), Password, DataModule::Opening::InBackground);
        EXPECT_FALSE(second.isOpening());
        EXPECT_TRUE(second.alreadyOpen());
    }
    DataModule again(t.path(), Password, DataModule::Opening::InBackground);
    again.waitUntilOpened();
    EXPECT_FALSE(again.startupFailed()) << again.startupError().toStdString();
}

} // namespace
