/*
 * Builds the settings page, which has three parts: a members grid edited in batch, a choice of
 * start page, and a row of maintenance buttons with a wipe panel floating above it. Every button
 * handler is connected through connectGuarded with the page's message service. Backup, restore and
 * wipe branch on onServer(). A server book goes through the family server tasks, which run on a
 * worker thread behind a progress dialog. A file book is staged, safety-copied and then put in
 * place. Restore and wipe end the program once they are done, so the changed book is only read at
 * the next start.
 */
#include "settings_page.h"

#include "book_password_section.h"
#include "data_maintenance.h"
#include "family_server_dialog.h"
#include "family_server_tasks.h"
#include "password_keeper.h"
#include "settings_statements.h"
#include "store/clock.h"
#include "store/connection.h"
#include "store/file_modes.h"
#include "store/password_hash.h"
#include "store/query.h"
#include "store/server_profile.h"
#include "store/store_error.h"
#include "store/transaction.h"
#include "store/undo_log.h"
#include "widgets/appearance.h"
#include "widgets/data_grid.h"
#include "widgets/guard.h"
#include "widgets/message_service.h"
#include "widgets/page_kit.h"
#include "widgets/undo_actions.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace settings {

using namespace Qt::StringLiterals;

namespace {

const QString NameField = u"用户名"_s;
const QString PasswordField = u"密码"_s;
// Shown for any non-empty stored value, so a member with a password always shows the same six dots
// whatever the hash is.
const QString Mask = u"●●●●●●"_s;

// The 密码 column: never shows what is stored (a hash), only a mask; a typed value
// becomes the member's new password, stored hashed. A cell emptied by the user
// means an empty password.
class PasswordDelegate final : public QStyledItemDelegate
{
public:
    // The grid is kept so paint can ask whether the grid highlights its current row, and in which
    // color.
    explicit PasswordDelegate(widgets::DataGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) { }

    QString displayText(const QVariant &value, const QLocale &) const override
    {
        // Null and empty cells stay blank, and every other value, the stored hash included,
        // becomes the mask, so no hash text reaches the screen.
        return value.isNull() || value.toString().isEmpty() ? QString() : Mask;
    }
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        QStyleOptionViewItem o = option;
        initStyleOption(&o, index); // the text is the mask, from displayText
        // The current-row color is painted here with black text. The selected state is cleared
        // just below, so the style draws no selection highlight over it.
        if (m_grid->highlightsCurrentRow() && index.row() == m_grid->currentIndex().row()) {
            o.backgroundBrush = m_grid->currentRowColor();
            o.palette.setColor(QPalette::Text, Qt::black);
        }
        o.state &= ~QStyle::State_Selected;
        QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &o, painter, o.widget);
    }
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &,
                          const QModelIndex &) const override
    {
        auto *edit = new QLineEdit(parent);
        edit->setObjectName(u"passwordEditor"_s);
        edit->setEchoMode(QLineEdit::Password);
        edit->setPlaceholderText(u"输入新密码"_s);
        edit->setMaxLength(50);
        // With the input method off, keys go straight into the field and no composition window
        // opens over a password.
        edit->setAttribute(Qt::WA_InputMethodEnabled, false);
        return edit;
    }
    // Left empty on purpose: the editor always opens blank, so the stored hash is never loaded
    // into it and cannot be saved back hashed a second time.
    void setEditorData(QWidget *, const QModelIndex &) const override { }
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override
    {
        auto *edit = static_cast<QLineEdit *>(editor);
        // Only an editor the user typed in writes a value, and the value is hashed. Leaving an
        // untouched editor keeps the old hash. Typing and then clearing the field stores the hash
        // of an empty password.
        if (edit->isModified())
            model->setData(index, store::password::hash(edit->text()), Qt::EditRole);
    }

private:
    widgets::DataGrid *m_grid;
};

