#pragma once

#include "widgets/page_context.h"
#include "widgets/pending_edits.h"

#include <QWidget>
#include <array>
#include <functional>

class QFrame;
class QGroupBox;
class QPushButton;
class QRadioButton;

namespace store {
class Query;
}
namespace widgets {
class DataGrid;
class UndoActions;
} // namespace widgets

namespace settings {

// The settings page: members and their passwords, the start page, backup, restore,
// wiping the books, the updater and the family server.
class SettingsPage final : public QWidget, public widgets::PendingEdits
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SettingsPage)
public:
    SettingsPage(const widgets::PageContext &context, QWidget *parent = nullptr);
    ~SettingsPage() override;

    // The members grid's edits.
    bool hasPendingEdits() const override;
    bool savePendingEdits() override;
    void discardPendingEdits() override;

    // The file a backup chosen as `chosen` is written to: the name with ".bak", which a
    // name typed without it gets.
    static QString backupTarget(const QString &chosen);

    // The file dialogs; real dialogs unless a test hands in others. Empty: cancelled.
    std::function<QString()> chooseBackupFile;
    std::function<QString()> chooseRestoreFile;
    // Starts a program detached; true when it started. QProcess unless replaced.
    std::function<bool(const QString &)> startProgram;
    // Where the updater would be: the program's own folder unless replaced.
    QString updaterPath;
    // Where the family server profiles are kept: the user's settings folder unless replaced.
    QString serverProfilesFolder;
    // Where a server book's safety copies go: backups/ in the working folder unless replaced.
    QString serverBackupFolder;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QGroupBox *buildMembers();
    QGroupBox *buildStartPage();
    QFrame *buildMaintenance();
    void buildWipePanel();

    void addMember();
    void deleteMember();
    void openTrash();
    void saveMembers();
    bool writeMembers();
    void saveStartPage();
    void backupDatabase();
    void restoreDatabase();
    void askWipe();
    void confirmWipe();
    void startUpdater();
    void openFamilyServer();
    void restoreServerBook(const QString &chosen);
    bool onServer() const;
    QString serverSafetyCopy(const QString &reason);

    // A refusal of the members grid before anything is written; empty when fine.
    QString membersRefusal() const;
    QString databasePassword() const;

    widgets::PageContext m_context;
    store::Query *m_members = nullptr;
    widgets::DataGrid *m_membersGrid = nullptr;
    widgets::UndoActions *m_undo = nullptr; // Ctrl+Z / Ctrl+Y of the members' saves, deletes
    // One per start-page code, "1" (the desktop) to "5".
    std::array<QRadioButton *, 5> m_startPageButtons {};
    QFrame *m_wipePanel = nullptr; // the wipe confirmation
};

} // namespace settings
