// Login, start page, navigation and clock of the main window, driven headless.
#include "billimport/import_dialog.h"
#include "shell/application.h"
#include "shell/clock_text.h"
#include "shell/login_dialog.h"
#include "shell/main_window.h"
#include "shell/picture_button.h"
#include "store/clock.h"
#include "store/data_module.h"
#include "store/password_hash.h"
#include "store/query.h"
#include "temp_database.h"
#include "widgets/message_service.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

#include <csignal>

using shell::LoginDialog;
using shell::MainWindow;
using shell::PageId;
using widgets::ScriptedMessageService;

namespace {

// The key the temporary database file is created with, needed again to reopen that file through
// DataModule or Connection.
const QString Password = QString::fromLatin1(testsupport::TempDatabase::Password);

// Stores the hash of the clear text rather than the text itself, so each login in these tests goes
// through the same hash check as a real member's password.
void setPassword(store::Connection &db, int id, const QString &clear)
{
    db.exec(QStringLiteral("update s_user set sys_pwd=:p where id=:id"),
            {{QStringLiteral("p"), store::password::hash(clear)}, {QStringLiteral("id"), id}});
}

// Each test gets its own fresh TempDatabase. The widget pointers refer to children of the dialog
// from the most recent open(), so open() must come before they are used, and they dangle once that
// dialog is destroyed.
class LoginTest : public ::testing::Test
{
protected:
    std::unique_ptr<LoginDialog> open()
    {
        // Both the dialog and the fixture hold the message service, and the fixture member
        // outlives every dialog that open() returns.
        auto dialog = std::make_unique<LoginDialog>(&t.db(), messages);
        combo = dialog->findChild<QComboBox *>(QStringLiteral("ComboBox1"));
        edit = dialog->findChild<QLineEdit *>(QStringLiteral("Edit2"));
        remember = dialog->findChild<QCheckBox *>(QStringLiteral("CheckBox1"));
        return dialog;
    }

    void typeAndLogin(LoginDialog &dialog, const QString &password)
    {
        // Empties the field first: a remembered login or an earlier attempt may have left text in
        // it, and leftover text would be prepended to the typed password.
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        // Typed key by key, Chinese included, as a user would.
        for (const QChar ch : password)
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        // Return submits the login, and the callers read result() right afterwards, so the attempt
        // finishes inside this key event.
        QTest::keyClick(edit, Qt::Key_Return);
        Q_UNUSED(dialog);
    }