// Where the safety copy went, as the user finds it: in the backups folder beside
// the data file.
QString savedCopyText(const QString &lead, const QString &copy)
{
    // Only the file name of the copy is kept, after a fixed "backups/". For example, a copy at
    // "/data/backups/x.bak" with lead "saved as " reads "saved as backups/x.bak".
    return lead + u"backups/"_s + QFileInfo(copy).fileName();
}

} // namespace

// The build steps come first because buildMembers creates m_members and m_membersGrid, which the
// member query at the end needs. The hooks set in between, such as the file choosers, the program
// starter, the updater path and the folders, are members rather than direct calls.
SettingsPage::SettingsPage(const widgets::PageContext &context, QWidget *parent)
    : QWidget(parent), m_context(context)
{
    setObjectName(u"f_system"_s);
    setFont(widgets::pageFont());
    resize(796, 510);

    QGroupBox *members = buildMembers();
    QGroupBox *startPage = buildStartPage();
    QFrame *maintenance = buildMaintenance();
    // The wipe panel goes into no layout: it has a fixed geometry, starts hidden and is raised
    // over the page by askWipe.
    buildWipePanel();
    // The page fills whatever room its host gives it: members take the rest.
    auto *top = new QHBoxLayout;
    top->addWidget(members, 1);
    top->addWidget(startPage);
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(6, 6, 6, 6);
    page->addLayout(top, 1);
    page->addWidget(maintenance);

    // An empty string means the user cancelled, and backupDatabase then returns without doing
    // anything.
    chooseBackupFile = [this] {
        QFileDialog dialog(this, u"数据库备份"_s);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilter(u"bak (*.bak)"_s);
        dialog.setDefaultSuffix(u"bak"_s);
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
            ? dialog.selectedFiles().first()
            : QString();
    };
    chooseRestoreFile = [this] {
        return QFileDialog::getOpenFileName(this, QString(), QString(), u"*.bak (*.bak)"_s);
    };
    // The updater is started detached, so it keeps running after startUpdater ends this program.
    startProgram = [](const QString &program) { return QProcess::startDetached(program, {}); };
    updaterPath = QDir(QCoreApplication::applicationDirPath()).filePath(u"pelora-update"_s);
    serverProfilesFolder = store::ServerProfiles::defaultFolder();
    // The server book's safety copies go to the same backups folder that a file book named fmy.dll
    // in the working folder would use.
    serverBackupFolder = backupFolder(QDir::current().filePath(u"fmy.dll"_s));

    // Creation: the members list; a failure leaves the grid empty.
    widgets::runSilently([this] { m_members->open(statements::memberGrid()); });
    // Setup runs only when the query opened. The password delegate is installed only when the 密码
    // column exists, because fieldIndex gives a negative index otherwise.
    if (m_members->isOpen()) {
        m_membersGrid->setColumnHidden(u"id"_s);
        m_membersGrid->applyColumns();
        const int password = m_members->fieldIndex(PasswordField);
        if (password >= 0)
            m_membersGrid->setItemDelegateForColumn(password, new PasswordDelegate(m_membersGrid));
    }
}

SettingsPage::~SettingsPage() = default;

QGroupBox *SettingsPage::buildMembers()
{
    auto *box = new QGroupBox(u"系统用户管理"_s, this);
    box->setObjectName(u"GroupBox1"_s);
    m_members = new store::Query(m_context.db, this);
    m_membersGrid = new widgets::DataGrid(m_context.messages, box);
    m_membersGrid->setObjectName(u"DBGridEh16"_s);
    m_membersGrid->setQuery(m_members);
    m_membersGrid->setRowHeight(25);
    m_membersGrid->setFitToWidth(true);
    auto *add = widgets::toolButton(u"Button1"_s, u"增加"_s, box);
    auto *remove = widgets::toolButton(u"Button2"_s, u"删除"_s, box);
    auto *save = widgets::toolButton(u"Button3"_s, u"保存"_s, box);
    m_undo = new widgets::UndoActions(this, m_context, objectName());
    // After an undo or redo is replayed against the file, the grid is read again so it shows the
    // file's state.
    m_undo->setReplayed([this] { m_members->open(statements::memberGrid()); });
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_undo->makeUndoButton(box));
    buttons->addWidget(m_undo->makeRedoButton(box));
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addWidget(save);
    auto *layout = new QVBoxLayout(box);
    layout->addWidget(m_membersGrid, 1);
    layout->addLayout(buttons);

    auto &m = m_context.messages;
    widgets::connectGuarded(add, &QPushButton::clicked, this, m, [this] { addMember(); });
    widgets::connectGuarded(remove, &QPushButton::clicked, this, m, [this] { deleteMember(); });
    widgets::connectGuarded(save, &QPushButton::clicked, this, m, [this] { saveMembers(); });
    widgets::saveShortcut(box, save);
    return box;
}

