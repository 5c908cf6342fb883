// Five members book into one server book at the same time, each from its own process
// and connection, the way the pages save: nothing is lost or doubled, the account
// totals and the kept sums agree with a fresh count, and another member's connection
// hears of every commit within a second.
#include "accounts/account_totals.h"
#include "ledger/ledger_statements.h"
#include "store/class_letter.h"
#include "store/connection.h"
#include "store/kept_sums.h"
#include "store/money.h"
#include "store/query.h"
#include "store/transaction.h"
#include "temp_database.h"

#include <QDate>
#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <poll.h>
#include <vector>

namespace {

// Number of child processes the first test starts. Each child gets its index 0 to 4 as CLIENT, and
// the child folds that index into its amounts and into its note tags.
constexpr int Clients = 5;
#if defined(__SANITIZE_ADDRESS__)
// The sanitizer build is several times slower; fewer rows still interleave fully.
constexpr int EntriesPerClient = 400;
#else
// With 2000 entries, each child also books 100 transfers (every i where i % 20 == 0) and 40 loans
// (every i where i % 50 == 0). The test recomputes these counts below.
constexpr int EntriesPerClient = 2000;
#endif

// Returns the first cell of the first row, or an invalid QVariant when the result has no rows. An
// aggregate such as sum over no matching rows still returns one row, and its cell is null.
QVariant scalar(store::Connection &db, const QString &sql, const store::Params &params = {})
{
    store::Query q(db);
    q.open({sql, params});
    return q.isEmpty() ? QVariant() : q.value(0, 0);
}

// Every row as one line, amounts to 1/10 000.
QStringList rowsAsText(store::Connection &db, const QString &sql)
{
    store::Query q(db);
    q.setSql(sql);
    q.open();
    QStringList lines;
    for (int row = 0; row < q.recordCount(); ++row) {
        QStringList cells;
        for (int c = 0; c < q.fieldCount(); ++c) {
            // Each cell is tried as Money first. A null cell prints NULL, a money cell prints its
            // plain string, and any other cell prints its text, so two snapshots of the totals
            // compare as exact text.
            const auto money = store::Money::fromVariant(q.value(row, c));
            cells << (q.value(row, c).isNull() ? QStringLiteral("NULL")
                          : money              ? money->toPlainString()
                                               : q.value(row, c).toString());
        }
        lines << cells.join(QLatin1Char(' '));
    }
    return lines;
}

// Reads notices from the listener's socket until one names `table` or the time is up.
bool heardWithin(store::Connection &listener, const QString &table, int ms,
                 QStringList *heard = nullptr)
{
    QElapsedTimer clock;
    clock.start();
    while (true) {
        // Each round takes whatever notices are pending and adds them to `heard`. With ms = 0 this
        // makes one pass, which drains the pending notices into `heard` without waiting.
        const QStringList tables = listener.takeChangeNotices();
        if (heard)
            *heard += tables;
        if (tables.contains(table))
            return true;
        const qint64 left = ms - clock.elapsed();
        if (left <= 0)
            return false;
        // Waits until the socket is readable or the time left runs out. The result of poll is not
        // checked: either way the loop takes notices again and rechecks the clock.
        pollfd fd {listener.changeNoticeSocket(), POLLIN, 0};
        ::poll(&fd, 1, int(left));
    }
}

// Each test gets its own temporary server database in SetUp, owned by the unique_ptr.
class ServerConcurrency : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_book = std::make_unique<testsupport::TempDatabase>(
            testsupport::TempDatabase::Engine::Server);
    }
    std::unique_ptr<testsupport::TempDatabase> m_book;
};