    testsupport::TempDatabase t;
    // Records messages instead of showing them; tests read them back with texts() or messages()
    // and reset them with clear().
    ScriptedMessageService messages;
    QComboBox *combo = nullptr;
    QLineEdit *edit = nullptr;
    QCheckBox *remember = nullptr;
};

// A trailing space, a change of case and an empty field each fail on their own. After each failure
// the dialog stays open and empties the field, and only the exact text is accepted.
TEST_F(LoginTest, RightAndWrongPasswords)
{
    setPassword(t.db(), 1, QStringLiteral("秘密 pw"));
    auto dialog = open();
    ASSERT_TRUE(dialog->isUsable());
    EXPECT_EQ(combo->currentText(), QStringLiteral("管理员"));

    for (const QString &wrong :
         {QStringLiteral("秘密 pw "), QStringLiteral("秘密 PW"), QString()}) {
        typeAndLogin(*dialog, wrong);
        EXPECT_EQ(dialog->result(), QDialog::Rejected);
        EXPECT_EQ(messages.texts(), QStringList {LoginDialog::wrongPasswordMessage()});
        EXPECT_TRUE(edit->text().isEmpty());
        // Clearing after each attempt lets the next check see only that attempt's message, not
        // those piling up from earlier ones.
        messages.clear();
    }
    typeAndLogin(*dialog, QStringLiteral("秘密 pw"));
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_TRUE(messages.isEmpty());
}

// The dialog tells who logged in, so pages can name that member by default.
TEST_F(LoginTest, TellsWhichMemberLoggedIn)
{
    // The new row's id is assigned by the table, so the test looks it up afterwards rather than
    // assuming a number.
    t.db().exec(QStringLiteral("insert into s_user (sys_name, sys_pwd) values ('小红', :p)"),
                {{QStringLiteral("p"), store::password::hash(QStringLiteral("hong"))}});
    auto dialog = open();
    // No member is reported before a login succeeds.
    EXPECT_EQ(dialog->memberId(), 0);
    combo->setCurrentText(QStringLiteral("小红"));
    typeAndLogin(*dialog, QStringLiteral("hong"));
    ASSERT_EQ(dialog->result(), QDialog::Accepted);
    store::Query q(t.db());
    q.open(store::Statement {QStringLiteral("select id from s_user where sys_name='小红'"), {}});
    EXPECT_EQ(dialog->memberId(), q.field(0).asInteger());
    // Rules out the dialog simply returning the first member's row id, whatever member was chosen.
    EXPECT_NE(dialog->memberId(), 1);
}

TEST_F(LoginTest, EmptyMemberTableOffersNothing)
{
    // With no rows the combo has nothing to offer. logIn then rejects without any message, because
    // there is no member to check a password against.
    t.db().exec(QStringLiteral("delete from s_user"));
    auto dialog = open();
    EXPECT_EQ(combo->count(), 0);
    dialog->logIn();
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_TRUE(messages.isEmpty());
}

// Ticked: the next start logs in with a click, and the file never holds the password.
TEST_F(LoginTest, RememberOnAndOffAcrossStarts)
{
    setPassword(t.db(), 1, QStringLiteral("mima-xyz"));
    t.db().exec(QStringLiteral("insert into s_user (sys_name, sys_pwd) values ('小红', '')"));
    {
        auto dialog = open();
        // Index 0 is the first member, whose name the remembered row and the reopened combo are
        // then expected to show.
        combo->setCurrentIndex(0);
        remember->setChecked(true);
        typeAndLogin(*dialog, QStringLiteral("mima-xyz"));
        ASSERT_EQ(dialog->result(), QDialog::Accepted);
    }
    // The settings row keeps the remembered member's name, something derived from the login in
    // ispwd, and the remember flag. The check only proves that the clear password never appears in
    // it.
    store::Query row(t.db());
    row.setSql(QStringLiteral("select isuser, ispwd, isji from sys_sys"));
    row.open();
    EXPECT_EQ(row.field(0).asString(), QStringLiteral("管理员"));
    EXPECT_FALSE(row.field(1).asString().contains(QStringLiteral("mima-xyz")));
    {
        auto dialog = open();
        EXPECT_TRUE(remember->isChecked());
        EXPECT_EQ(combo->currentText(), QStringLiteral("管理员"));
        // The reopened dialog fills the field for a remembered login, so a click on logIn alone is
        // enough to get in.
        EXPECT_FALSE(edit->text().isEmpty());
        dialog->logIn(); // the stand-in is untouched: the token logs in
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        // Now unticked.
    }
    {
        auto dialog = open();
        // Unticking and logging in with the typed password must clear the remembered state that
        // the next dialog reads.
        remember->setChecked(false);
        typeAndLogin(*dialog, QStringLiteral("mima-xyz"));
        ASSERT_EQ(dialog->result(), QDialog::Accepted);
    }
    {
        auto dialog = open();
        EXPECT_FALSE(remember->isChecked());
        EXPECT_EQ(combo->currentIndex(), 0);
        // With nothing remembered the dialog falls back to the first member and an empty field.
        EXPECT_TRUE(edit->text().isEmpty());
    }
}

TEST_F(LoginTest, NewPasswordVoidsTheRememberedLogin)
{
    {
        auto dialog = open();
        remember->setChecked(true);
        // A remembered login is made for the empty password.
        typeAndLogin(*dialog, QString());
        ASSERT_EQ(dialog->result(), QDialog::Accepted);
    }
    // Changing the stored password after remembering makes the remembered login fail as a wrong
    // password, so what is remembered depends on the stored value.
    setPassword(t.db(), 1, QStringLiteral("new"));
    auto dialog = open();
    dialog->logIn();
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_EQ(messages.texts(), QStringList {LoginDialog::wrongPasswordMessage()});
}

TEST_F(LoginTest, RememberedMemberDeletedSelectsNobody)
{
    t.db().exec(QStringLiteral("insert into s_user (sys_name, sys_pwd) values ('小红', '')"));
    // The remembered name matches no row, so the tick is still restored from the flag, but no
    // member is selected.
    t.db().exec(QStringLiteral("update sys_sys set isuser='小明', ispwd='x:y', isji=1"));
    auto dialog = open();
    EXPECT_TRUE(remember->isChecked());
    EXPECT_EQ(combo->currentIndex(), -1);
    // With no member selected, logIn rejects silently, as it does for an empty table.
    dialog->logIn();
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_TRUE(messages.isEmpty());
}

TEST(Login, MissingDatabaseIsReported)
{
    ScriptedMessageService messages;
    // A null connection makes the dialog unusable, and it reports the missing file once, during
    // construction.
    LoginDialog dialog(nullptr, messages);
    EXPECT_FALSE(dialog.isUsable());
    EXPECT_EQ(messages.texts(),
              QStringList {QStringLiteral("数据库文件\"fmy.dll\"丢失，请检查文件是否完整！")});
}

TEST(StartPage, CodesToPages)
{
    struct Case
    {
        const char16_t *code;
        PageId page;
    };
    // Only the codes 2 to 5 pick their own pages. Everything else, including 1, 0, 6, negatives,
    // empty and non-numeric text, falls back to the desktop.
    const Case cases[]
        = {{u"1", PageId::Desktop},  {u"0", PageId::Desktop},     {u"6", PageId::Desktop},
           {u"-1", PageId::Desktop}, {u"", PageId::Desktop},      {u"abc", PageId::Desktop},
           {u"2", PageId::Income},   {u"3", PageId::Expenditure}, {u"4", PageId::Calendar},
           {u"5", PageId::Diary}};
    for (const Case &c : cases)
        EXPECT_EQ(shell::startPageFor(QString::fromUtf16(c.code)), c.page)
            << QString::fromUtf16(c.code).toStdString();
}

TEST(Clock, SundayEndsWithItsName)
{
    // The format has two spaces between the parts and a trailing space. The Sunday case shows that
    // weekday's own name, next to the ordinary name of the Monday after it.
    EXPECT_EQ(shell::clockText(QDateTime(QDate(2026, 12, 13), QTime(8, 5, 9))),
              QStringLiteral("2026年12月13日  08:05:09  星期天 "));
    EXPECT_EQ(shell::clockText(QDateTime(QDate(2026, 12, 14), QTime(23, 0, 0))),
              QStringLiteral("2026年12月14日  23:00:00  星期一 "));
}

// The main window over a starter database, with pages made by the test.
class MainWindowTest : public ::testing::Test
{
protected:
    // Members are built in declaration order, so t exists before data opens t.path(). The fixed
    // clock makes the clock text predictable.
    MainWindowTest()
        : data(t.path(), Password), clock(QDateTime(QDate(2026, 12, 13), QTime(8, 5, 9)))
    {
    }