QGroupBox *SettingsPage::buildStartPage()
{
    auto *box = new QGroupBox(u"系统配置"_s, this);
    box->setObjectName(u"GroupBox2"_s);
    box->setFixedWidth(209);
    auto *layout = new QVBoxLayout(box);
    auto *label = new QLabel(u"设置软件主初始化界面"_s, box);
    label->setObjectName(u"Label1"_s);
    layout->addWidget(label);
    // Each radio button takes captions[i], so there must be at least as many captions as there are
    // start-page buttons.
    const QString captions[] = {u"桌面"_s, u"收入"_s, u"支出"_s, u"万年历"_s, u"日记本"_s};
    for (std::size_t i = 0; i < m_startPageButtons.size(); ++i) {
        auto *radio = new QRadioButton(captions[i], box);
        // The names are 1-based (r_1, r_2, ...), matching the start-page codes that saveStartPage
        // writes.
        radio->setObjectName(u"r_%1"_s.arg(i + 1));
        layout->addWidget(radio);
        m_startPageButtons[i] = radio;
    }
    // This is the default until showEvent sets the button from the stored code.
    m_startPageButtons[0]->setChecked(true);
    layout->addStretch();
    auto *save = widgets::toolButton(u"Button4"_s, u"保存设置"_s, box);
    layout->addWidget(save, 0, Qt::AlignHCenter);
    widgets::connectGuarded(save, &QPushButton::clicked, this, m_context.messages,
                            [this] { saveStartPage(); });
    return box;
}

QFrame *SettingsPage::buildMaintenance()
{
    auto *bottom = new QFrame(this);
    bottom->setObjectName(u"Panel1"_s);
    bottom->setFrameShape(QFrame::StyledPanel);
    bottom->setFrameShadow(QFrame::Sunken);
    bottom->setFixedHeight(130);
    auto *layout = new QHBoxLayout(bottom);
    const std::pair<QString, QString> buttons[] = {{u"Button5"_s, u"数据库备份"_s},
                                                   {u"Button6"_s, u"数据库还原"_s},
                                                   {u"Button7"_s, u"清空所有数据"_s},
                                                   {u"Button8"_s, u"在线升级"_s}};
    // Seven buttons share the row the page's host gives (773 pixels).
    constexpr int ButtonWidth = 96;
    QVector<QPushButton *> made;
    for (const auto &[name, text] : buttons) {
        auto *button = widgets::toolButton(name, text, bottom);
        button->setMinimumSize(ButtonWidth, 40);
        layout->addWidget(button);
        made.push_back(button);
    }
    auto &m = m_context.messages;
    // made follows the order of the buttons array: 0 backup, 1 restore, 2 wipe, 3 updater.
    widgets::connectGuarded(made[0], &QPushButton::clicked, this, m, [this] { backupDatabase(); });
    widgets::connectGuarded(made[1], &QPushButton::clicked, this, m, [this] { restoreDatabase(); });
    widgets::connectGuarded(made[2], &QPushButton::clicked, this, m, [this] { askWipe(); });
    widgets::connectGuarded(made[3], &QPushButton::clicked, this, m, [this] { startUpdater(); });
    auto *trashButton = widgets::toolButton(u"b_trash"_s, u"回收站"_s, bottom);
    trashButton->setMinimumSize(ButtonWidth, 40);
    layout->addWidget(trashButton);
    widgets::connectGuarded(trashButton, &QPushButton::clicked, this, m, [this] { openTrash(); });
    auto *bookPassword = widgets::toolButton(u"b_bookPassword"_s, u"账本密码"_s, bottom);
    bookPassword->setMinimumSize(ButtonWidth, 40);
    layout->addWidget(bookPassword);
    widgets::connectGuarded(bookPassword, &QPushButton::clicked, this, m, [this] {
        // The keeper is made on each click and lives only while the password dialog runs.
        const auto keeper = desktopPasswordKeeper();
        changeBookPassword(m_context, *keeper, this);
    });
    // A server book has no password of its own: the server has its login.
    bookPassword->setVisible(!onServer());
    auto *familyServer = widgets::toolButton(u"b_familyServer"_s, u"家庭共享"_s, bottom);
    familyServer->setMinimumSize(ButtonWidth, 40);
    layout->addWidget(familyServer);
    widgets::connectGuarded(familyServer, &QPushButton::clicked, this, m,
                            [this] { openFamilyServer(); });
    return bottom;
}