TEST_F(ServerConcurrency, FiveClientsLoseNothingAndTheFiguresAgree)
{
    // A separate connection from the fixture's own db. The takeChangeNotices call below discards
    // anything pending from setup, so `heard` holds only what the children's commits caused.
    const auto listener = m_book->openAnother();
    ASSERT_GE(listener->changeNoticeSocket(), 0);
    listener->takeChangeNotices();

    std::vector<std::unique_ptr<QProcess>> clients;
    for (int k = 0; k < Clients; ++k) {
        auto client = std::make_unique<QProcess>();
        // Keeps stderr apart from stdout, so readLine sees only the child's "ready" line and error
        // text comes from stderr for the failure messages.
        client->setProcessChannelMode(QProcess::SeparateChannels);
        client->start(
            QStringLiteral(PELORA_SERVER_CLIENT),
            {m_book->serverAddress().uri, QString::number(k), QString::number(EntriesPerClient)});
        clients.push_back(std::move(client));
    }
    // Every child must print "ready" before any gets "go". By then all have connected and looked
    // up their categories, so their bookings overlap.
    for (auto &client : clients) {
        ASSERT_TRUE(client->waitForReadyRead(60000))
            << client->readAllStandardError().toStdString();
        ASSERT_EQ(client->readLine().trimmed(), "ready")
            << client->readAllStandardError().toStdString();
    }
    // Started only once all children are ready, so bookingMs counts booking time and not process
    // start-up.
    QElapsedTimer clock;
    clock.start();
    for (auto &client : clients)
        client->write("go\n");

    // While they book, this member's connection hears of their tables.
    QStringList heard;
    // Waits up to 2 s for a loan notice while the children run. The result is ignored here,
    // because what was collected is checked after the children exit.
    heardWithin(*listener, QStringLiteral("s_jie"), 2000, &heard);
    for (int k = 0; k < Clients; ++k) {
        QProcess &client = *clients[k];
        ASSERT_TRUE(client.waitForFinished(300000)) << "client " << k << " still running";
        EXPECT_EQ(client.exitCode(), 0) << client.readAllStandardError().toStdString();
    }
    const qint64 bookingMs = clock.elapsed();
    // One more pass without waiting, so notices from the last commits also land in `heard`.
    heardWithin(*listener, QString(), 0, &heard);
    for (const char *table : {"s_shouru", "s_zhanghistory", "s_jie", "z_zhanghu"})
        EXPECT_TRUE(heard.contains(QString::fromLatin1(table))) << table;
    std::printf("%d clients x %d entries booked in %lld ms\n", Clients, EntriesPerClient,
                static_cast<long long>(bookingMs));

    // Every row once: per client and kind, the count, the distinct tags and the sum.
    store::Connection &db = m_book->db();
    // Rounded up because i starts at 0. For 2000 entries: (2000+19)/20 = 100 transfers and
    // (2000+49)/50 = 40 loans; for 400 entries, 20 and 8.
    const int transfers = (EntriesPerClient + 19) / 20;
    const int loans = (EntriesPerClient + 49) / 50;
    struct Kind
    {
        const char *table, *tagColumn, *tag, *amountColumn;
        int rows;
    };
    // Each child writes notes as c<client><letter><i>, so a LIKE pattern such as c1e% selects
    // exactly client 1's entries. The amount column named here is the one the sum is checked on.
    const Kind kinds[] = {{"s_shouru", "s_other", "e", "s_jine", EntriesPerClient},
                          {"s_zhanghistory", "other", "t", "zXmoney", transfers},
                          {"s_jie", "j_other", "l", "j_chuMoney", loans}};
    for (int k = 0; k < Clients; ++k) {
        qint64 entryUnits = 0;
        // Mirrors the child's entry amount, 10000 * (client + 1) + 100 * (i % 97). For client 0
        // and i = 98, that is 10000 + 100 = 10100 units.
        for (int i = 0; i < EntriesPerClient; ++i)
            entryUnits += 10000 * (k + 1) + 100 * (i % 97);
        const qint64 expectedUnits[]
            = {entryUnits, qint64(transfers) * 10000 * (k + 1), qint64(loans) * 50000 * (k + 1)};
        for (int n = 0; n < 3; ++n) {
            const Kind &kind = kinds[n];
            SCOPED_TRACE(QStringLiteral("client %1, %2")
                             .arg(k)
                             .arg(QString::fromLatin1(kind.table))
                             .toStdString());
            const QString where
                = QStringLiteral(" from %1 where %2 like :tag")
                      .arg(QString::fromLatin1(kind.table), QString::fromLatin1(kind.tagColumn));
            const store::Params tag {
                {QStringLiteral("tag"),
                 QStringLiteral("c%1%2%").arg(k).arg(QString::fromLatin1(kind.tag))}};
            // The count equals the expected rows and the count of distinct tags equals it too.
            // Together these show no row was lost or written twice.
            EXPECT_EQ(scalar(db, QStringLiteral("select count(*)") + where, tag).toInt(),
                      kind.rows);
            EXPECT_EQ(scalar(db,
                             QStringLiteral("select count(distinct %1)")
                                     .arg(QString::fromLatin1(kind.tagColumn))
                                 + where,
                             tag)
                          .toInt(),
                      kind.rows);
            const auto sum = store::Money::fromVariant(
                scalar(db,
                       QStringLiteral("select sum(%1)").arg(QString::fromLatin1(kind.amountColumn))
                           + where,
                       tag));
            ASSERT_TRUE(sum.has_value());
            EXPECT_EQ(sum->units(), expectedUnits[n]);
        }
    }

    // Each check on its own, so that one that cannot run does not hide the other.
    const auto expectNone = [](const char *what, const std::function<QStringList()> &check) {
        // Catches anything the check throws and records it as a failure, so the remaining check
        // still runs.
        try {
            EXPECT_EQ(check(), QStringList()) << what;
        } catch (const std::exception &e) {
            ADD_FAILURE() << what << ": " << e.what();
        }
    };
    // The totals as the main window leaves them, against the full rebuild from every row
    // (run in a transaction that is rolled back).
    store::Query refresh(db);
    // Brings the kept totals up to date the way the main window does before they are read.
    accounts::rebuildAccountTotals(refresh);
    const QString totals = QStringLiteral(
        "select id,z_shouru,z_zhichu,z_jieru,z_jiechu,z_zhuanru,z_zhuanchu,z_yue from z_zhanghu "
        "order by id");
    const QStringList kept = rowsAsText(db, totals);
    {
        // Never committed. The full rebuild from accountTotalsStatements is compared inside the
        // scope, before the transaction is undone on leaving it.
        store::Transaction rebuild(db);
        for (const QString &statement : accounts::accountTotalsStatements())
            db.exec(statement);
        EXPECT_EQ(kept, rowsAsText(db, totals));
    }
    expectNone("account totals against a fresh rebuild",
               [&] { return accounts::accountTotalsDifferences(db); });
    expectNone("kept sums against a fresh count", [&] { return store::kept::differences(db); });
}