    std::unique_ptr<MainWindow> make(bool loginSucceeds = true)
    {
        // Pages are plain widgets parented to the window's panel, so the window owns and deletes
        // them. The ids go into made, opened links go into opened, and the login result is fixed
        // by loginSucceeds.
        MainWindow::Services services {
            data,
            messages,
            clock,
            store::AppSettings::load(QString()),
            [this](const QUrl &url) { opened << url; },
            [loginSucceeds] { return loginSucceeds; },
            [this](PageId id, const shell::PageContext &, QWidget *parent) {
                made << id;
                return new QWidget(parent);
            },
            {}};
        return std::make_unique<MainWindow>(services);
    }

    QString balance(int account)
    {
        // Reads the z_zhichu column of one account row and shows it as plain money text, for
        // example "0" before any write and "30.5" after one.
        store::Query q(data.connection());
        q.setSql(QStringLiteral("select z_zhichu from z_zhanghu where id=:id"));
        q.setParameter(QStringLiteral("id"), account);
        q.open();
        return q.field(0).asMoney().toPlainString();
    }

    testsupport::TempDatabase t;
    store::DataModule data;
    ScriptedMessageService messages;
    store::FixedClock clock;
    QList<PageId> made;
    QList<QUrl> opened;
};

TEST_F(MainWindowTest, StartPageFollowsTheSettingsRow)
{
    // A new window is made for each code, and hostStartPage reads the code stored at that moment.
    // "abc" lands on the desktop, like any unknown code.
    for (const char16_t *code : {u"1", u"abc", u"3"}) {
        data.setStartPageCode(QString::fromUtf16(code));
        auto w = make();
        w->hostStartPage();
    }
    EXPECT_EQ(made, (QList<PageId> {PageId::Desktop, PageId::Desktop, PageId::Expenditure}));
}

TEST_F(MainWindowTest, HighlightFollowsTheLastLeftBarEntry)
{
    auto w = make();
    auto label = [&](const char *name) {
        return w->findChild<shell::ClickLabel *>(QString::fromLatin1(name));
    };
    // Entries highlight differently: 收 入 turns red, while 借 入 管 理 turns bold. Moving on resets the
    // previous entry, and the desktop entry leaves every entry plain.
    w->navigate(QStringLiteral("Label10")); // 收 入
    EXPECT_EQ(label("Label10")->textColor(), QColor(Qt::red));
    w->navigate(QStringLiteral("Label15")); // 借 入 管 理
    EXPECT_EQ(label("Label10")->textColor(), QColor(Qt::black));
    EXPECT_TRUE(label("Label15")->font().bold());
    w->navigate(QStringLiteral("Label3")); // 桌面 leaves none highlighted
    EXPECT_FALSE(label("Label15")->font().bold());
    for (const char *red : {"Label9", "Label10", "Label11"})
        EXPECT_EQ(label(red)->textColor(), QColor(Qt::black)) << red;
    // The factory ran once for each navigation, in order, so highlighting and page creation go
    // together.
    EXPECT_EQ(made, (QList<PageId> {PageId::Income, PageId::Borrowed, PageId::Desktop}));
}

// A click on 账 户 after a write rebuilds the totals before the page opens (without
// a write the totals of the last rebuild stand); one page lives at a time.
TEST_F(MainWindowTest, AccountsRebuildAfterAWriteAndOldPagesGo)
{
    auto w = make();
    w->navigate(QStringLiteral("Label11"));
    // QPointer turns null when the widget is deleted, which shows that the old page was destroyed
    // when the next one opened.
    QPointer<QWidget> first = w->currentPage();
    EXPECT_EQ(balance(1), QStringLiteral("0"));
    data.connection().exec(QStringLiteral(
        "insert into s_shouru (f_fenleiid,s_jine,s_userid,s_zhanghuid,s_date,f_class) values "
        "(2, 30.5, 1, 1, '2026-12-13', 'Z')"));
    w->navigate(QStringLiteral("Label11"));
    // The inserted income of 30.5 on account 1 shows up only because the click on the accounts
    // entry rebuilt the totals first.
    EXPECT_EQ(balance(1), QStringLiteral("30.5"));
    EXPECT_TRUE(first.isNull());
    // Twenty navigations in a row still leave a single direct child in the content panel. That
    // page fills the panel's whole rect.
    for (int i = 0; i < 20; ++i)
        w->navigate(QStringLiteral("Label9"));
    EXPECT_EQ(
        w->contentPanel()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly).size(),
        1);
    EXPECT_EQ(w->currentPage()->geometry(), w->contentPanel()->rect());
}