void SettingsPage::buildWipePanel()
{
    m_wipePanel = new QFrame(this);
    m_wipePanel->setObjectName(u"Panel2"_s);
    m_wipePanel->setGeometry(176, 128, 401, 201);
    m_wipePanel->setFrameShape(QFrame::Box);
    m_wipePanel->setAutoFillBackground(true);
    m_wipePanel->setStyleSheet(
        u"QFrame#Panel2 { background: #fbfcfe; border: 1px solid #8a9bb4; }"_s);
    auto *layout = new QVBoxLayout(m_wipePanel);
    auto *caption = new QLabel(u"一键清空所有记账信息"_s, m_wipePanel);
    caption->setObjectName(u"Label2"_s);
    QFont bold = caption->font();
    bold.setBold(true);
    bold.setPixelSize(14);
    caption->setFont(bold);
    auto *text = new QLabel(
        u"所有记账信息将清空。清空前的数据会先另存到 backups 文件夹，需要时可以还原。"_s,
        m_wipePanel);
    text->setObjectName(u"Label3"_s);
    text->setWordWrap(true);
    text->setStyleSheet(u"color: #c02020;"_s);
    auto *confirm = widgets::toolButton(u"Button9"_s, u"确认清空"_s, m_wipePanel);
    auto *cancel = widgets::toolButton(u"Button10"_s, u"取消"_s, m_wipePanel);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(confirm);
    buttons->addWidget(cancel);
    buttons->addStretch();
    layout->addWidget(caption, 0, Qt::AlignHCenter);
    layout->addStretch();
    layout->addWidget(text);
    layout->addStretch();
    layout->addLayout(buttons);
    m_wipePanel->hide();
    widgets::connectGuarded(confirm, &QPushButton::clicked, this, m_context.messages,
                            [this] { confirmWipe(); });
    // Cancel only hides the panel, and nothing is changed.
    connect(cancel, &QPushButton::clicked, m_wipePanel, &QWidget::hide);
}

void SettingsPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The code held since start-up; anything but 2 to 5 (a non-number too) is the desktop.
    bool ok = false;
    // For example, " 3 " trims to 3 and checks index 2 (支出), while "1", "9" or "abc" all check
    // index 0 (桌面). Because this runs on every show, an unsaved choice from an earlier visit is
    // dropped.
    const int code = m_context.shell.startPageCode().trimmed().toInt(&ok);
    m_startPageButtons[ok && code >= 2 && code <= 5 ? code - 1 : 0]->setChecked(true);
}

void SettingsPage::addMember()
{
    // The new row has a null id until it is saved, which is the case deleteMember handles without
    // touching the file.
    m_membersGrid->appendRow();
    m_membersGrid->setFocus();
}

