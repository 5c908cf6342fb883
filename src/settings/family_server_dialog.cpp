/*
 * Edits one server profile and acts on it: testing a connection, uploading the open file book into
 * an empty server database, joining a book already there, or going back to the local file. Each
 * server action first checks the fields with missingField, reaches the server through
 * connectToServer and reports any StoreError through the page's message service. A finished upload
 * or a join saves the fields as the current profile through makeCurrent. offerRestart then asks
 * whether to end the program, since the change applies only at the next start.
 */
#include "family_server_dialog.h"

#include "family_server_tasks.h"
#include "store/connection.h"
#include "store/store_error.h"
#include "widgets/guard.h"
#include "widgets/message_service.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace settings {

using namespace Qt::StringLiterals;

namespace {

// Line edits get a length cap: 255 for the host, 63 for database and user, 200 for the password.
QLineEdit *field(const QString &name, int maxLength, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setMaxLength(maxLength);
    edit->setMinimumWidth(240);
    return edit;
}

// Not auto-default, so none of these buttons becomes the one Enter would press.
QPushButton *button(const QString &name, const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    b->setMinimumHeight(28);
    return b;
}

} // namespace

FamilyServerDialog::FamilyServerDialog(const widgets::PageContext &context,
                                       store::ServerProfiles &profiles, QWidget *parent)
    : QDialog(parent), m_context(context), m_profiles(profiles)
{
    setObjectName(u"f_familyServer"_s);
    setWindowTitle(u"家庭共享"_s);

    auto *layout = new QVBoxLayout(this);
    auto *intro = new QLabel(u"把账本放在家庭服务器（PostgreSQL）上，全家人可以在各自的电脑上同时"
                             u"记账，大家看到的是同一本账。"_s,
                             this);
    intro->setObjectName(u"l_familyServerIntro"_s);
    intro->setWordWrap(true);
    layout->addWidget(intro);

    m_host = field(u"e_host"_s, 255, this);
    m_port = new QSpinBox(this);
    m_port->setObjectName(u"e_port"_s);
    // The port stays within 1 to 65535 and starts at PostgreSQL's usual 5432; a saved profile
    // replaces it below.
    m_port->setRange(1, 65535);
    m_port->setValue(5432);
    m_database = field(u"e_database"_s, 63, this);
    m_user = field(u"e_user"_s, 63, this);
    m_password = field(u"e_password"_s, 200, this);
    m_password->setEchoMode(QLineEdit::Password);
    auto *form = new QFormLayout;
    form->addRow(u"服务器地址"_s, m_host);
    form->addRow(u"端口"_s, m_port);
    form->addRow(u"数据库"_s, m_database);
    form->addRow(u"用户名"_s, m_user);
    form->addRow(u"密码"_s, m_password);
    layout->addLayout(form);

    m_current = new QLabel(this);
    m_current->setObjectName(u"l_currentBook"_s);
    m_current->setWordWrap(true);
    layout->addWidget(m_current);

    auto *test = button(u"b_testConnection"_s, u"测试连接"_s, this);
    m_upload = button(u"b_upload"_s, u"上传当前账本"_s, this);
    auto *join = button(u"b_join"_s, u"加入服务器账本"_s, this);
    m_disconnect = button(u"b_disconnect"_s, u"断开"_s, this);
    auto *close = button(u"b_close"_s, u"关闭"_s, this);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {test, m_upload, join, m_disconnect})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(close);
    layout->addLayout(buttons);

    // Only a book in a file goes up; a server book is there already.
    if (context.db.engine() == store::Connection::Engine::Server) {
        m_upload->setEnabled(false);
        m_upload->setToolTip(u"现在打开的已经是家庭服务器上的账本"_s);
    }

    auto &m = m_context.messages;
    widgets::connectGuarded(test, &QPushButton::clicked, this, m, [this] { testConnection(); });
    widgets::connectGuarded(m_upload, &QPushButton::clicked, this, m, [this] { uploadBook(); });
    widgets::connectGuarded(join, &QPushButton::clicked, this, m, [this] { joinBook(); });
    widgets::connectGuarded(m_disconnect, &QPushButton::clicked, this, m, [this] { disconnect(); });
    // Close only rejects; accept is used by offerRestart just before the program ends.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    // The saved choice fills the fields; its password stays masked.
    if (const QString name = m_profiles.current(); !name.isEmpty()) {
        // A saved profile without a stored address leaves the password field empty.
        if (const auto saved = m_profiles.profile(name)) {
            m_host->setText(saved->host);
            m_port->setValue(saved->port);
            m_database->setText(saved->database);
            m_user->setText(saved->user);
            if (const auto address = m_profiles.address(name))
                m_password->setText(address->password);
        }
    }
    showCurrent();
    // The wrapped texts get the height their lines need at the dialog's width.
    adjustSize();
    // The size after adjustSize becomes the floor, so the window cannot shrink below what the
    // wrapped labels need.
    setMinimumSize(size());
}

store::ServerProfile FamilyServerDialog::profile() const
{
    // Host, database and user are trimmed, so text of blanks counts as missing; the password is
    // kept apart and joins the URI as a ServerAddress.
    return {m_host->text().trimmed(), m_port->value(), m_database->text().trimmed(),
            m_user->text().trimmed()};
}

