// The book's own password: re-encryption under another key, opening a book that has
// one, the key the tools read, and the owner-only modes of what the store makes.
#include "settings/data_maintenance.h"
#include "store/backup.h"
#include "store/book_key.h"
#include "store/book_lock.h"
#include "store/connection.h"
#include "store/data_module.h"
#include "store/file_modes.h"
#include "store/query.h"
#include "store/rekey.h"
#include "store/store_error.h"
#include "temp_database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using testsupport::TempDatabase;

// The test books are created with this password; tests also pass it as the default key that a book
// without its own password opens with.
const QString DefaultKey = QString::fromLatin1(TempDatabase::Password);

// Opens the book read-only with the given key and counts the rows of one table. The fixture
// records this count once, so each later open can show that the data came through a re-encryption
// unchanged. A key that does not open the file makes Connection::open throw, so no count is
// returned for it.
qint64 categoryCount(const QString &path, const QString &key)
{
    auto db = store::Connection::open(path, key, store::Connection::OpenMode::ReadOnly);
    store::Query q(*db);
    q.open(store::Statement {QStringLiteral("select count(*) from s_fenlei"), {}});
    return q.field(0).asInteger();
}

// Returns the permission and special bits (the low twelve, e.g. 0600 or 0700) and drops the
// file-type bits. A path stat cannot read gives 0xffff, which no value masked with 07777 can
// equal, so a missing file fails every mode check instead of matching one.
unsigned modeOf(const QString &path)
{
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0xffff;
    return st.st_mode & 07777;
}

// Sets the process's umask for one test.
class Umask
{
public:
    // umask returns the mask it replaced, so the constructor keeps it for the destructor to put
    // back. Copying is deleted so exactly one object restores it; the mask is process-wide while
    // the guard lives.
    explicit Umask(mode_t mask) : m_saved(::umask(mask)) { }
    ~Umask() { ::umask(m_saved); }
    Umask(const Umask &) = delete;
    Umask &operator=(const Umask &) = delete;

private:
    mode_t m_saved;
};

class BookPassword : public ::testing::Test
{
protected:
    // Takes the category count before the test body runs, then closes the temporary book so the
    // path-based calls under test open the file themselves.
    BookPassword()
    {
        categories = categoryCount(book.path(), DefaultKey);
        book.close();
    }
    TempDatabase book;
    qint64 categories = 0;
};

TEST_F(BookPassword, SetChangeAndRemoveEachOpenOnlyWithTheNewKey)
{
    // The steps are chained so each step's new key is the next step's old key. The sequence sets a
    // password, changes it to one holding both quote characters, and changes it back to the
    // default key, covering set, change and remove in one loop.
    const struct
    {
        QString from, to;
    } steps[] = {{DefaultKey, QStringLiteral("家里的密码1")},
                 {QStringLiteral("家里的密码1"), QStringLiteral("another 'quoted\" one")},
                 {QStringLiteral("another 'quoted\" one"), DefaultKey}};
    for (const auto &step : steps) {
        SCOPED_TRACE(step.to.toStdString());
        store::rekeyBook(book.path(), step.from, step.to);
        EXPECT_FALSE(store::keyOpens(book.path(), step.from));
        EXPECT_TRUE(store::keyOpens(book.path(), step.to));
        EXPECT_EQ(categoryCount(book.path(), step.to), categories);
        // The part file written during re-encryption must not be left next to the book after a
        // step.
        EXPECT_FALSE(QFileInfo::exists(store::rekeyPartPath(book.path())));
    }
}

TEST_F(BookPassword, AWrongOldKeyChangesNothing)
{
    // A wrong old key throws before anything is replaced: the book still opens with the default
    // key and no part file remains.
    EXPECT_THROW(store::rekeyBook(book.path(), QStringLiteral("wrong"), QStringLiteral("new")),
                 store::StoreError);
    EXPECT_TRUE(store::keyOpens(book.path(), DefaultKey));
    EXPECT_FALSE(QFileInfo::exists(store::rekeyPartPath(book.path())));
}

TEST_F(BookPassword, AnEmptyKeyIsRefused)
{
    // An empty key would leave the book unencrypted.
    EXPECT_THROW(store::rekeyBook(book.path(), DefaultKey, QString()), store::StoreError);
    // A refused empty key leaves the book as it was.
    EXPECT_TRUE(store::keyOpens(book.path(), DefaultKey));
}