// A page that throws while it is made: no message, the page before stays, and
// the entry is highlighted all the same.
TEST_F(MainWindowTest, FailingPageKeepsThePageBefore)
{
    // The factory throws for the borrowed page only. The window catches the exception without
    // showing a message: the income page stays current, yet the clicked entry still takes the
    // highlight.
    MainWindow::Services services {data,
                                   messages,
                                   clock,
                                   store::AppSettings::load(QString()),
                                   {},
                                   {},
                                   [](PageId id, const shell::PageContext &, QWidget *parent) {
                                       if (id == PageId::Borrowed)
                                           throw std::runtime_error("cannot make it");
                                       return new QWidget(parent);
                                   },
                                   {}};
    MainWindow w(services);
    w.navigate(QStringLiteral("Label10"));
    QWidget *before = w.currentPage();
    w.navigate(QStringLiteral("Label15"));
    EXPECT_EQ(w.currentPage(), before);
    EXPECT_EQ(w.currentPageId(), std::optional<PageId>(PageId::Income));
    EXPECT_TRUE(w.findChild<shell::ClickLabel *>(QStringLiteral("Label15"))->font().bold());
    EXPECT_EQ(w.findChild<shell::ClickLabel *>(QStringLiteral("Label10"))->textColor(),
              QColor(Qt::black));
    EXPECT_TRUE(messages.isEmpty());
}

