// The book's own password on the settings side: the prompt and its pause after wrong
// tries, opening a book at start (remembered or typed), the set/change/remove dialog
// and the re-encryption behind the settings page's button.
#include "settings/book_password_dialog.h"
#include "settings/book_password_prompt.h"
#include "settings/book_password_section.h"
#include "settings/book_unlock.h"
#include "settings/password_keeper.h"
#include "settings_fixture.h"
#include "store/book_key.h"
#include "store/data_module.h"
#include "store/rekey.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <map>

namespace {

using namespace Qt::StringLiterals;
using settings::BookPasswordPrompt;
using settingstest::password;

// The secret store as a map; counts what was asked of it.
class FakeKeeper final : public settings::PasswordKeeper
{
public:
    // When false, save refuses with the no-secret-store note, as on a system without a secret
    // store.
    bool running = true;
    std::map<QString, QString> kept;
    // Every method adds to this, so a test can prove the store was never consulted.
    int calls = 0;
    bool available() override
    {
        ++calls;
        return running;
    }
    std::optional<QString> find(const QString &book) override
    {
        ++calls;
        const auto it = kept.find(book);
        // An unknown book gives nullopt rather than an empty password.
        return it == kept.end() ? std::nullopt : std::optional<QString>(it->second);
    }
    QString save(const QString &book, const QString &pw) override
    {
        ++calls;
        // An empty string means saved; any text is the reason it was not.
        if (!running)
            return settings::noSecretStoreNote();
        kept[book] = pw;
        return {};
    }
    void forget(const QString &book) override
    {
        ++calls;
        kept.erase(book);
    }
};

template<typename T> T *child(QWidget *dialog, const QString &name)
{
    auto *w = dialog->findChild<T *>(name);
    // A missing child fails the test but still returns null to the caller.
    EXPECT_NE(w, nullptr) << name.toStdString();
    return w;
}

// Runs `steps` on the first dialog of type D that opens, once the event loop runs.
template<typename D> void whenOpen(std::function<void(D *)> steps)
{
    // A zero-delay timer fires only once an event loop runs. Armed before the call that shows the
    // dialog, it acts while that dialog waits for input.
    QTimer::singleShot(0, [steps] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *d = qobject_cast<D *>(w); d && d->isVisible()) {
                steps(d);
                return;
            }
        }
        // No visible dialog of type D existed when the timer fired.
        ADD_FAILURE() << "no dialog opened";
    });
}

void typeAndConfirm(QDialog *d, const QString &field, const QString &text)
{
    child<QLineEdit>(d, field)->setText(text);
    child<QPushButton>(d, u"b_ok"_s)->click();
}

TEST(WrongTryPause, FourTriesAreFreeThenEachPauseDoubles)
{
    settings::WrongTryPause pause;
    // Four free tries, then 5 s doubling on each wrong try, capped at 300: after 160 the next
    // double would be 320, which becomes 300.
    const int expected[] = {0, 0, 0, 0, 5, 10, 20, 40, 80, 160, 300, 300};
    for (const int seconds : expected)
        EXPECT_EQ(pause.recordWrong().count(), seconds);
    pause.reset();
    // reset restores the free tries, so the next wrong try costs nothing.
    EXPECT_EQ(pause.recordWrong().count(), 0);
}

TEST(BookPasswordPromptTest, WrongTriesSaySoAndTheFifthWaitsWithoutBlocking)
{
    int checks = 0;
    BookPasswordPrompt prompt(
        u"请输入账本密码："_s,
        [&](const QString &pw) {
            ++checks;
            return pw == u"right"_s;
        },
        BookPasswordPrompt::Remember::Offered);
    std::vector<std::chrono::seconds> pauses;
    std::function<void()> endPause;
    // Replaces the real wait with one the test ends itself by calling endPause.
    prompt.setPauseStarter([&](std::chrono::seconds s, std::function<void()> done) {
        pauses.push_back(s);
        endPause = std::move(done);
    });
    auto *field = child<QLineEdit>(&prompt, u"e_bookPassword"_s);
    auto *ok = child<QPushButton>(&prompt, u"b_ok"_s);
    auto *note = child<QLabel>(&prompt, u"l_bookPasswordNote"_s);
    for (int i = 0; i < 5; ++i)
        typeAndConfirm(&prompt, u"e_bookPassword"_s, u"wrong"_s);
    EXPECT_EQ(checks, 5);
    EXPECT_TRUE(note->text().contains(store::wrongBookPasswordMessage()));
    ASSERT_EQ(pauses.size(), 1u);
    EXPECT_EQ(pauses[0].count(), 5);
    EXPECT_FALSE(ok->isEnabled());
    EXPECT_FALSE(field->isEnabled());
    // While it waits, nothing is tried.
    field->setText(u"right"_s);
    // A disabled button's click does nothing, so no check runs during the pause.
    ok->click();
    EXPECT_EQ(checks, 5);
    // Ending the pause enables the field and button again.
    endPause();
    EXPECT_TRUE(ok->isEnabled());
    typeAndConfirm(&prompt, u"e_bookPassword"_s, u"right"_s);
    EXPECT_EQ(prompt.result(), QDialog::Accepted);
    EXPECT_EQ(prompt.password(), u"right"_s);
}