void SettingsPage::deleteMember()
{
    if (m_members->isEmpty())
        return;
    const store::Field id = m_members->fieldByName(u"id"_s);
    if (id.isNull()) {
        // A row never saved has nothing in the file: it just leaves the grid.
        m_membersGrid->deleteCurrentRow();
        return;
    }
    // The member with id 1 is the default user and is never deleted.
    if (id.asInteger() == 1) {
        m_context.messages.error(u"系统默认用户不能删除！"_s);
        return;
    }
    // The grid is read again after the delete: other changes are settled first.
    if (!widgets::settlePendingEdits(this, m_context.messages))
        return;
    if (!m_context.messages.question(u"删除该用户，会删除该用户下所有记账信息！"_s))
        return;
    const qint64 member = id.asInteger();
    // Both deletes are recorded as one undo step and run in one transaction, so the member and
    // their entries are committed together.
    store::UndoStep step(m_undo->log(), u"删除用户"_s);
    store::Transaction transaction(m_context.db);
    m_context.db.exec(statements::deleteMember(member));
    m_context.db.exec(statements::deleteMemberEntries(member));
    transaction.commit();
    // The grid is read again so the deleted member disappears.
    m_members->open(statements::memberGrid());
}

// The trash; a member put back shows in the grid at once.
void SettingsPage::openTrash()
{
    // Edits are settled first because the grid is read again when the trash puts a member back.
    if (!widgets::settlePendingEdits(this, m_context.messages))
        return;
    if (m_context.shell.openTrash(this))
        m_members->open(statements::memberGrid());
}

QString SettingsPage::membersRefusal() const
{
    // The first problem found is returned, and an empty string means the rows may be written.
    // Blank checks use the trimmed name, but duplicates compare the text as typed, so "Ann" and
    // "Ann " count as two names.
    QSet<QString> names;
    const int name = m_members->fieldIndex(NameField);
    for (int row = 0; row < m_members->recordCount(); ++row) {
        const QString text = m_members->value(row, name).toString();
        if (text.trimmed().isEmpty())
            return u"用户名不能为空！"_s;
        if (names.contains(text))
            return u"用户名“%1”重复了，每位用户的名字必须不同！"_s.arg(text);
        names.insert(text);
    }
    return {};
}

// 取消 goes back to editing: the changes stay in the grid.
void SettingsPage::saveMembers()
{
    // Nothing is written unless the user confirms.
    if (m_context.messages.question(u"是否确定保存数据？"_s))
        writeMembers();
}

// Writes the grid's changes; false when they were refused and stay in the grid.
bool SettingsPage::writeMembers()
{
    if (const QString refusal = membersRefusal(); !refusal.isEmpty()) {
        m_context.messages.error(refusal);
        return false;
    }
    // A new member given no password logs in with an empty one.
    const int password = m_members->fieldIndex(PasswordField);
    for (int row = 0; row < m_members->recordCount(); ++row) {
        if (m_members->value(row, password).isNull())
            m_members->setValue(row, password, store::password::hash(QString()));
    }
    try {
        store::UndoStep step(m_undo->log(), u"保存用户"_s);
        m_members->updateBatch(); // one transaction of its own
    } catch (const store::StoreError &) {
        m_context.messages.error(u"对不起，操作异常"_s);
        return false;
    }
    return true;
}

bool SettingsPage::hasPendingEdits() const
{
    // This and the two methods below let pending grid edits be checked, written through the same
    // checks as 保存 (without its question), or dropped.
    return widgets::holdsEdits(*m_members);
}

bool SettingsPage::savePendingEdits()
{
    return writeMembers();
}

void SettingsPage::discardPendingEdits()
{
    m_members->cancelBatch();
}

void SettingsPage::saveStartPage()
{
    // If nothing is checked, the code is "1". Otherwise it is the 1-based index of the checked
    // button, for example 5 for 日记本.
    QString code = u"1"_s;
    for (std::size_t i = 0; i < m_startPageButtons.size(); ++i) {
        if (m_startPageButtons[i]->isChecked())
            code = QString::number(i + 1);
    }
    // The shell's copy of the code changes only after the database write succeeds, so a failed
    // write leaves both at the old value.
    m_context.db.exec(statements::saveStartPage(code));
    // The page opened again shows the choice just saved; the first page follows it at
    // the next start.
    m_context.shell.setStartPageCode(code);
    m_context.messages.notice(u"设置成功，重新打开软件！"_s);
}