// A page asks the frame for the bill import: the dialog opens modally over that page
// and the call returns when it closes.
TEST_F(MainWindowTest, BillImportOpensOverTheAskingPage)
{
    widgets::ShellServices *frame = nullptr;
    MainWindow::Services services {
        data,
        messages,
        clock,
        store::AppSettings::load(QString()),
        {},
        {},
        [&frame](PageId, const shell::PageContext &context, QWidget *parent) {
            // Keeps the frame services that the window hands to every page through its context.
            frame = &context.shell;
            return new QWidget(parent);
        },
        {}};
    MainWindow w(services);
    w.navigate(QStringLiteral("Label6"));
    ASSERT_NE(frame, nullptr);
    QWidget *page = w.currentPage();
    bool isImport = false;
    QWidget *over = nullptr;
    // openBillImport blocks until the dialog closes, so this zero-delay timer runs inside the
    // dialog's own event loop. It records the dialog's type and parent, then closes it so the call
    // can return.
    QTimer::singleShot(0, &w, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        isImport = qobject_cast<billimport::BillImportDialog *>(modal) != nullptr;
        over = modal->parentWidget();
        modal->close();
    });
    frame->openBillImport(page);
    EXPECT_TRUE(isImport);
    EXPECT_EQ(over, page);
    // No modal widget remains once the call has returned.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(MainWindowTest, RebuildFailureShowsTheErrorAndOpensNothing)
{
    auto w = make();
    // Dropping a table that the rebuild reads makes the rebuild fail. Navigating to the desktop
    // then reports one general error and never calls the page factory.
    data.connection().exec(QStringLiteral("drop table x_zc"));
    w->navigate(QStringLiteral("Label3"));
    EXPECT_TRUE(made.isEmpty());
    ASSERT_EQ(messages.messages().size(), 1);
    EXPECT_EQ(messages.messages()[0].kind, ScriptedMessageService::Kind::GeneralError);
}

TEST_F(MainWindowTest, ClockAndLinks)
{
    auto w = make();
    // The text comes from the fixed clock given in the fixture, formatted as clockText formats it.
    EXPECT_EQ(w->clockText(), QStringLiteral("2026年12月13日  08:05:09  星期天 "));
    w->findChild<QAbstractButton *>(QStringLiteral("Label28"))->click();
    w->findChild<QAbstractButton *>(QStringLiteral("Label23"))->click();
    // Both link buttons go through the opener service rather than a real browser. The first link
    // is compared whole, the second only by its path.
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0].toString(), QStringLiteral("https://www.pelora.cn/newhelp.htm?id=gw"));
    EXPECT_EQ(opened[1].path(), QStringLiteral("/help.htm"));
}

TEST_F(MainWindowTest, MissingSkinIsReportedOnceAndTheWindowStillOpens)
{
    // The skin file path points at a file that does not exist. The window reports one load error
    // and is still built.
    MainWindow::Services services {
        data, messages, clock, store::AppSettings::load(QString()),
        {},   {},       {},    QDir(t.dir()).filePath(QStringLiteral("none.rcc"))};
    MainWindow w(services);
    EXPECT_EQ(messages.texts(), QStringList {QStringLiteral("调入皮肤文件时发生错误.")});
}

TEST_F(MainWindowTest, AbandonedLoginEndsTheProgram)
{
    // The login callback answers false. Showing the window leads to terminateRequested after the
    // event loop runs, which is why the spy waits, and no page is ever made.
    auto w = make(false);
    QSignalSpy terminate(w.get(), &MainWindow::terminateRequested);
    w->show();
    EXPECT_TRUE(terminate.wait(10000));
    EXPECT_TRUE(made.isEmpty());
}

