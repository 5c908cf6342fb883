#pragma once

#include "widgets/pending_edits.h"

#include <QWidget>

class QDateEdit;
class QLabel;
class QPushButton;

namespace store {
class Clock;
class Connection;
class Query;
} // namespace store
namespace widgets {
class DataGrid;
class MessageService;
class UndoActions;
struct PageContext;
} // namespace widgets

namespace accounts {

// The transfers page: money moved from one account to another, typed into a grid
// and saved as one batch. Saving changes no account total; the next rebuild does.
class TransfersPage final : public QWidget, public widgets::PendingEdits
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TransfersPage)
public:
    TransfersPage(const widgets::PageContext &context, QWidget *parent = nullptr);
    ~TransfersPage() override;

    bool hasPendingEdits() const override;
    bool savePendingEdits() override;
    void discardPendingEdits() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildToolbar();
    void buildGrid();
    void loadInitialData();
    void listTransfers();
    void addTransfer();
    void appendDatedRow();
    void startRowInEmptyList();
    void saveTransfers();
    bool writeTransfers();
    QString missingValueMessage() const;
    void deleteCurrentTransfer();
    void arrangeColumns();

    store::Connection &m_db;
    widgets::MessageService &m_messages;
    const store::Clock &m_clock;

    store::Query *m_transfers;    // the transfers of the date range
    store::Query *m_accountNames; // the account list
    QWidget *m_toolbar = nullptr;
    QPushButton *m_addButton = nullptr;
    QPushButton *m_deleteButton = nullptr;
    QPushButton *m_saveButton = nullptr;
    QLabel *m_requiredFieldsHint = nullptr;
    QDateEdit *m_fromDate = nullptr;
    QDateEdit *m_toDate = nullptr;
    QPushButton *m_listButton = nullptr;
    widgets::UndoActions *m_undo = nullptr; // Ctrl+Z / Ctrl+Y of saves and deletes
    widgets::DataGrid *m_transferGrid = nullptr;
};

} // namespace accounts