QString SettingsPage::databasePassword() const
{
    // The book key from the shell settings also keys every backup this page writes or reads.
    return m_context.shell.settings().bookKey();
}

QString SettingsPage::backupTarget(const QString &chosen)
{
    // For example, "a.BAK" is kept as it is, "a" becomes "a.bak", and "a.bak.txt" becomes
    // "a.bak.txt.bak".
    return chosen.endsWith(u".bak"_s, Qt::CaseInsensitive) ? chosen : chosen + u".bak"_s;
}

void SettingsPage::backupDatabase()
{
    const QString chosen = chooseBackupFile();
    if (chosen.isEmpty())
        return;
    try {
        // A server backup runs on a worker thread behind a progress dialog, while a file backup
        // runs here under a busy cursor.
        if (onServer()) {
            settings::backupServerBook(m_context.db, databasePassword(), backupTarget(chosen),
                                       this);
        } else {
            const widgets::BusyCursor busy;
            settings::backupDatabase(m_context.db, databasePassword(), backupTarget(chosen));
        }
    } catch (const MaintenanceError &e) {
        m_context.messages.error(u"数据库备份失败：%1"_s.arg(e.message()), e.details());
        return;
    }
    m_context.messages.notice(u"数据库备份成功!"_s);
}

void SettingsPage::restoreDatabase()
{
    const QString chosen = chooseRestoreFile();
    if (chosen.isEmpty())
        return;
    // A server book is restored in place by restoreServerBook, without the file-swap steps below.
    if (onServer()) {
        restoreServerBook(chosen);
        return;
    }
    if (!m_context.messages.question(u"还原数据后将覆盖现有数据，是否确定还原数据库？"_s))
        return;
    const QString databasePath = m_context.db.path();
    // A backup made under an older book password asks for that password.
    const std::optional<QString> backupKey = keyOfBackup(chosen, databasePassword(), this);
    if (!backupKey)
        return;
    QString staged;
    QString copy;
    try {
        const widgets::BusyCursor busy;
        // Staging and the safety copy both happen while the book is still open. If either throws,
        // the staged file, if there is one, is removed and the book is untouched.
        staged = stageReplacement(chosen, databasePath, databasePassword(), *backupKey);
        copy = safetyCopy(m_context.db, databasePassword(), u"before-restore"_s,
                          m_context.clock.now());
    } catch (const MaintenanceError &e) {
        // staged is still empty when staging itself threw, and then there is nothing to remove.
        if (!staged.isEmpty())
            discardStaged(staged);
        m_context.messages.error(u"数据库还原失败，现有数据没有改变：%1"_s.arg(e.message()),
                                 e.details());
        return;
    }
    // The book is closed before its file is replaced. From here the program cannot go on with it,
    // so both outcomes below end the program.
    m_context.shell.closeDatabase();
    try {
        putInPlace(staged, databasePath);
    } catch (const MaintenanceError &e) {
        discardStaged(staged);
        m_context.messages.error(u"数据库还原失败，现有数据没有改变：%1"_s.arg(e.message()),
                                 e.details());
        m_context.shell.endProgram();
        return;
    }
    m_context.messages.notice(u"数据库还原成功，请重新登打开软件!\n"_s
                              + savedCopyText(u"还原前的数据已另存为 "_s, copy));
    m_context.shell.endProgram();
}

bool SettingsPage::onServer() const
{
    return m_context.db.engine() == store::Connection::Engine::Server;
}