TEST(BookPasswordPromptTest, RememberingIsDisabledWithoutASecretStore)
{
    BookPasswordPrompt prompt(
        u"x"_s, [](const QString &) { return true; }, BookPasswordPrompt::Remember::Unavailable);
    auto *box = child<QCheckBox>(&prompt, u"c_rememberBookPassword"_s);
    EXPECT_FALSE(box->isEnabled());
    EXPECT_EQ(box->toolTip(), settings::noSecretStoreNote());
    // Ticking the disabled box from code still does not make the prompt remember.
    box->setChecked(true);
    EXPECT_FALSE(prompt.remember());
}

// ---- opening at start ----------------------------------------------------------------

class UnlockAtStart : public ::testing::Test
{
protected:
    // Closes the temporary book so each DataModule opens the file itself.
    UnlockAtStart() { book.close(); }
    // Re-encrypts the closed file from the default password to a password of its own.
    void giveOwnPassword() { store::rekeyBook(book.path(), password(), u"家里的密码"_s); }

    testsupport::TempDatabase book;
    widgets::ScriptedMessageService messages;
    FakeKeeper keeper;
};

TEST_F(UnlockAtStart, ABookWithoutItsOwnPasswordOpensAsBeforeWithoutAsking)
{
    store::DataModule data(book.path(), password());
    EXPECT_TRUE(settings::unlockBook(data, messages, keeper));
    EXPECT_TRUE(data.isConnected());
    // A book still on the default password never touches the secret store.
    EXPECT_EQ(keeper.calls, 0);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(UnlockAtStart, ARememberedPasswordOpensTheBookWithoutAsking)
{
    giveOwnPassword();
    store::DataModule data(book.path(), password());
    keeper.kept[book.path()] = u"家里的密码"_s;
    EXPECT_TRUE(settings::unlockBook(data, messages, keeper));
    EXPECT_TRUE(data.isConnected());
    EXPECT_EQ(data.key(), u"家里的密码"_s);
}

TEST_F(UnlockAtStart, ATypedPasswordOpensTheBookAndIsRememberedWhenAsked)
{
    giveOwnPassword();
    store::DataModule data(book.path(), password());
    // A stale remembered password fails, so the prompt must appear anyway.
    keeper.kept[book.path()] = u"an old one"_s;
    whenOpen<BookPasswordPrompt>([](BookPasswordPrompt *d) {
        typeAndConfirm(d, u"e_bookPassword"_s, u"wrong"_s);
        EXPECT_TRUE(child<QLabel>(d, u"l_bookPasswordNote"_s)->isVisible());
        child<QCheckBox>(d, u"c_rememberBookPassword"_s)->setChecked(true);
        // The right password, typed with remembering ticked, replaces the stale value in the
        // keeper.
        typeAndConfirm(d, u"e_bookPassword"_s, u"家里的密码"_s);
    });
    EXPECT_TRUE(settings::unlockBook(data, messages, keeper));
    EXPECT_TRUE(data.isConnected());
    EXPECT_EQ(keeper.kept[book.path()], u"家里的密码"_s);
}

TEST_F(UnlockAtStart, GivingUpEndsTheStartAndWithoutASecretStoreNothingIsKept)
{
    giveOwnPassword();
    {
        // Scoped so this DataModule is gone before the second one opens the same file.
        store::DataModule data(book.path(), password());
        whenOpen<BookPasswordPrompt>(
            [](BookPasswordPrompt *d) { child<QPushButton>(d, u"b_cancel"_s)->click(); });
        EXPECT_FALSE(settings::unlockBook(data, messages, keeper));
        EXPECT_FALSE(data.isConnected());
    }
    keeper.running = false;
    store::DataModule data(book.path(), password());
    whenOpen<BookPasswordPrompt>([](BookPasswordPrompt *d) {
        EXPECT_FALSE(child<QCheckBox>(d, u"c_rememberBookPassword"_s)->isEnabled());
        typeAndConfirm(d, u"e_bookPassword"_s, u"家里的密码"_s);
    });
    EXPECT_TRUE(settings::unlockBook(data, messages, keeper));
    EXPECT_TRUE(data.isConnected());
    // Without a store nothing is kept, even though the typed password opened the book.
    EXPECT_TRUE(keeper.kept.empty());
}

// ---- the dialog of the settings page -----------------------------------------------

TEST(BookPasswordDialogTest, TypedPasswordsAreCheckedBeforeItCloses)
{
    const QString defaultKey = u"default"_s;
    const struct
    {
        QString current, typedCurrent, first, second, note;
    } refused[] = {
        {{}, {}, {}, {}, u"账本密码不能为空。"_s},
        {{}, {}, u"abc"_s, u"abd"_s, u"两次输入的新密码不一样。"_s},
        {{}, {}, defaultKey, defaultKey, u"这个密码和设置文件中的默认数据库密码相同，请换一个。"_s},
        {u"old"_s, u"olD"_s, u"new"_s, u"new"_s, u"当前账本密码不正确。"_s},
        {u"old"_s, u"old"_s, u"old"_s, u"old"_s, u"新的密码和当前账本密码相同。"_s},
    };
    for (const auto &c : refused) {
        SCOPED_TRACE(c.note.toStdString());
        // A fresh dialog for each case, so no note carries over from the previous one.
        settings::BookPasswordDialog dialog(c.current, defaultKey, true);
        // The current-password field is filled only when the book already has a password.
        if (!c.current.isEmpty())
            child<QLineEdit>(&dialog, u"e_currentPassword"_s)->setText(c.typedCurrent);
        child<QLineEdit>(&dialog, u"e_newPassword"_s)->setText(c.first);
        typeAndConfirm(&dialog, u"e_repeatPassword"_s, c.second);
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(child<QLabel>(&dialog, u"l_bookPasswordNote"_s)->text(), c.note);
    }
    settings::BookPasswordDialog removing(u"old"_s, defaultKey, true);
    child<QLineEdit>(&removing, u"e_currentPassword"_s)->setText(u"old"_s);
    // Removing needs only the right current password; no new one is typed.
    child<QPushButton>(&removing, u"b_removePassword"_s)->click();
    EXPECT_EQ(removing.result(), QDialog::Accepted);
    EXPECT_EQ(removing.choice(), settings::BookPasswordDialog::Choice::Remove);
}

class BookPasswordSection : public settingstest::SettingsPage
{
};

TEST_F(BookPasswordSection, SettingAPasswordReencryptsTheBookAndEndsTheProgram)
{
    FakeKeeper keeper;
    open();
    const widgets::PageContext context {database.db(), messages, clock, fakeShell};
    ASSERT_TRUE(
        settings::applyBookPassword(context, keeper, {u"家里的密码"_s, true, true}, page.get()));
    EXPECT_TRUE(fakeShell.closed);
    EXPECT_TRUE(fakeShell.ended);
    EXPECT_EQ(keeper.kept[database.path()], u"家里的密码"_s);
    // The default password no longer opens the file; only the new one does.
    EXPECT_FALSE(store::keyOpens(database.path(), password()));
    EXPECT_TRUE(store::keyOpens(database.path(), u"家里的密码"_s));
    EXPECT_EQ(messages.texts(widgets::ScriptedMessageService::Kind::Notice).size(), 1);
}

TEST_F(BookPasswordSection, AFailedReencryptionLeavesTheBookAndTheProgramAsTheyWere)
{
    FakeKeeper keeper;
    open();
    const widgets::PageContext context {database.db(), messages, clock, fakeShell};
    // The failing request leaves the shell untouched and reports exactly one error.
    EXPECT_FALSE(
        settings::applyBookPassword(context, keeper, {QString(), true, false}, page.get()));
    EXPECT_FALSE(fakeShell.closed);
    EXPECT_FALSE(fakeShell.ended);
    EXPECT_TRUE(store::keyOpens(database.path(), password()));
    EXPECT_EQ(messages.texts(widgets::ScriptedMessageService::Kind::Error).size(), 1);
}

} // namespace

