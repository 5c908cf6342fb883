#include "settings_fixture.h"
#include "store/password_hash.h"
#include "widgets/data_grid.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyledItemDelegate>

#include <functional>

using namespace settingstest;
using namespace Qt::StringLiterals;
using Kind = widgets::ScriptedMessageService::Kind;

namespace {

int column(widgets::DataGrid *grid, const QString &field)
{
    return grid->query()->fieldIndex(field);
}

} // namespace

// The password column never shows what is stored; a typed value sets a new password,
// stored hashed, and the member's remembered login no longer works.
TEST_F(SettingsPage, PasswordsAreMaskedAndATypedOneReplacesTheOld)
{
    database.db().exec(store::Statement {u"update s_user set sys_pwd=:p where id=1"_s,
                                         {{u"p"_s, store::password::hash(u"old"_s)}}});
    const QString oldHash = text(database.db(), u"select sys_pwd from s_user where id=1"_s);
    const QString token = store::password::rememberToken(1, oldHash);
    open();
    widgets::DataGrid *grid = control<widgets::DataGrid>("DBGridEh16");
    const int pwd = column(grid, u"密码"_s);
    ASSERT_GE(pwd, 0);
    const QModelIndex cell = grid->model()->index(0, pwd);
    QAbstractItemDelegate *delegate = grid->itemDelegateForColumn(pwd);
    ASSERT_NE(delegate, nullptr);
    auto *styled = qobject_cast<QStyledItemDelegate *>(delegate);
    ASSERT_NE(styled, nullptr);
    const QString shown = styled->displayText(cell.data(Qt::EditRole), QLocale());
    EXPECT_FALSE(shown.isEmpty());
    EXPECT_FALSE(shown.contains(oldHash.left(8)));

    // Typing a new password in the cell's editor, then saving.
    std::unique_ptr<QWidget> editor(delegate->createEditor(grid->viewport(), {}, cell));
    auto *line = qobject_cast<QLineEdit *>(editor.get());
    ASSERT_NE(line, nullptr);
    delegate->setEditorData(line, cell);
    EXPECT_TRUE(line->text().isEmpty());
    QTest::keyClicks(line, u"new-secret"_s);
    delegate->setModelData(line, grid->model(), cell);
    messages.answer(true);
    click("Button3");
    EXPECT_TRUE(messages.texts(Kind::Error).isEmpty()) << messages.texts().join(u'|').toStdString();

    const QString stored = text(database.db(), u"select sys_pwd from s_user where id=1"_s);
    EXPECT_NE(stored, u"new-secret"_s);
    EXPECT_TRUE(store::password::verify(stored, u"new-secret"_s));
    EXPECT_FALSE(store::password::verify(stored, u"old"_s));
    EXPECT_FALSE(store::password::acceptsRememberToken(token, 1, stored));

    // Opening the editor and leaving it untouched keeps the password.
    std::unique_ptr<QWidget> again(delegate->createEditor(grid->viewport(), {}, cell));
    delegate->setModelData(again.get(), grid->model(), cell);
    EXPECT_FALSE(grid->query()->hasPendingChanges());
}

// A new member saved without a password logs in with an empty one; empty and
// duplicate names are refused with the rows kept.
TEST_F(SettingsPage, NewMembersAndRefusedNames)
{
    open();
    widgets::DataGrid *grid = control<widgets::DataGrid>("DBGridEh16");
    const int name = column(grid, u"用户名"_s);
    const QString starter = grid->query()->value(0, name).toString();

    struct Case
    {
        QString typed;
        bool refused;
    };
    const Case cases[] = {{QString(), true}, {starter, true}, {u"小红"_s, false}};
    for (const Case &c : cases) {
        messages.clear();
        if (grid->query()->recordCount() < 2)
            click("Button1");
        const int row = grid->query()->recordCount() - 1;
        grid->model()->setData(grid->model()->index(row, name), c.typed, Qt::EditRole);
        messages.answer(true);
        click("Button3");
        EXPECT_EQ(messages.texts(Kind::Error).size(), c.refused ? 1 : 0) << c.typed.toStdString();
        EXPECT_EQ(grid->query()->hasPendingChanges(), c.refused);
    }
    const QString stored
        = text(database.db(), u"select sys_pwd from s_user where sys_name='小红'"_s);
    EXPECT_TRUE(store::password::verify(stored, QString()));
}