// The family's book is replaced for every member: asked with the risky question's
// Cancel by default. Every member's program reads the restored book as it changes.
void SettingsPage::restoreServerBook(const QString &chosen)
{
    // The user's answer is asked first, and then the backup's key. Either refusal leaves the
    // server book as it was.
    if (!m_context.messages.warningQuestion(
            u"恢复将用备份替换全家共享的账本，其他家庭成员的新记录会丢失。确定要恢复吗？"_s))
        return;
    const std::optional<QString> backupKey = keyOfBackup(chosen, databasePassword(), this);
    if (!backupKey)
        return;
    try {
        // The replacement runs as one transaction, so a MaintenanceError means the shared book is
        // unchanged.
        settings::restoreServerBook(m_context.db, chosen, *backupKey, this);
    } catch (const MaintenanceError &e) {
        m_context.messages.error(u"数据库还原失败，现有数据没有改变：%1"_s.arg(e.message()),
                                 e.details());
        return;
    }
    m_context.messages.notice(u"数据库还原成功，请重新登打开软件!"_s);
    m_context.shell.endProgram();
}

// A server book's safety copy goes to the backups folder of the folder the program
// works in, where a file book's would go.
QString SettingsPage::serverSafetyCopy(const QString &reason)
{
    // The folder is created private first, and a failure is reported as a MaintenanceError like
    // the backup's own failures.
    if (!store::makePrivateFolder(serverBackupFolder))
        throw MaintenanceError(u"无法建立备份文件夹 %1"_s.arg(serverBackupFolder));
    // For example, the reason "before-wipe" gives "fmy-<yyyyMMdd-HHmmss>-before-wipe.bak", stamped
    // to the second by the context clock.
    const QString target = QDir(serverBackupFolder)
                               .filePath(u"fmy-%1-%2.bak"_s.arg(
                                   m_context.clock.now().toString(u"yyyyMMdd-HHmmss"_s), reason));
    settings::backupServerBook(m_context.db, databasePassword(), target, this);
    return target;
}

void SettingsPage::openFamilyServer()
{
    // Profiles are read from serverProfilesFolder each time the dialog opens, and the dialog is
    // modal.
    store::ServerProfiles profiles(serverProfilesFolder);
    FamilyServerDialog dialog(m_context, profiles, this);
    dialog.exec();
}

void SettingsPage::askWipe()
{
    // Wiping takes two confirmations: this question, then 确认清空 on the panel.
    if (!m_context.messages.question(
            u"你是否确定删除所有记账信息？清空前的数据会先另存到 backups 文件夹。"_s))
        return;
    m_wipePanel->show();
    m_wipePanel->raise();
}

void SettingsPage::confirmWipe()
{
    QString copy;
    try {
        // The safety copy comes first. If it cannot be made, the catch below returns before
        // anything is wiped.
        if (onServer()) {
            copy = serverSafetyCopy(u"before-wipe"_s);
        } else {
            const widgets::BusyCursor busy;
            copy = safetyCopy(m_context.db, databasePassword(), u"before-wipe"_s,
                              m_context.clock.now());
        }
    } catch (const MaintenanceError &e) {
        m_context.messages.error(u"无法先做安全备份，没有清空任何数据：%1"_s.arg(e.message()),
                                 e.details());
        return;
    }
    // wipeBooks runs outside the try, so any error it throws is not caught by the safety-copy
    // handler.
    wipeBooks(m_context.db);
    m_context.messages.notice(u"操作成功，请重新打开软件！\n"_s
                              + savedCopyText(u"清空前的数据已另存为 "_s, copy));
    m_wipePanel->hide();
    // The program ends so the emptied book is read fresh at the next start.
    m_context.shell.endProgram();
}

void SettingsPage::startUpdater()
{
    const QFileInfo updater(updaterPath);
    // A missing or non-executable updater is not an error: the user is told where to download the
    // new version instead.
    if (!updater.isFile() || !updater.isExecutable()) {
        m_context.messages.notice(u"本机没有安装升级程序。新版本请到 %1 下载。"_s.arg(
            m_context.shell.settings().webHost));
        return;
    }
    if (!startProgram(updater.absoluteFilePath())) {
        m_context.messages.error(u"升级程序 %1 无法启动。"_s.arg(updater.absoluteFilePath()));
        return;
    }
    // The program ends only after the updater has started. A failed start leaves the program
    // running.
    m_context.shell.endProgram();
}

} // namespace settings
