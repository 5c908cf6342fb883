// Kills a process in the middle of re-encrypting a book, over and over, and checks that
// every time the book opens with the old or the new key, is sound and holds its rows.
// PELORA_CRASH_RUNS sets the number of kills.
#include "store/book_key.h"
#include "store/connection.h"
#include "store/query.h"
#include "temp_database.h"

#include <QProcess>
#include <QRandomGenerator>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

TEST(RekeyCrash, KilledAtAnyMomentLeavesTheOldOrTheNewFile)
{
    const int runs = qEnvironmentVariableIsSet("PELORA_CRASH_RUNS")
        ? qEnvironmentVariableIntValue("PELORA_CRASH_RUNS")
        : 20;
    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    SCOPED_TRACE(testing::Message() << "seed " << seed);

    testsupport::TempDatabase t;
    const QString keyA = QString::fromLatin1(testsupport::TempDatabase::Password);
    const QString keyB = QStringLiteral("家里自己的密码");
    qint64 categories = 0;
    {
        store::Query q(t.db());
        q.open(store::Statement {QStringLiteral("select count(*) from s_fenlei"), {}});
        categories = q.field(0).asInteger();
    }
    t.close();
    int changes = 0;
    // A slow build (the sanitizers) takes longer for a change: until one has landed,
    // the kills wait longer each run.
    quint32 window = 700;
    for (int run = 0; run < runs; ++run) {
        SCOPED_TRACE(testing::Message() << "run " << run);
        QProcess child;
        child.start(QStringLiteral(PELORA_REKEY_CHILD), {t.path(), keyA, keyB});
        while (!child.readAllStandardOutput().contains("started"))
            ASSERT_TRUE(child.waitForReadyRead(30000))
                << "the child did not start: " << child.readAllStandardError().toStdString();
        // A change of a starter book takes a few key derivations (some 100 ms each): the
        // kills land in every step of it.
        if (child.waitForFinished(int(random.bounded(window))))
            FAIL() << "the child ended by itself: " << child.readAllStandardError().toStdString();
        child.kill();
        ASSERT_TRUE(child.waitForFinished());
        changes += int(child.readAllStandardOutput().count('\n'));
        if (changes == 0)
            window = std::min(window * 2, 30000u);

        const bool a = store::keyOpens(t.path(), keyA);
        const bool b = !a && store::keyOpens(t.path(), keyB);
        ASSERT_TRUE(a || b) << "neither key opens the book";
        auto db = store::Connection::open(t.path(), a ? keyA : keyB);
        EXPECT_TRUE(db->quickCheck().isEmpty());
        store::Query q(*db);
        q.open(store::Statement {QStringLiteral("select count(*) from s_fenlei"), {}});
        EXPECT_EQ(q.field(0).asInteger(), categories);
    }
    // The kills did not all land before the first change.
    EXPECT_GT(changes, 0);
}

} // namespace