TEST_F(ServerConcurrency, AnotherConnectionHearsEachCommitWithinASecond)
{
    const auto writer = m_book->openAnother();
    const auto listener = m_book->openAnother();
    listener->takeChangeNotices();
    ledger::statements::EntryValues values;
    values.categoryId = 2;
    values.amount = store::Money::fromUnits(12345);
    values.memberId = 1;
    values.accountId = 1;
    values.date = QDate(2026, 2, 1);
    qint64 slowestMs = 0;
    // Twenty separate inserts, each outside a transaction. Every one must be heard within 1000 ms,
    // and the slowest wait is printed.
    for (int i = 0; i < 20; ++i) {
        values.note = QStringLiteral("n%1").arg(i);
        writer->exec(ledger::statements::insertEntry(values, store::EntryClass::Expenditure));
        QElapsedTimer clock;
        clock.start();
        EXPECT_TRUE(heardWithin(*listener, QStringLiteral("s_shouru"), 1000)) << "commit " << i;
        slowestMs = std::max(slowestMs, clock.elapsed());
    }
    std::printf("slowest notice: %lld ms\n", static_cast<long long>(slowestMs));
    // Its own commits are not news to a connection.
    writer->takeChangeNotices();
    writer->exec(ledger::statements::insertEntry(values, store::EntryClass::Expenditure));
    EXPECT_FALSE(heardWithin(*writer, QStringLiteral("s_shouru"), 300));
}

} // namespace
