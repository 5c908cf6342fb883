// Kills a process in the middle of start-up or of a save, over and over, and checks
// that every time the file opens, is sound, has its views and holds every save the
// process had committed. PELORA_CRASH_RUNS sets the number of kills (hundreds by
// hand; a few dozen by default).
#include "accounts/account_totals.h"
#include "store/connection.h"
#include "store/data_module.h"
#include "store/kept_sums.h"
#include "store/query.h"
#include "temp_database.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <gtest/gtest.h>

namespace {

const QString Password = QString::fromLatin1(testsupport::TempDatabase::Password);

QStringList column(store::Connection &db, const QString &sql)
{
    store::Query q(db);
    q.setSql(sql);
    q.open();
    QStringList values;
    for (q.first(); !q.eof(); q.next())
        values << q.field(0).asString();
    return values;
}

TEST(Crash, KilledAtAnyMomentLeavesASoundCompleteFile)
{
    const int runs = qEnvironmentVariableIsSet("PELORA_CRASH_RUNS")
        ? qEnvironmentVariableIntValue("PELORA_CRASH_RUNS")
        : 30;
    const quint32 seed = qEnvironmentVariableIsSet("PELORA_CRASH_SEED")
        ? quint32(qEnvironmentVariableIntValue("PELORA_CRASH_SEED"))
        : QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    SCOPED_TRACE(testing::Message() << "PELORA_CRASH_SEED=" << seed);

    testsupport::TempDatabase t;
    t.close();
    // How long a start takes on this machine now, so that kills spread over start-up
    // and the saves whatever the load.
    qint64 startupMs = 0;
    {
        QProcess child;
        QElapsedTimer timer;
        timer.start();
        child.start(QStringLiteral(PELORA_CRASH_CHILD),
                    {t.path(), Password, QStringLiteral("0"), QStringLiteral("run")});
        while (!child.readAllStandardOutput().contains("started"))
            ASSERT_TRUE(child.waitForReadyRead(30000)) << "the child did not start";
        startupMs = timer.elapsed();
        child.kill();
        child.waitForFinished();
    }
    QSet<qint64> committed;
    qint64 next = 1;
    int killedInStartup = 0;
    for (int run = 0; run < runs; ++run) {
        SCOPED_TRACE(testing::Message() << "run " << run);
        QProcess child;
        const bool stale = run % 3 == 0; // this start has to rebuild the views
        child.start(QStringLiteral(PELORA_CRASH_CHILD),
                    {t.path(), Password, QString::number(next),
                     stale ? QStringLiteral("stale") : QStringLiteral("run")});
        ASSERT_TRUE(child.waitForStarted());
        // Most kills land in the save loop; a share of them in start-up.
        const int delay = int(random.bounded(quint32(startupMs * 3 / 2 + 300)));
        if (child.waitForFinished(delay))
            FAIL() << "the child ended by itself: " << child.readAllStandardError().toStdString();
        child.kill();
        ASSERT_TRUE(child.waitForFinished());

        const QList<QByteArray> lines = child.readAllStandardOutput().split('\n');
        if (!lines.contains("started"))
            ++killedInStartup;
        for (const QByteArray &line : lines) {
            bool number = false;
            const qint64 n = line.toLongLong(&number);
            if (number) {
                committed.insert(n);
                next = std::max(next, n + 1);
            }
        }

        {
            auto db = store::Connection::open(t.path(), Password);
            EXPECT_EQ(column(*db, QStringLiteral("PRAGMA integrity_check")),
                      QStringList {QStringLiteral("ok")});
            const QStringList views
                = column(*db, QStringLiteral("select name from sqlite_master where type='view'"));
            EXPECT_TRUE(views.contains(QStringLiteral("s_z_all")));
            EXPECT_TRUE(views.contains(QStringLiteral("v_fenlei")));
            QSet<qint64> stored;
            for (const QString &note : column(*db, QStringLiteral("select s_other from s_shouru")))
                stored.insert(note.mid(5).toLongLong());
            const QSet<qint64> lost = committed - stored;
            ASSERT_TRUE(lost.isEmpty()) << lost.size() << " committed saves are missing";
        }
        // The next start finds the book free and its views current.
        store::DataModule start(t.path(), Password);
        ASSERT_FALSE(start.startupFailed()) << start.startupError().toStdString();
        EXPECT_TRUE(start.viewsRebuilt());
        // The kept sums agree with a fresh count and the full rebuild.
        const QStringList differences = store::kept::differences(start.connection())
            + accounts::accountTotalsDifferences(start.connection());
        EXPECT_TRUE(differences.isEmpty()) << differences.join(u'\n').toStdString();
    }
    std::printf("[crash] %d kills (%d in start-up, which took %lld ms), %lld committed saves, "
                "all present\n",
                runs, killedInStartup, static_cast<long long>(startupMs),
                static_cast<long long>(committed.size()));
}

} // namespace
