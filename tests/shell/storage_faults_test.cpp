// The start on a full disk or on a book locked by another computer, driven headless.
#include "../store/full_disk.h"
#include "shell/application.h"
#include "shell/login_dialog.h"
#include "store/book_lock.h"
#include "store/data_module.h"
#include "store/password_hash.h"
#include "store/query.h"
#include "temp_database.h"
#include "widgets/guard.h"
#include "widgets/message_service.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using shell::LoginDialog;
using widgets::ScriptedMessageService;
using namespace Qt::StringLiterals;

namespace {

const QString Password = QString::fromLatin1(testsupport::TempDatabase::Password);

QStringList settingsRow(store::Connection &db)
{
    store::Query q(db);
    q.open({u"select isuser, ispwd, isji from sys_sys where id=1"_s, {}});
    return {q.field(0).asString(), q.field(1).asString(), q.field(2).asString()};
}

// 登录 with no room left on the disk: the login goes through without a message, and
// only the remembered login stays as it was.
TEST(FullDisk, LoginStillWorks)
{
    const struct
    {
        const char *name;
        bool remember;
        bool storedInClear; // a password written into the file by hand
    } cases[] = {
        {"remember ticked", true, false},
        {"remember unticked", false, false},
        {"password stored in clear", true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDatabase t;
        t.db().exec(u"update s_user set sys_pwd=:p where id=1"_s,
                    {{u"p"_s, c.storedInClear ? u"mima"_s : store::password::hash(u"mima"_s)}});
        t.db().exec(u"update sys_sys set isuser='管理员', ispwd='', isji=:j where id=1"_s,
                    {{u"j"_s, c.remember ? 0 : 1}});
        testsupport::FullDisk disk;
        store::Connection &db = t.reopen();
        const QStringList before = settingsRow(db);
        disk.fill();

        ScriptedMessageService messages;
        LoginDialog dialog(&db, messages);
        ASSERT_TRUE(dialog.isUsable());
        dialog.findChild<QCheckBox *>(u"CheckBox1"_s)->setChecked(c.remember);
        auto *edit = dialog.findChild<QLineEdit *>(u"Edit2"_s);
        QTest::keyClicks(edit, u"mima"_s);
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.memberId(), 1);
        EXPECT_TRUE(messages.isEmpty()) << messages.texts().join(u'\n').toStdString();

        disk.free();
        EXPECT_EQ(settingsRow(t.reopen()), before);
    }
}

// Saving on a full disk: the general error display says so in the program's words;
// the engine's own text waits under 详细信息.
TEST(FullDisk, SaveIsRefusedInTheProgramsWords)
{
    testsupport::TempDatabase t;
    testsupport::FullDisk disk;
    store::Connection &db = t.reopen();
    disk.fill();
    ScriptedMessageService messages;
    EXPECT_FALSE(widgets::runGuarded(messages, [&] {
        db.exec(u"insert into notebook (n_date, n_info) values ('2026-12-13', '记一笔')"_s);
    }));
    ASSERT_EQ(messages.messages().size(), 1);
    EXPECT_EQ(messages.messages()[0].kind, ScriptedMessageService::Kind::GeneralError);
    EXPECT_EQ(messages.texts()[0], u"磁盘已满，无法保存。请腾出磁盘空间后再试。"_s);
    EXPECT_TRUE(messages.messages()[0].details.contains(u"full"_s))
        << messages.messages()[0].details.toStdString();
}

void writeForeignLock(const QString &databasePath)
{
    QFile lock(store::BookLock::path(databasePath));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    lock.write("4242\nPelora\nwohnzimmer-pc\n");
}

// A book whose lock file another computer wrote: the user is warned and asked, with
// 取消 the default; only OK opens it, and a lock still held there keeps it closed.
TEST(LockFromAnotherComputer, AsksBeforeOpeningAnyway)
{
    const struct
    {
        const char *name;
        bool answer;
        bool heldThere;
        bool opened;
    } cases[] = {
        {"cancelled", false, false, false},
        {"opened anyway", true, false, true},
        {"still held there", true, true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDatabase t;
        t.close();
        writeForeignLock(t.path());
        int holder = -1;
        if (c.heldThere) {
            holder = ::open(QFile::encodeName(store::BookLock::path(t.path())).constData(),
                            O_RDWR | O_CLOEXEC);
            ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
        }
        store::DataModule data(t.path(), Password);
        ScriptedMessageService messages;
        messages.answer(c.answer);
        EXPECT_EQ(shell::settleBookOpening(data, messages), c.opened);
        EXPECT_EQ(data.isConnected(), c.opened);
        ASSERT_FALSE(messages.isEmpty());
        EXPECT_EQ(messages.messages()[0].kind, ScriptedMessageService::Kind::WarningQuestion);
        EXPECT_TRUE(messages.texts()[0].contains(u"“wohnzimmer-pc”"_s))
            << messages.texts()[0].toStdString();
        if (c.heldThere) {
            EXPECT_EQ(messages.texts().last(), store::BookLock::alreadyOpenMessage(t.path()));
            ::close(holder);
        } else {
            EXPECT_EQ(messages.messages().size(), 1);
        }
        EXPECT_TRUE(QFileInfo::exists(store::BookLock::path(t.path())));
    }
}

} // namespace