// After rekeying, the default key given to the DataModule no longer opens the book, so it reports
// needsBookPassword instead of a start-up failure. A wrong key keeps that state; the right key
// connects and becomes data.key().
TEST_F(BookPassword, TheDataModuleAsksForTheBooksOwnPasswordAndOpensWithIt)
{
    store::rekeyBook(book.path(), DefaultKey, QStringLiteral("own"));
    store::DataModule data(book.path(), DefaultKey);
    EXPECT_TRUE(data.needsBookPassword());
    data.openWithKey(QStringLiteral("not it"));
    EXPECT_TRUE(data.needsBookPassword());
    data.openWithKey(QStringLiteral("own"));
    EXPECT_FALSE(data.needsBookPassword());
    EXPECT_FALSE(data.startupFailed()) << data.startupError().toStdString();
    EXPECT_TRUE(data.isConnected());
    EXPECT_EQ(data.key(), QStringLiteral("own"));
}

TEST_F(BookPassword, ABookWithoutItsOwnPasswordOpensWithTheDefaultKeyAsBefore)
{
    store::DataModule data(book.path(), DefaultKey);
    EXPECT_FALSE(data.needsBookPassword());
    EXPECT_TRUE(data.isConnected());
}

TEST_F(BookPassword, ABackupMadeBeforeAPasswordChangeRestoresWithTheOldPassword)
{
    // The backup's connection lives in its own scope, so it is closed before rekeyBook replaces
    // the file.
    const QString backup = QDir(book.dir()).filePath(QStringLiteral("before.bak"));
    {
        auto db = store::Connection::open(book.path(), DefaultKey);
        settings::backupDatabase(*db, DefaultKey, backup);
    }
    store::rekeyBook(book.path(), DefaultKey, QStringLiteral("new one"));
    // The backup still has the key it was made with, so the new password does not open it and
    // staging with a wrong backup password throws. The third argument of stageReplacement is the
    // book's current password and the fourth is the backup's.
    EXPECT_FALSE(settings::opensWithPassword(backup, QStringLiteral("new one")));
    EXPECT_THROW(settings::stageReplacement(backup, book.path(), QStringLiteral("new one"),
                                            QStringLiteral("guess")),
                 settings::MaintenanceError);
    const QString staged
        = settings::stageReplacement(backup, book.path(), QStringLiteral("new one"), DefaultKey);
    settings::putInPlace(staged, book.path());
    // The restored book is keyed with the book's current password.
    EXPECT_EQ(categoryCount(book.path(), QStringLiteral("new one")), categories);
    // The old default key no longer opens the restored book.
    EXPECT_FALSE(store::keyOpens(book.path(), DefaultKey));
}

// ---- the tools' key ------------------------------------------------------------------

TEST(ToolBookKey, PasswordFileOptionIsTakenOutOfTheArguments)
{
    // Each case gives the arguments, what must remain of them, and the file name expected back.
    // The option is taken as two words or after "=", its value may hold a space, and without the
    // option an empty string comes back.
    const struct
    {
        QStringList in;
        QStringList rest;
        QString file;
    } cases[] = {
        {{QStringLiteral("tool"), QStringLiteral("a.dll")},
         {QStringLiteral("tool"), QStringLiteral("a.dll")},
         {}},
        {{QStringLiteral("tool"), QStringLiteral("--password-file"), QStringLiteral("pw.txt"),
          QStringLiteral("a.dll")},
         {QStringLiteral("tool"), QStringLiteral("a.dll")},
         QStringLiteral("pw.txt")},
        {{QStringLiteral("tool"), QStringLiteral("a.dll"), QStringLiteral("--password-file=p w")},
         {QStringLiteral("tool"), QStringLiteral("a.dll")},
         QStringLiteral("p w")},
    };
    for (const auto &c : cases) {
        QStringList args = c.in;
        EXPECT_EQ(store::takePasswordFileOption(args), c.file);
        EXPECT_EQ(args, c.rest);
    }
    // The option as the last argument, with no value after it, throws rather than returning an
    // empty name.
    QStringList dangling {QStringLiteral("tool"), QStringLiteral("--password-file")};
    EXPECT_THROW(store::takePasswordFileOption(dangling), store::StoreError);
}

TEST_F(BookPassword, ToolsTakeTheKeyFromThePasswordFileOnly)
{
    const QString file = QDir(book.dir()).filePath(QStringLiteral("pw.txt"));
    // Rewrites the password file from scratch so each step sees only its own bytes. An ASSERT
    // inside a lambda leaves only the lambda, so a failed open is reported but the test goes on.
    const auto writeFile = [&](const QByteArray &bytes) {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes);
    };
    // Without its own password the default key is used and no file is read.
    EXPECT_EQ(store::toolBookKey(book.path(), DefaultKey, QStringLiteral("/nonexistent")),
              DefaultKey);

    // From here the default key no longer opens the book, so toolBookKey has to read the file.
    store::rekeyBook(book.path(), DefaultKey, QStringLiteral("账本密码"));
    // The trailing CR LF is not part of the key: the returned key is the text without its line
    // end.
    writeFile("账本密码\r\n");
    EXPECT_EQ(store::toolBookKey(book.path(), DefaultKey, file), QStringLiteral("账本密码"));
    writeFile("wrong\n");
    // A file whose key does not open the book throws a WrongPassword error whose message starts
    // with the shared wrong-password text.
    try {
        store::toolBookKey(book.path(), DefaultKey, file);
        ADD_FAILURE() << "a wrong password was taken";
    } catch (const store::StoreError &e) {
        EXPECT_EQ(e.kind(), store::StoreError::Kind::WrongPassword);
        EXPECT_TRUE(e.message().startsWith(store::wrongBookPasswordMessage()));
    }
    // No terminal (ctest's stdin) and no file: it says how to give the password.
    if (!::isatty(0)) {
        // Checked only when standard input is not a terminal, the case the comment above
        // describes.
        try {
            store::toolBookKey(book.path(), DefaultKey, QString());
            ADD_FAILURE() << "no password was asked for";
        } catch (const store::StoreError &e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("--password-file")));
        }
    }
}

