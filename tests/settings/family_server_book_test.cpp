// The settings page on a server book: no book password or trash, a backup that is a
// normal encrypted backup file, and a restore that replaces the family's book only
// after the user confirms it.
#include "server_cluster.h"
#include "settings/data_maintenance.h"
#include "settings/settings_page.h"
#include "settings_fixture.h"
#include "store/book_copy.h"

#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace Qt::StringLiterals;
using Kind = widgets::ScriptedMessageService::Kind;
using testsupport::ServerCluster;

// The whole text the restore must ask before it replaces the server book; the test compares the
// full message list against it, so the page's wording and this constant change together.
const QString RestoreQuestion
    = u"恢复将用备份替换全家共享的账本，其他家庭成员的新记录会丢失。确定要恢复吗？"_s;

class ServerBookSettings : public ::testing::Test
{
protected:
    ServerBookSettings()
    {
        // Each test gets a fresh database on the shared test server. Uploading the local starter
        // book into it gives the page a server book with the starter's categories and accounts.
        const store::ServerAddress address = ServerCluster::instance().newDatabase(u"page"_s);
        server = store::Connection::openServer(address);
        store::uploadBook(file.db(), *server);
        page = std::make_unique<settings::SettingsPage>(
            widgets::PageContext {*server, messages, clock, shell});
        // The wipe's safety copy lands in the temporary folder, which is where
        // WipeKeepsASafetyCopy looks for it.
        page->serverBackupFolder = folder.filePath(u"backups"_s);
        // Qt reports the children of a window that was never shown as hidden, so the isVisible
        // checks need this.
        page->resize(773, 486);
        page->show();
    }

    void click(const char *name)
    {
        auto *button = page->findChild<QPushButton *>(QString::fromLatin1(name));
        // An ASSERT inside this helper leaves only the helper, and the test goes on; the streamed
        // name tells which button was missing.
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // Adds one server entry of the given amount in the lowest-numbered class Z category, with
    // member 1 and account 1.
    void book(double amount)
    {
        server->exec(store::Statement {
            u"insert into s_shouru (f_fenleiid,s_jine,s_userid,s_other,s_zhanghuid,s_date,"
            u"f_class) select min(id), :a, 1, 'x', 1, '2026-12-01', 'Z' from v_fenlei "
            u"where f_class='Z'"_s,
            {{u"a"_s, amount}}});
    }

    qint64 entries() { return settingstest::scalar(*server, u"select count(*) from s_shouru"_s); }

    testsupport::TempDatabase file;
    std::unique_ptr<store::Connection> server;
    widgets::ScriptedMessageService messages;
    store::FixedClock clock {QDateTime(QDate(2026, 12, 13), QTime(9, 0))};
    settingstest::FakeShell shell;
    QTemporaryDir folder;
    // Declared last, so it is destroyed first, before the connection, messages, clock and shell it
    // was given.
    std::unique_ptr<settings::SettingsPage> page;
};

TEST_F(ServerBookSettings, NoBookPassword)
{
    for (const char *name : {"b_bookPassword"})
        EXPECT_FALSE(page->findChild<QPushButton *>(QString::fromLatin1(name))->isVisible())
            << name;
    EXPECT_TRUE(page->findChild<QPushButton *>(u"b_familyServer"_s)->isVisible());
}

TEST_F(ServerBookSettings, BackupThenRestoreOnlyWhenConfirmed)
{
    book(12.5);
    const QString backup = folder.filePath(u"family.bak"_s);
    page->chooseBackupFile = [&] { return backup; };
    click("Button5");
    ASSERT_EQ(messages.texts(), QStringList {u"数据库备份成功!"_s});
    // A normal backup: it opens with the key and is a sound book of this program.
    EXPECT_NO_THROW(settings::verifyDatabaseFile(backup, settingstest::password()));
    EXPECT_FALSE(QFile::exists(backup + u".part"_s));

    // This entry is added after the backup, so the server now holds two entries while the backup
    // holds only the 12.5 one.
    book(30);
    page->chooseRestoreFile = [&] { return backup; };
    messages.clear();
    messages.answer(false);
    click("Button6");
    EXPECT_EQ(messages.texts(), QStringList {RestoreQuestion});
    EXPECT_EQ(entries(), 2) << "declined: the family's book stays";
    EXPECT_FALSE(shell.ended);

    messages.clear();
    messages.answer(true);
    click("Button6");
    EXPECT_TRUE(messages.texts(Kind::Error).isEmpty())
        << messages.texts().join(u'\n').toStdString();
    EXPECT_EQ(entries(), 1);
    // scalar returns an integer, so the sum is multiplied by 10. Only the 12.5 entry from the
    // backup gives 125; the later 30 still being there would give 425.
    EXPECT_EQ(settingstest::scalar(*server, u"select sum(s_jine) * 10 from s_shouru"_s), 125);
    EXPECT_TRUE(shell.ended);
}

// The wipe keeps its safety copy of the family's book first.
TEST_F(ServerBookSettings, WipeKeepsASafetyCopy)
{
    book(9);
    messages.answer(true);
    // Button7 asks a question, answered yes above, and shows the panel; Button9 confirms the wipe.
    click("Button7");
    click("Button9");
    EXPECT_EQ(messages.texts(Kind::Notice).size(), 1) << messages.texts().join(u'\n').toStdString();
    EXPECT_TRUE(messages.texts(Kind::Error).isEmpty())
        << messages.texts().join(u'\n').toStdString();
    EXPECT_EQ(entries(), 0);
    // The safety copy's name is not fixed, so any .bak file in the backups folder counts, and
    // there must be exactly one.
    const QStringList copies = QDir(folder.filePath(u"backups"_s)).entryList({u"*.bak"_s});
    ASSERT_EQ(copies.size(), 1);
    EXPECT_NO_THROW(settings::verifyDatabaseFile(
        QDir(folder.filePath(u"backups"_s)).filePath(copies.first()), settingstest::password()));
    EXPECT_TRUE(shell.ended);
}

// A file that is not a book of this program is refused before the server is touched.
TEST_F(ServerBookSettings, RestoreOfAForeignFileChangesNothing)
{
    book(5);
    // Opens with the key, but holds no book.
    const QString junk = folder.filePath(u"empty.bak"_s);
    // The file is made with the book's own password, so it opens, and only the check for a book
    // can refuse it.
    store::Connection::create(junk, settingstest::password())
        ->execNative(u"create table t (x integer)"_s);
    page->chooseRestoreFile = [&] { return junk; };
    // Every question is answered yes, so the refusal can only come from the file check.
    messages.setDefaultAnswer(true);
    click("Button6");
    EXPECT_EQ(messages.texts(Kind::Error).size(), 1);
    EXPECT_EQ(entries(), 1);
    EXPECT_FALSE(shell.ended);
}

} // namespace
