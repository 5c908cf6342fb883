// 家庭共享: the dialog refuses what would lose a family's book or cannot work (an upload
// into a database that holds a book, a server that cannot be reached), uploads into an
// empty database with the figures checked, joins, and goes back to the local file.
#include "server_cluster.h"
#include "settings/family_server_dialog.h"
#include "settings_fixture.h"
#include "store/book_copy.h"
#include "store/server_profile.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;
using Kind = widgets::ScriptedMessageService::Kind;
using testsupport::ServerCluster;

class FamilyServerDialogTest : public ::testing::Test
{
protected:
    // A database of the test server, empty or holding a starter book.
    QString serverDatabase(bool holdingBook)
    {
        const store::ServerAddress address = ServerCluster::instance().newDatabase(u"family"_s);
        if (holdingBook) {
            testsupport::TempDatabase other;
            auto server = store::Connection::openServer(address);
            store::uploadBook(other.db(), *server);
        }
        return ServerCluster::databaseName(address);
    }

    void open(const QString &host, const QString &database)
    {
        dialog = std::make_unique<settings::FamilyServerDialog>(
            widgets::PageContext {book.db(), messages, clock, shell}, profiles);
        dialog->findChild<QLineEdit *>(u"e_host"_s)->setText(host);
        dialog->findChild<QSpinBox *>(u"e_port"_s)->setValue(ServerCluster::instance().port());
        dialog->findChild<QLineEdit *>(u"e_database"_s)->setText(database);
        dialog->findChild<QLineEdit *>(u"e_user"_s)->setText(ServerCluster::superuser());
    }

    void click(const char *name)
    {
        auto *button = dialog->findChild<QPushButton *>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        ASSERT_TRUE(button->isEnabled()) << name;
        QTest::mouseClick(button, Qt::LeftButton);
        QCoreApplication::processEvents();
    }

    qint64 serverEntries(const QString &database)
    {
        return ServerCluster::instance()
            .psql(database, u"select count(*) from s_shouru"_s)
            .trimmed()
            .toLongLong();
    }

    QString socketFolder() { return ServerCluster::instance().socketDir(); }

    testsupport::TempDatabase book;
    widgets::ScriptedMessageService messages;
    store::FixedClock clock {QDateTime(QDate(2026, 12, 13), QTime(9, 0))};
    settingstest::FakeShell shell;
    QTemporaryDir configFolder;
    store::ServerProfiles profiles {configFolder.path()};
    std::unique_ptr<settings::FamilyServerDialog> dialog;
};

// Every way of reaching a server that is not there says the store's message, saves
// nothing and keeps the local file.
TEST_F(FamilyServerDialogTest, UnreachableServerIsRefused)
{
    QTemporaryDir noServer; // a socket folder where no server listens
    for (const char *button : {"b_testConnection", "b_upload", "b_join"}) {
        SCOPED_TRACE(button);
        open(noServer.path(), u"family"_s);
        messages.clear();
        click(button);
        ASSERT_EQ(messages.messages().size(), 1);
        EXPECT_EQ(messages.messages().first().kind, Kind::Error);
        EXPECT_FALSE(messages.texts().first().isEmpty());
        EXPECT_TRUE(profiles.names().isEmpty());
        EXPECT_TRUE(profiles.current().isEmpty());
        EXPECT_FALSE(shell.ended);
    }
}

TEST_F(FamilyServerDialogTest, TestConnectionSaysSoAndSavesNothing)
{
    open(socketFolder(), serverDatabase(false));
    click("b_testConnection");
    EXPECT_EQ(messages.texts(Kind::Notice), QStringList {u"连接成功"_s});
    EXPECT_TRUE(profiles.names().isEmpty());
}

// A database that already holds a book is never written by an upload.
TEST_F(FamilyServerDialogTest, UploadIntoDatabaseHoldingBookIsRefused)
{
    const QString database = serverDatabase(true);
    // The local book differs from the server's.
    book.db().exec(store::Statement {
        u"insert into s_shouru (f_fenleiid,s_jine,s_userid,s_other,s_zhanghuid,s_date,f_class) "
        u"select min(id), 7, 1, 'local', (select min(id) from z_zhanghu), '2026-12-01', 'Z' "
        u"from v_fenlei where f_class='Z'"_s,
        {}});
    const qint64 before = serverEntries(database);
    messages.setDefaultAnswer(true);
    open(socketFolder(), database);
    click("b_upload");
    ASSERT_EQ(messages.texts(Kind::Error).size(), 1);
    EXPECT_TRUE(messages.texts(Kind::Error).first().contains(u"已经有账本"_s));
    EXPECT_TRUE(messages.texts(Kind::Question).isEmpty()) << "refused before asking";
    EXPECT_EQ(serverEntries(database), before);
    EXPECT_TRUE(profiles.current().isEmpty());
}

// Upload: the figures agree, the server becomes the book of the next start; 取消 keeps
// the program open. 断开 goes back to the local file and may end the program.
TEST_F(FamilyServerDialogTest, UploadThenDisconnect)
{
    book.db().exec(store::Statement {
        u"insert into s_shouru (f_fenleiid,s_jine,s_userid,s_other,s_zhanghuid,s_date,f_class) "
        u"select min(id), 12.5, 1, 'x', (select min(id) from z_zhanghu), '2026-12-01', 'Z' "
        u"from v_fenlei where f_class='Z'"_s,
        {}});
    const QString database = serverDatabase(false);
    open(socketFolder(), database);
    dialog->findChild<QLineEdit *>(u"e_password"_s)->setText(u"pw"_s);
    messages.answer(true);  // upload?
    messages.answer(false); // close the program now?
    click("b_upload");
    ASSERT_TRUE(messages.texts(Kind::Error).isEmpty())
        << messages.texts().join(u'\n').toStdString();
    ASSERT_EQ(messages.texts(Kind::Notice).size(), 1);
    EXPECT_TRUE(messages.texts(Kind::Notice).first().contains(u"一致"_s));
    EXPECT_TRUE(messages.texts(Kind::Question).last().contains(u"下次启动时生效"_s));
    EXPECT_EQ(serverEntries(database), 1);
    const QString name = dialog->profile().name();
    EXPECT_EQ(profiles.current(), name);
    EXPECT_EQ(profiles.address(name)->password, u"pw"_s);
    EXPECT_FALSE(shell.ended);

    messages.clear();
    messages.answer(true);
    click("b_disconnect");
    EXPECT_TRUE(profiles.current().isEmpty());
    EXPECT_TRUE(messages.texts(Kind::Question).first().contains(u"下次启动时生效"_s));
    EXPECT_TRUE(shell.ended);
}

// Join takes only a database that holds a book.
TEST_F(FamilyServerDialogTest, JoinNeedsABook)
{
    const struct
    {
        bool holdsBook;
        bool joined;
    } cases[] = {{false, false}, {true, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.holdsBook);
        messages.clear();
        messages.answer(true); // close the program now?
        shell.ended = false;
        open(socketFolder(), serverDatabase(c.holdsBook));
        click("b_join");
        EXPECT_EQ(messages.texts(Kind::Error).isEmpty(), c.joined);
        EXPECT_EQ(profiles.current() == dialog->profile().name(), c.joined);
        EXPECT_EQ(shell.ended, c.joined);
    }
}

} // namespace