// No file: the rebuild at creation fails on the general error display, then the
// login reports the missing file and the program ends.
TEST(MainWindowStart, MissingFile)
{
    testsupport::TempDatabase t;
    // The module is opened on a file name that does not exist in the temporary directory.
    store::DataModule data(QDir(t.dir()).filePath(QStringLiteral("gone.dll")), Password);
    ScriptedMessageService messages;
    store::FixedClock clock(QDateTime::currentDateTime());
    MainWindow w({data,
                  messages,
                  clock,
                  store::AppSettings::load(QString()),
                  [](const QUrl &) {},
                  {},
                  {},
                  {}});
    // The rebuild during construction has already failed exactly once, before any login.
    ASSERT_EQ(messages.messages().size(), 1);
    EXPECT_EQ(messages.messages()[0].kind, ScriptedMessageService::Kind::GeneralError);
    QSignalSpy terminate(&w, &MainWindow::terminateRequested);
    w.show();
    EXPECT_TRUE(terminate.wait(10000));
    // The missing-file text comes last, after the earlier general error.
    EXPECT_EQ(messages.texts().last(), LoginDialog::missingFileMessage());
}

// Logout, shutdown, Ctrl+C and a closed terminal end the event loop like 退出, so the
// normal shutdown runs instead of the process dying with the book's lock left behind.
TEST(TerminationSignals, EndTheEventLoopInsteadOfTheProcess)
{
    // Installed once. Each signal below is raised from inside a running event loop, so the handler
    // can only take effect by ending that loop.
    shell::quitOnTerminationSignals();
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        QSignalSpy quitting(qApp, &QCoreApplication::aboutToQuit);
        bool timedOut = false;
        // Raised from a zero-delay timer, so exec() is already running when the signal arrives.
        QTimer::singleShot(0, qApp, [signal] { std::raise(signal); });
        QTimer guard;
        guard.setSingleShot(true);
        // If the signal does not end the loop within two seconds, this guard exits with code 1 and
        // marks the timeout, so a failure cannot hang the run.
        QObject::connect(&guard, &QTimer::timeout, [&timedOut] {
            timedOut = true;
            QCoreApplication::exit(1);
        });
        guard.start(2000);
        // An exit code of 0 and a single aboutToQuit show that the normal quit path ran. The spy
        // is made anew for each signal, so the count covers that signal only.
        EXPECT_EQ(QCoreApplication::exec(), 0);
        EXPECT_FALSE(timedOut);
        EXPECT_EQ(quitting.size(), 1);
    }
    // Restores the default handlers so the signals behave normally again for the rest of the
    // process.
    for (const int signal : {SIGTERM, SIGINT, SIGHUP})
        std::signal(signal, SIG_DFL);
}

} // namespace

namespace {

// The status of a long automatic backup failure sits between the contact line and
// the clock and covers neither.
TEST_F(MainWindowTest, StatusCoversNeitherTheContactLineNorTheClock)
{
    auto w = make();
    w->show();
    // Repeated three times, the text is far wider than the room between the two labels.
    const QString longText
        = QStringLiteral("自动备份没有完成：磁盘已满，无法保存。请腾出磁盘空间后再试。")
              .repeated(3);
    w->showStatus(longText);
    auto *status = w->findChild<QLabel *>(QStringLiteral("l_status"));
    auto *contact = w->findChild<QLabel *>(QStringLiteral("Label8"));
    auto *clockLabel = w->findChild<QLabel *>(QStringLiteral("l_time"));
    ASSERT_TRUE(status && contact && clockLabel);
    ASSERT_TRUE(status->isVisible());
    // The contact line's end is measured from its drawn text, not the label's width, because the
    // label can be wider than its text.
    const int contactEnd = contact->x() + contact->fontMetrics().horizontalAdvance(contact->text());
    // The clock text ends with a space, so it is trimmed before measuring where the visible clock
    // begins.
    const int clockStart = clockLabel->geometry().right()
        - clockLabel->fontMetrics().horizontalAdvance(clockLabel->text().trimmed());
    ASSERT_TRUE(contact->isVisible());
    EXPECT_GT(status->x(), contactEnd);
    EXPECT_LT(status->geometry().right(), clockStart);
    // The status must keep a usable width, more than 100 pixels, rather than shrinking to fit, and
    // statusText still returns the whole text.
    EXPECT_GT(status->width(), 100);
    EXPECT_EQ(w->statusText(), longText);
}

} // namespace