// ---- file modes -----------------------------------------------------------------------

class FileModes : public ::testing::TestWithParam<mode_t>
{
};

// Runs once per umask listed below. With a mask of 0 nothing is masked, so 0600 files and 0700
// folders can come only from the modes the store sets itself.
TEST_P(FileModes, EverythingTheStoreMakesIsTheOwnersAloneWhateverTheUmask)
{
    // The guard lives for the whole test, so every file below is made under the chosen mask, which
    // is restored when the test ends.
    const Umask mask(GetParam());
    TempDatabase book;
    const QString dir = book.dir();
    store::makeFilePrivate(book.path()); // as pelora-initdb leaves it

    // Taking the lock creates the lock file at the path BookLock::path derives from the book; that
    // file must be owner-only too.
    const store::BookLock lock(book.path());
    ASSERT_TRUE(lock.held());
    EXPECT_EQ(modeOf(store::BookLock::path(book.path())), 0600u);

    const QString plain = QDir(dir).filePath(QStringLiteral("plain.bak"));
    store::backupDatabase(book.db(), plain, DefaultKey);
    EXPECT_EQ(modeOf(plain), 0600u);

    const QString copy = settings::safetyCopy(book.db(), DefaultKey, QStringLiteral("test"),
                                              QDateTime(QDate(2026, 1, 2), QTime(3, 4)));
    EXPECT_EQ(modeOf(copy), 0600u);
    // The folder the settings layer keeps safety copies in must be 0700, not only the copy inside
    // it.
    EXPECT_EQ(modeOf(settings::backupFolder(book.path())), 0700u);

    const QString staged = settings::stageReplacement(copy, book.path(), DefaultKey);
    EXPECT_EQ(modeOf(staged), 0600u);
    // The staged file is discarded so nothing staged is left in the folder.
    settings::discardStaged(staged);

    const QString nested = QDir(dir).filePath(QStringLiteral("a/b"));
    // Both levels are new here, so 0700 on "a" as well as on "a/b" shows each folder created along
    // the way is made private, not only the last.
    ASSERT_TRUE(store::makePrivateFolder(nested));
    EXPECT_EQ(modeOf(nested), 0700u);
    EXPECT_EQ(modeOf(QDir(dir).filePath(QStringLiteral("a"))), 0700u);

    book.close();
    // A part file watched midway through a re-encryption.
    const QString part = store::rekeyPartPath(book.path());
    // Zero means no mode was captured, which fails the check below.
    unsigned partMode = 0;
    // The mode is read at the first progress report strictly between 0 and 100, when the part file
    // exists but is not yet complete; later reports leave the captured mode alone.
    store::writeRekeyedCopy(book.path(), DefaultKey, part, QStringLiteral("x"), [&](int percent) {
        if (percent > 0 && percent < 100 && partMode == 0)
            partMode = modeOf(part);
    });
    EXPECT_EQ(partMode, 0600u);
    // After the part file replaces the book, the book itself is still 0600.
    store::putInPlace(part, book.path());
    EXPECT_EQ(modeOf(book.path()), 0600u);
}

// 022 leaves group and others read access, 077 removes all their access, and 0 removes none.
INSTANTIATE_TEST_SUITE_P(Umasks, FileModes, ::testing::Values(mode_t(022), mode_t(077), mode_t(0)));

// The file is made 0644 first so there is something to tighten. tightenFile returns true only when
// it changed the mode: true once, then false when the file is already 0600, and false for a
// missing file.
TEST(FileModesOfOldFiles, ABookReadableByOthersIsTightenedOnce)
{
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath(QStringLiteral("fmy.dll"));
    QFile(file).open(QIODevice::WriteOnly);
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0644), 0);
    EXPECT_TRUE(store::tightenFile(file));
    EXPECT_EQ(modeOf(file), 0600u);
    EXPECT_FALSE(store::tightenFile(file));
    EXPECT_FALSE(store::tightenFile(QDir(dir.path()).filePath(QStringLiteral("missing"))));
}

} // namespace