// The starter member cannot go; any other goes with their entries and nothing else.
TEST_F(SettingsPage, DeletingMembers)
{
    database.db().exec(
        store::Statement {u"insert into s_user (sys_name, sys_pwd) values ('小红', '')"_s, {}});
    const qint64 red = scalar(database.db(), u"select id from s_user where sys_name='小红'"_s);
    addEntry(1);
    addEntry(red);
    addEntry(red);
    open();
    store::Query *members = control<widgets::DataGrid>("DBGridEh16")->query();

    members->setCurrentRow(0);
    click("Button2");
    EXPECT_EQ(messages.texts(), QStringList {u"系统默认用户不能删除！"_s});

    messages.clear();
    ASSERT_TRUE(members->locate(u"id"_s, red));
    messages.answer(false);
    click("Button2");
    EXPECT_EQ(scalar(database.db(), u"select count(*) from s_user"_s), 2);

    ASSERT_TRUE(members->locate(u"id"_s, red));
    messages.answer(true);
    click("Button2");
    EXPECT_EQ(scalar(database.db(), u"select count(*) from s_user"_s), 1);
    EXPECT_EQ(scalar(database.db(), u"select count(*) from s_shouru where s_userid=:m"_s,
                     {{u"m"_s, red}}),
              0);
    EXPECT_EQ(scalar(database.db(), u"select count(*) from s_shouru where s_userid=1"_s), 1);
    EXPECT_EQ(members->recordCount(), 1);
}

// The radio buttons show the code held since start-up; a saved choice waits for the
// next start. A code that is not a whole number shows the desktop.
TEST_F(SettingsPage, StartPage)
{
    fakeShell.code = u"4"_s;
    open();
    EXPECT_TRUE(control<QRadioButton>("r_4")->isChecked());
    control<QRadioButton>("r_5")->setChecked(true);
    click("Button4");
    EXPECT_EQ(messages.texts(), QStringList {u"设置成功，重新打开软件！"_s});
    EXPECT_EQ(text(database.db(), u"select skinx from sys_sys"_s), u"5"_s);

    page.reset();
    fakeShell.code = u"abc"_s;
    open();
    EXPECT_TRUE(control<QRadioButton>("r_1")->isChecked());
}

