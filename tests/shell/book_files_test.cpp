// The main window and the book's files: a book left readable by others is made the
// owner's alone at start with a note in the status line, and the day's automatic
// backup is keyed with the key the book was opened with (its own password, if any).
#include "settings/data_maintenance.h"
#include "shell/main_window.h"
#include "store/book_key.h"
#include "store/clock.h"
#include "store/data_module.h"
#include "store/rekey.h"
#include "temp_database.h"
#include "widgets/message_service.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using namespace Qt::StringLiterals;

const QString Password = QString::fromLatin1(testsupport::TempDatabase::Password);

// Returns the permission bits of the file via POSIX stat, masked with 07777 so type bits drop out
// (a regular file's 0100600 gives 0600); a failed stat yields 0xffff, which matches no expected
// mode, so a missing file fails the check.
unsigned modeOf(const QString &path)
{
    struct stat st
    {
    };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0xffff;
}

class BookFilesAtStart : public ::testing::Test
{
protected:
    // The temporary book is closed so that each test opens it itself through DataModule.
    BookFilesAtStart() { t.close(); }

    // The page factory hands back an empty QWidget, so only the window's own start-up work runs;
    // the 50 ms wait lets work queued after show take place before the test looks.
    std::unique_ptr<shell::MainWindow> start(store::DataModule &data, bool autoBackup)
    {
        store::AppSettings settings;
        settings.databasePassword = Password;
        settings.autoBackup = autoBackup;
        auto w = std::make_unique<shell::MainWindow>(
            shell::MainWindow::Services {data,
                                         messages,
                                         clock,
                                         settings,
                                         [](const QUrl &) {},
                                         [] { return true; },
                                         [](shell::PageId, const shell::PageContext &,
                                            QWidget *parent) { return new QWidget(parent); },
                                         {}});
        w->show();
        QTest::qWait(50);
        return w;
    }

    testsupport::TempDatabase t;
    widgets::ScriptedMessageService messages;
    // A fixed clock makes clock.today() give the same backup name to the window and to the test.
    store::FixedClock clock {QDateTime(QDate(2026, 12, 13), QTime(8, 5, 9))};
};

TEST_F(BookFilesAtStart, ABookReadableByOthersIsTightenedWithANote)
{
    // Mode 0644 lets group and others read the book, which the window must narrow at start.
    ASSERT_EQ(::chmod(QFile::encodeName(t.path()).constData(), 0644), 0);
    store::DataModule data(t.path(), Password);
    auto w = start(data, false);
    EXPECT_EQ(modeOf(t.path()), 0600u);
    EXPECT_EQ(modeOf(store::DataModule::lockPath(t.path())), 0600u);
    EXPECT_TRUE(w->statusText().contains(u"只有你能读写"_s)) << w->statusText().toStdString();
}

TEST_F(BookFilesAtStart, AnOwnerOnlyBookStartsWithoutANote)
{
    ASSERT_EQ(::chmod(QFile::encodeName(t.path()).constData(), 0600), 0);
    store::DataModule data(t.path(), Password);
    auto w = start(data, false);
    EXPECT_TRUE(w->statusText().isEmpty()) << w->statusText().toStdString();
}

TEST_F(BookFilesAtStart, TheAutomaticBackupIsKeyedWithTheBooksOwnPassword)
{
    // Once the book has its own key, opening with the settings password only reports
    // needsBookPassword, and openWithKey must supply the book's key.
    store::rekeyBook(t.path(), Password, u"家里的密码"_s);
    store::DataModule data(t.path(), Password);
    ASSERT_TRUE(data.needsBookPassword());
    data.openWithKey(u"家里的密码"_s);
    ASSERT_TRUE(data.isConnected());
    auto w = start(data, true);
    const QString backup
        = QDir(settings::backupFolder(t.path())).filePath(settings::autoBackupName(clock.today()));
    // The automatic backup runs on its own thread, so the test polls for its file for up to 30
    // seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(backup); }, 30000));
    QTest::qWait(200); // the thread ends
    EXPECT_TRUE(store::keyOpens(backup, u"家里的密码"_s));
    EXPECT_FALSE(store::keyOpens(backup, Password));
    EXPECT_EQ(modeOf(backup), 0600u);
    // The backup folder is left searchable by its owner only, as the backup file is readable only
    // by its owner.
    EXPECT_EQ(modeOf(settings::backupFolder(t.path())), 0700u);
}

} // namespace