namespace {

TEST_F(BookPasswordSection, ABackupMadeUnderAnotherPasswordAsksForItWhenRestored)
{
    // The book holds one entry when the backup is taken, and the restore must bring back just that
    // one.
    addEntry(1);
    open();
    const QString backup = QDir(database.dir()).filePath(u"before.bak"_s);
    page->chooseBackupFile = [&] { return backup; };
    // Button5 writes the backup to the path chooseBackupFile returns.
    click("Button5");
    // The backup now needs a password other than the book's.
    store::rekeyBook(backup, password(), u"旧密码"_s);
    addEntry(1);
    page->chooseRestoreFile = [&] { return backup; };

    // Given up: nothing changes and nothing is said.
    messages.clear();
    // Answers yes to the restore question, so the prompt for the backup's password is reached.
    messages.answer(true);
    whenOpen<BookPasswordPrompt>(
        [](BookPasswordPrompt *d) { child<QPushButton>(d, u"b_cancel"_s)->click(); });
    // Button6 restores from the path chooseRestoreFile returns.
    click("Button6");
    EXPECT_TRUE(messages.texts(widgets::ScriptedMessageService::Kind::Error).isEmpty());
    EXPECT_FALSE(fakeShell.ended);

    messages.answer(true);
    whenOpen<BookPasswordPrompt>([](BookPasswordPrompt *d) {
        typeAndConfirm(d, u"e_bookPassword"_s, u"wrong"_s);
        // A wrong try first; the prompt keeps asking until the right one is typed.
        typeAndConfirm(d, u"e_bookPassword"_s, u"旧密码"_s);
    });
    click("Button6");
    EXPECT_TRUE(messages.texts(widgets::ScriptedMessageService::Kind::Error).isEmpty())
        << messages.texts().join(u'\n').toStdString();
    EXPECT_TRUE(fakeShell.ended);
    // The restored book has the backup's one entry, under the book's own key.
    auto restored = store::Connection::open(database.path(), password());
    EXPECT_EQ(settingstest::scalar(*restored, u"select count(*) from s_shouru"_s), 1);
}

} // namespace
