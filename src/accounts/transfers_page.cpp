#include "transfers_page.h"

#include "accounts_statements.h"

#include "store/clock.h"
#include "store/query.h"
#include "store/transaction.h"
#include "store/undo_log.h"
#include "widgets/data_grid.h"
#include "widgets/guard.h"
#include "widgets/page_context.h"
#include "widgets/page_kit.h"
#include "widgets/undo_actions.h"

#include <QDateEdit>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace accounts {
namespace {

const QString FromAccountColumn = QStringLiteral("转出账户");
const QString ToAccountColumn = QStringLiteral("转入账户");

// The visible columns, left to right; id, zh1 and zh2 come first, hidden.
const QStringList ColumnOrder
    = {QStringLiteral("id"),       QStringLiteral("zh1"), QStringLiteral("zh2"),
       QStringLiteral("转账时间"), FromAccountColumn,     ToAccountColumn,
       QStringLiteral("转账金额"), QStringLiteral("备注")};

} // namespace

TransfersPage::TransfersPage(const widgets::PageContext &context, QWidget *parent)
    : QWidget(parent)
    , m_db(context.db)
    , m_messages(context.messages)
    , m_clock(context.clock)
    , m_transfers(new store::Query(m_db, this))
    , m_accountNames(new store::Query(m_db, this))
{
    setObjectName(QStringLiteral("f_zhuanzhang"));
    m_transfers->setObjectName(QStringLiteral("ADOQuery1"));
    m_accountNames->setObjectName(QStringLiteral("ADOQuery2"));
    resize(773, 486);
    m_undo = new widgets::UndoActions(this, context, QStringLiteral("f_zhuanzhang"));
    buildToolbar();
    buildGrid();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addWidget(m_toolbar);
    layout->addWidget(m_transferGrid);

    widgets::connectGuarded(m_listButton, &QPushButton::clicked, this, m_messages,
                            [this] { listTransfers(); });
    m_undo->setReplayed([this] { listTransfers(); });
    widgets::connectGuarded(m_addButton, &QPushButton::clicked, this, m_messages,
                            [this] { addTransfer(); });
    widgets::saveShortcut(this, m_saveButton);
    widgets::connectGuarded(m_saveButton, &QPushButton::clicked, this, m_messages,
                            [this] { saveTransfers(); });
    widgets::connectGuarded(m_deleteButton, &QPushButton::clicked, this, m_messages,
                            [this] { deleteCurrentTransfer(); });
    widgets::connectGuarded(m_transferGrid, &widgets::DataGrid::mousePressed, this, m_messages,
                            [this] { startRowInEmptyList(); });

    widgets::runGuarded(m_messages, [this] { loadInitialData(); });
}

TransfersPage::~TransfersPage() = default;

void TransfersPage::buildToolbar()
{
    m_toolbar = new QWidget(this);
    m_toolbar->setObjectName(QStringLiteral("Panel1"));
    m_addButton
        = widgets::toolButton(QStringLiteral("Button38"), QStringLiteral("增加"), m_toolbar);
    m_deleteButton
        = widgets::toolButton(QStringLiteral("Button39"), QStringLiteral("删除"), m_toolbar);
    m_saveButton
        = widgets::toolButton(QStringLiteral("Button40"), QStringLiteral("保存"), m_toolbar);
    m_requiredFieldsHint = new QLabel(QStringLiteral("注意：前四项为必填项目。"), m_toolbar);
    m_requiredFieldsHint->setObjectName(QStringLiteral("Label1"));
    m_fromDate = widgets::makeDatePicker(QStringLiteral("DateTimePicker1"), m_toolbar);
    m_toDate = widgets::makeDatePicker(QStringLiteral("DateTimePicker2"), m_toolbar);
    m_fromDate->setMinimumWidth(104);
    m_toDate->setMinimumWidth(104);
    m_listButton
        = widgets::toolButton(QStringLiteral("Button41"), QStringLiteral("查询"), m_toolbar);

    auto *row = new QHBoxLayout(m_toolbar);
    row->setContentsMargins(4, 4, 4, 2);
    row->setSpacing(6);
    row->addWidget(m_addButton);
    row->addWidget(m_deleteButton);
    row->addWidget(m_saveButton);
    row->addWidget(m_undo->makeUndoButton(m_toolbar));
    row->addWidget(m_undo->makeRedoButton(m_toolbar));
    row->addSpacing(6);
    row->addWidget(m_requiredFieldsHint);
    row->addStretch();
    row->addWidget(m_fromDate);
    row->addWidget(new QLabel(QStringLiteral("至"), m_toolbar));
    row->addWidget(m_toDate);
    row->addWidget(m_listButton);
}