void FamilyServerDialog::showCurrent()
{
    const QString name = m_profiles.current();
    m_current->setText(name.isEmpty() ? u"下次启动时打开：本机的账本文件。"_s
                                      : u"下次启动时打开：家庭服务器上的账本 %1。"_s.arg(name));
    // With no current name the local file opens next, so there is nothing to disconnect from.
    m_disconnect->setEnabled(!name.isEmpty());
}

QString FamilyServerDialog::missingField() const
{
    const store::ServerProfile p = profile();
    if (p.host.isEmpty())
        return u"请填写服务器地址。"_s;
    if (p.database.isEmpty())
        return u"请填写数据库。"_s;
    if (p.user.isEmpty())
        return u"请填写用户名。"_s;
    return {};
}

void FamilyServerDialog::testConnection()
{
    if (const QString missing = missingField(); !missing.isEmpty()) {
        m_context.messages.error(missing);
        return;
    }
    try {
        // The connection only proves it can be made; it is closed at the end of the try block.
        const auto server
            = connectToServer({store::serverUri(profile()), m_password->text()}, this);
    } catch (const store::StoreError &e) {
        m_context.messages.error(e.message(), e.details());
        return;
    }
    m_context.messages.notice(u"连接成功"_s);
}

void FamilyServerDialog::uploadBook()
{
    if (const QString missing = missingField(); !missing.isEmpty()) {
        m_context.messages.error(missing);
        return;
    }
    const store::ServerAddress address {store::serverUri(profile()), m_password->text()};
    try {
        // Nothing of a family's book is ever overwritten by an upload.
        if (serverHoldsBook(*connectToServer(address, this))) {
            m_context.messages.error(
                u"服务器上的数据库 %1 里已经有账本了，不能把当前账本上传到那里。"
                u"要使用那个账本，请点“加入服务器账本”；要上传，请换一个空的数据库。"_s.arg(
                    profile().database));
            return;
        }
    } catch (const store::StoreError &e) {
        m_context.messages.error(e.message(), e.details());
        return;
    }
    if (!m_context.messages.question(
            u"把当前账本上传到家庭服务器上的空数据库 %1 吗？上传后全家人都用那个账本记账。"_s.arg(
                profile().database)))
        return;
    store::CopyReport report;
    try {
        // The upload reads the book file at its path with the settings' book key, not through the
        // open connection.
        report = uploadFileBook(m_context.db.path(), m_context.shell.settings().bookKey(), address,
                                this);
    } catch (const store::StoreError &e) {
        m_context.messages.error(u"上传没有完成，服务器上的数据库没有改变：%1"_s.arg(e.message()),
                                 e.details());
        return;
    }
    // When the comparison after the upload disagrees, the report's summary is shown and the
    // current profile is not changed.
    if (!report.agrees()) {
        m_context.messages.error(u"上传后核对发现服务器上的数据和本机不一致。"_s, report.summary());
        return;
    }
    // For example, 1200 rows in 7 tables gives 共 1200 行，7 张表, followed by any notes of the report,
    // one per line.
    QString done = u"上传完成：共 %1 行，%2 张表的行数和金额合计与本机账本一致。"_s.arg(report.rows)
                       .arg(report.tables.size());
    for (const QString &note : report.notes)
        done += u'\n' + note;
    m_context.messages.notice(done);
    // The restart is offered only when the profile was saved; makeCurrent has already shown any
    // failure.
    if (makeCurrent())
        offerRestart(u"以后打开家庭服务器上的账本"_s);
}

void FamilyServerDialog::joinBook()
{
    if (const QString missing = missingField(); !missing.isEmpty()) {
        m_context.messages.error(missing);
        return;
    }
    try {
        // Joining is the reverse of the upload's rule: the database must already hold a book.
        if (!serverHoldsBook(
                *connectToServer({store::serverUri(profile()), m_password->text()}, this))) {
            m_context.messages.error(u"服务器上的数据库 %1 里还没有账本。请先在一台电脑上点"
                                     u"“上传当前账本”，其他电脑再加入。"_s.arg(profile().database));
            return;
        }
    } catch (const store::StoreError &e) {
        m_context.messages.error(e.message(), e.details());
        return;
    }
    if (makeCurrent())
        offerRestart(u"以后打开家庭服务器上的账本"_s);
}

void FamilyServerDialog::disconnect()
{
    try {
        // Clearing the current profile makes the next start open the local file; the fields keep
        // their text.
        m_profiles.clearCurrent();
    } catch (const store::StoreError &e) {
        m_context.messages.error(e.message(), e.details());
        return;
    }
    showCurrent();
    offerRestart(u"以后打开本机的账本文件"_s);
}

bool FamilyServerDialog::makeCurrent()
{
    try {
        // The password is saved with the profile before its name becomes current; if saving
        // throws, the current choice stays as it was.
        m_profiles.save(profile(), m_password->text());
        m_profiles.setCurrent(profile().name());
    } catch (const store::StoreError &e) {
        m_context.messages.error(e.message(), e.details());
        return false;
    }
    showCurrent();
    return true;
}

void FamilyServerDialog::offerRestart(const QString &what)
{
    // Declining keeps the dialog open; accepting closes it and asks the shell to end the program.
    if (!m_context.messages.question(what + u"，下次启动时生效。现在关闭本软件吗？"_s))
        return;
    accept();
    m_context.shell.endProgram();
}

} // namespace settings