// Backup, then restore: every table comes back; a safety copy of the replaced file
// is in the backups folder, and the program ends.
TEST_F(SettingsPage, BackupThenRestoreRoundTrips)
{
    addEntry(1);
    open();
    const QString backup = QDir(database.dir()).filePath(u"家里.数据库备份"_s);
    page->chooseBackupFile = [&] { return backup; };
    click("Button5");
    EXPECT_EQ(messages.texts(), QStringList {u"数据库备份成功!"_s});
    ASSERT_TRUE(QFile::exists(backup + u".bak"_s));
    EXPECT_FALSE(QFile::exists(backup + u".bak.part"_s));

    addEntry(1); // after the backup: gone again after the restore
    // A backup marked read-only (or on read-only media) restores too, and stays as it was.
    QFile backupFile(backup + u".bak"_s);
    ASSERT_TRUE(backupFile.open(QIODevice::ReadOnly));
    const QByteArray backupBytes = backupFile.readAll();
    backupFile.close();
    ASSERT_TRUE(backupFile.setPermissions(QFileDevice::ReadOwner | QFileDevice::ReadGroup
                                          | QFileDevice::ReadOther));
    messages.clear();
    page->chooseRestoreFile = [&]() -> QString { return backup + u".bak"_s; };
    messages.answer(true);
    click("Button6");
    EXPECT_TRUE(messages.texts().last().startsWith(u"数据库还原成功，请重新登打开软件!"_s));
    EXPECT_TRUE(fakeShell.closed);
    EXPECT_TRUE(fakeShell.ended);
    const QStringList safety = QDir(QDir(database.dir()).filePath(u"backups"_s))
                                   .entryList({u"fmy-*-before-restore.bak"_s}, QDir::Files);
    EXPECT_EQ(safety.size(), 1);

    page.reset();
    store::Connection &db = database.reopen(); // refused if the restored file were read-only
    EXPECT_EQ(scalar(db, u"select count(*) from s_shouru"_s), 1);
    ASSERT_TRUE(backupFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(backupFile.readAll(), backupBytes);
}

// A backup of a damaged book is refused: the message says the backup failed and
// nothing is written under the chosen name. Each case adds its damage to the book.
TEST_F(SettingsPage, BackupOfADamagedBookIsRefused)
{
    for (int i = 0; i < 40; ++i)
        addEntry(1);
    addLoanAndTransfer();

    struct Case
    {
        const char *what;
        std::function<void()> damage; // on the closed file
    };
    const Case cases[] = {
        {"two indexes share one root page: every page decrypts, the tree is broken",
         [&] {
             auto db = store::Connection::open(database.path(), password());
             db->execNative(u"PRAGMA writable_schema=ON"_s);
             db->execNative(u"update sqlite_master set rootpage=(select rootpage from "
                            u"sqlite_master where name='s_jie_class_date') "
                            u"where name='s_jie_account'"_s);
         }},
        {"bytes overwritten in the middle of a table's page", [&] {
             qint64 root = 0;
             {
                 auto db = store::Connection::open(database.path(), password());
                 root = scalar(*db, u"select rootpage from sqlite_master where name='s_shouru'"_s);
             }
             ASSERT_GT(root, 1); // page 1 (the header) stays whole, so the file still opens
             constexpr qint64 PageSize = 4096;
             QFile file(database.path());
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             ASSERT_TRUE(file.seek((root - 1) * PageSize + PageSize / 2));
             file.write(QByteArray(32, '\x5a'));
         }}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        page.reset();
        database.close();
        c.damage();
        database.reopen();
        open();
        messages.clear();
        const QString backup = QDir(database.dir()).filePath(u"damaged"_s);
        page->chooseBackupFile = [&] { return backup; };
        click("Button5");
        ASSERT_EQ(messages.texts(Kind::Error).size(), 1)
            << messages.texts().join(u'|').toStdString();
        EXPECT_TRUE(messages.texts(Kind::Error)[0].startsWith(u"数据库备份失败"_s))
            << messages.texts(Kind::Error)[0].toStdString();
        EXPECT_FALSE(messages.texts().contains(u"数据库备份成功!"_s));
        // The message names the file the user chose, not the part file made on the way.
        EXPECT_FALSE(messages.texts(Kind::Error)[0].contains(u".part"_s))
            << messages.texts(Kind::Error)[0].toStdString();
        EXPECT_FALSE(QFile::exists(backup + u".bak"_s));
        EXPECT_FALSE(QFile::exists(backup + u".bak.part"_s));
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "busy cursor left on";
    }
}

// Restore refuses what is not a good copy of this program's books; nothing changes.
TEST_F(SettingsPage, RestoreRefusesBadFiles)
{
    addEntry(1);
    open();
    const QDir dir(database.dir());
    const QString good = dir.filePath(u"good"_s);
    page->chooseBackupFile = [&] { return good; };
    click("Button5");
    QFile full(good + u".bak"_s);
    ASSERT_TRUE(full.open(QIODevice::ReadOnly));
    const QByteArray bytes = full.readAll();

    const auto write = [&](const QString &name, const QByteArray &content) {
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(content);
        return f.fileName();
    };
    QStringList bad {write(u"text.bak"_s, "not a database at all\n"),
                     write(u"truncated.bak"_s, bytes.left(bytes.size() / 2))};
    {
        // A plain, unencrypted database.
        const QString plain = dir.filePath(u"plain.bak"_s);
        auto db = store::Connection::create(plain, QString());
        db->execNative(u"create table s_user (id integer)"_s);
        bad << plain;
    }
    // Our kind of file with another password asks for that password (book password tests).
    {
        // A database made with this book's own password whose tables are another program's.
        const QString foreign = dir.filePath(u"foreign.bak"_s);
        auto db = store::Connection::create(foreign, password());
        db->execNative(u"create table contacts (id integer primary key, name text)"_s);
        db->execNative(u"insert into contacts (name) values ('x')"_s);
        bad << foreign;
    }
    const qint64 before = scalar(database.db(), u"select count(*) from s_shouru"_s);
    for (const QString &file : bad) {
        messages.clear();
        page->chooseRestoreFile = [&] { return file; };
        messages.answer(true);
        click("Button6");
        ASSERT_EQ(messages.texts(Kind::Error).size(), 1) << file.toStdString();
        EXPECT_TRUE(messages.texts(Kind::Error)[0].contains(file))
            << messages.texts(Kind::Error)[0].toStdString();
        if (file.endsWith(u"truncated.bak"_s)) {
            // The reason in the program's words; the engine's own behind 详细信息.
            for (const auto &m : messages.messages()) {
                if (m.kind == Kind::Error) {
                    EXPECT_FALSE(m.details.isEmpty()) << m.text.toStdString();
                }
            }
        }
        EXPECT_FALSE(fakeShell.ended) << file.toStdString();
        EXPECT_EQ(scalar(database.db(), u"select count(*) from s_shouru"_s), before);
        EXPECT_FALSE(QFile::exists(database.path() + u".part"_s));
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "busy cursor left on";
    }
}

// The wipe empties entries, loans and transfers and keeps members, categories, budgets,
// accounts (zeroed), diary notes and learned import rules, after a safety copy; Cancel only
// hides the panel.
TEST_F(SettingsPage, WipeKeepsWhatIsNotBookkeeping)
{
    addEntry(1);
    addLoanAndTransfer();
    database.db().exec(store::Statement {
        u"insert into notebook (n_date, n_info) values ('2026-12-01', 'hi')"_s, {}});
    const qint64 members = scalar(database.db(), u"select count(*) from s_user"_s);
    const qint64 categories = scalar(database.db(), u"select count(*) from s_fenlei"_s);
    const qint64 budgets = scalar(database.db(), u"select count(*) from s_yushuan"_s);
    const qint64 accounts = scalar(database.db(), u"select count(*) from z_zhanghu"_s);
    database.db().exec(store::Statement {u"update z_zhanghu set z_qcje=100, z_yue=100"_s, {}});
    // A bill's order numbers go with the entries they booked; the learned rules stay.
    database.db().exec(store::Statement {
        u"insert into s_import (i_order, i_source, i_entry) values ('A1', 'alipay', 1)"_s, {}});
    database.db().exec(store::Statement {
        u"insert into s_importrule (r_kind, r_class, r_key, r_value) values ('party', 'Z', "
        u"'shop', 1)"_s,
        {}});
    open();

    messages.answer(true);
    click("Button7");
    ASSERT_TRUE(control<QFrame>("Panel2")->isVisible());
    click("Button10");
    EXPECT_FALSE(control<QFrame>("Panel2")->isVisible());
    EXPECT_EQ(scalar(database.db(), u"select count(*) from s_shouru"_s), 1);

    messages.answer(true);
    click("Button7");
    click("Button9");
    EXPECT_TRUE(messages.texts().last().startsWith(u"操作成功，请重新打开软件！"_s));
    EXPECT_TRUE(fakeShell.ended);
    EXPECT_FALSE(control<QFrame>("Panel2")->isVisible());
    EXPECT_EQ(scalar(database.db(), u"select count(*) from s_shouru"_s), 0);
    EXPECT_EQ(scalar(database.db(), u"select count(*) from s_jie"_s), 0);
    EXPECT_EQ(scalar(database.db(), u"select count(*) from s_zhanghistory"_s), 0);
    EXPECT_EQ(scalar(database.db(), u"select count(*) from s_user"_s), members);
    EXPECT_EQ(scalar(database.db(), u"select count(*) from s_fenlei"_s), categories);
    EXPECT_EQ(scalar(database.db(), u"select count(*) from s_yushuan"_s), budgets);
    EXPECT_EQ(scalar(database.db(), u"select count(*) from z_zhanghu"_s), accounts);
    EXPECT_EQ(
        scalar(database.db(), u"select count(*) from z_zhanghu where z_qcje<>0 or z_yue<>0"_s), 0);
    EXPECT_EQ(scalar(database.db(), u"select count(*) from notebook"_s), 1);
    EXPECT_EQ(scalar(database.db(), u"select count(*) from s_import"_s), 0);
    EXPECT_EQ(scalar(database.db(), u"select count(*) from s_importrule"_s), 1);
    const QStringList safety = QDir(QDir(database.dir()).filePath(u"backups"_s))
                                   .entryList({u"fmy-*-before-wipe.bak"_s}, QDir::Files);
    EXPECT_EQ(safety.size(), 1);
}

// When the safety copy cannot be made (a plain file holds the backups folder's name),
// 确认清空 says so and wipes nothing; the program goes on with the same books.
TEST_F(SettingsPage, WipeWithoutASafetyCopyChangesNothing)
{
    addEntry(1);
    addLoanAndTransfer();
    QFile blocker(QDir(database.dir()).filePath(u"backups"_s));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    database.db().exec(store::Statement {u"update z_zhanghu set z_yue=100"_s, {}});
    open();

    messages.answer(true);
    click("Button7");
    click("Button9");
    ASSERT_EQ(messages.texts(Kind::Error).size(), 1) << messages.texts().join(u'|').toStdString();
    EXPECT_TRUE(messages.texts(Kind::Error)[0].contains(u"没有清空任何数据"_s))
        << messages.texts(Kind::Error)[0].toStdString();
    EXPECT_FALSE(messages.texts().contains(u"操作成功，请重新打开软件！"_s));
    EXPECT_FALSE(fakeShell.ended);
    EXPECT_FALSE(fakeShell.closed);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "busy cursor left on";
    EXPECT_EQ(scalar(database.db(), u"select count(*) from s_shouru"_s), 1);
    EXPECT_EQ(scalar(database.db(), u"select count(*) from s_jie"_s), 1);
    EXPECT_EQ(scalar(database.db(), u"select count(*) from s_zhanghistory"_s), 1);
    EXPECT_EQ(scalar(database.db(), u"select count(*) from z_zhanghu where z_yue<>100"_s), 0);
    EXPECT_TRUE(QFileInfo(blocker.fileName()).isFile());

    // The page still works: the user can cancel the wipe and back up elsewhere.
    click("Button10");
    EXPECT_FALSE(control<QFrame>("Panel2")->isVisible());
    messages.clear();
    const QString copy = QDir(database.dir()).filePath(u"by-hand"_s);
    page->chooseBackupFile = [&] { return copy; };
    click("Button5");
    EXPECT_EQ(messages.texts(), QStringList {u"数据库备份成功!"_s});
}

TEST_F(SettingsPage, UpdaterOnlyFromTheProgramsFolderAndOnlyIfThere)
{
    open();
    QStringList started;
    page->startProgram = [&](const QString &p) {
        started << p;
        return true;
    };
    page->updaterPath = QDir(database.dir()).filePath(u"pelora-update"_s);
    click("Button8");
    EXPECT_TRUE(started.isEmpty());
    EXPECT_FALSE(fakeShell.ended);
    ASSERT_EQ(messages.texts().size(), 1);
    EXPECT_TRUE(messages.texts().first().contains(u"https://www.pelora.cn"_s));

    QFile updater(page->updaterPath);
    ASSERT_TRUE(updater.open(QIODevice::WriteOnly));
    updater.write("#!/bin/sh\n");
    updater.close();
    updater.setPermissions(updater.permissions() | QFile::ExeOwner);
    click("Button8");
    EXPECT_EQ(started, QStringList {page->updaterPath});
    EXPECT_TRUE(fakeShell.ended);
}