void TransfersPage::buildGrid()
{
    m_transferGrid = new widgets::DataGrid(m_messages, this);
    m_transferGrid->setObjectName(QStringLiteral("DBGridEh7"));
    m_transferGrid->setRowHeight(22);
    m_transferGrid->setRowIndicator(true);
    m_transferGrid->installEventFilter(this);
}

// Opens on this month up to today; the account names feed the two lookup columns.
void TransfersPage::loadInitialData()
{
    const QDate today = m_clock.today();
    m_fromDate->setDate(QDate(today.year(), today.month(), 1));
    m_toDate->setDate(today);
    m_accountNames->open(sql::accountNames());

    m_transfers->prepare(sql::transferList(m_fromDate->date(), m_toDate->date()));
    m_transferGrid->setQuery(m_transfers);
    m_transferGrid->addLookupColumn(FromAccountColumn, QStringLiteral("zh1"), m_accountNames,
                                    QStringLiteral("id"), QStringLiteral("账户"));
    m_transferGrid->addLookupColumn(ToAccountColumn, QStringLiteral("zh2"), m_accountNames,
                                    QStringLiteral("id"), QStringLiteral("账户"));
    m_transferGrid->setDateEditor(QStringLiteral("转账时间"));
    m_transferGrid->setDisplayFormat(QStringLiteral("转账时间"), widgets::DisplayFormat::Date);
    m_transferGrid->setInputMethodClosed(QStringLiteral("转账金额"));
    listTransfers();
}

// Lists the transfers of the date range, once the user has said what becomes of the
// changes not saved yet.
void TransfersPage::listTransfers()
{
    if (!widgets::settlePendingEdits(this, m_messages))
        return;
    m_transfers->open(sql::transferList(m_fromDate->date(), m_toDate->date()));
    for (const QString &hidden :
         {QStringLiteral("id"), QStringLiteral("zh1"), QStringLiteral("zh2")})
        m_transferGrid->setColumnHidden(hidden);
    arrangeColumns();
}

// Puts the lookup columns between the date and the amount, and sizes the columns:
// four of 90 pixels, the note takes the rest.
void TransfersPage::arrangeColumns()
{
    if (!m_transferGrid->query() || !m_transfers->isOpen())
        return;
    QHeaderView *header = m_transferGrid->horizontalHeader();
    for (int visual = 0; visual < ColumnOrder.size(); ++visual) {
        const int logical = m_transfers->fieldIndex(ColumnOrder[visual]);
        if (logical >= 0 && header->visualIndex(logical) != visual)
            header->moveSection(header->visualIndex(logical), visual);
    }
    for (const QString &column : {QStringLiteral("转账时间"), FromAccountColumn, ToAccountColumn,
                                  QStringLiteral("转账金额")})
        m_transferGrid->column(column).width = 90;
    // The note takes the rest of the grid's width.
    m_transferGrid->column(QStringLiteral("备注")).width = qMax(
        60, qMax(m_transferGrid->width() - 410, m_transferGrid->viewport()->width() - 4 * 90));
    m_transferGrid->applyColumns();
}

bool TransfersPage::eventFilter(QObject *watched, QEvent *event)
{
    // The grid lays out its viewport after this event: size the columns once it has.
    if (watched == m_transferGrid && event->type() == QEvent::Resize)
        QTimer::singleShot(0, this, widgets::guarded(m_messages, [this] { arrangeColumns(); }));
    return QWidget::eventFilter(watched, event);
}

void TransfersPage::addTransfer()
{
    appendDatedRow();
    m_transferGrid->setFocus();
}

// A new transfer starts dated today, so a row needs no date typed to be saved.
void TransfersPage::appendDatedRow()
{
    if (m_transferGrid->appendRow())
        m_transfers->setFieldValue(QStringLiteral("转账时间"), m_clock.today());
}

// A press in the grid starts editing; on an empty list that is a new row.
void TransfersPage::startRowInEmptyList()
{
    if (m_transfers->isOpen() && m_transfers->isEmpty())
        appendDatedRow();
}

// 取消 goes back to editing: the changes stay in the list.
void TransfersPage::saveTransfers()
{
    if (!m_messages.question(QStringLiteral("是否确定保存数据？")))
        return;
    writeTransfers();
}

// Writes the held-back changes; false when they were refused and stay in the list.
bool TransfersPage::writeTransfers()
{
    const QString missing = missingValueMessage();
    if (!missing.isEmpty()) {
        m_messages.notice(missing);
        return false;
    }
    // The batch runs in one transaction of its own.
    const bool saved = widgets::runSilently([this] {
        store::UndoStep step(m_undo->log(), QStringLiteral("保存转账"));
        m_transfers->updateBatch();
    });
    // Whatever the store refused, the rows stay in the grid to be completed.
    if (!saved)
        m_messages.notice(QStringLiteral("对不起，请选择时间"));
    return saved;
}

bool TransfersPage::hasPendingEdits() const
{
    // A transfer added and left untouched holds only its date.
    return widgets::holdsEdits(*m_transfers, {QStringLiteral("转账时间")});
}

bool TransfersPage::savePendingEdits()
{
    return writeTransfers();
}

void TransfersPage::discardPendingEdits()
{
    m_transfers->cancelBatch();
}

// Names the first required value missing from a changed row; empty when none is.
QString TransfersPage::missingValueMessage() const
{
    const std::pair<QString, QString> required[] = {
        {QStringLiteral("转账时间"), QStringLiteral("对不起，请选择时间")},
        {QStringLiteral("zh1"), QStringLiteral("对不起，请选择转出账户")},
        {QStringLiteral("zh2"), QStringLiteral("对不起，请选择转入账户")},
        {QStringLiteral("转账金额"), QStringLiteral("对不起，请输入金额")},
    };
    for (int row = 0; row < m_transfers->recordCount(); ++row) {
        if (!m_transfers->isRowModified(row))
            continue;
        for (const auto &[field, message] : required) {
            const QVariant value = m_transfers->value(row, m_transfers->fieldIndex(field));
            if (value.isNull() || value.toString().trimmed().isEmpty())
                return message;
        }
    }
    return {};
}

void TransfersPage::deleteCurrentTransfer()
{
    if (m_transfers->isEmpty())
        return;
    const store::Field idField = m_transfers->fieldByName(QStringLiteral("id"));
    // A row typed but not yet saved has no id and nothing to delete.
    if (idField.isNull())
        return;
    const qint64 id = idField.asInteger();
    // The list is read again after the delete: other changes are settled first.
    if (!widgets::settlePendingEdits(this, m_messages))
        return;
    if (!m_messages.question(QStringLiteral("是否确定删除？") + QString::number(id)))
        return;
    // The transfer goes and the transfer sums read 0, or nothing changes at all.
    {
        store::UndoStep step(m_undo->log(), QStringLiteral("删除 1 条转账"));
        store::Transaction transaction(m_db);
        m_db.exec(sql::deleteTransfer(id));
        m_db.exec(sql::zeroTransfersIn());
        m_db.exec(sql::zeroTransfersOut());
        transaction.commit();
    }
    listTransfers();
}

} // namespace accounts
