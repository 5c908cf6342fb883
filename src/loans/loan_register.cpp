#include "loan_register.h"

#include "account_column.h"

#include "store/clock.h"
#include "store/connection.h"
#include "store/query.h"
#include "store/transaction.h"
#include "store/undo_log.h"
#include "widgets/data_grid.h"
#include "widgets/guard.h"
#include "widgets/message_service.h"
#include "widgets/page_kit.h"
#include "widgets/pending_edits.h"
#include "widgets/undo_actions.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace loans {
namespace {

const QString Id = QStringLiteral("id");
const QString Class = QStringLiteral("j_class");
const QString AccountId = QStringLiteral("z_id");
const QString Date = QStringLiteral("日期");
const QString Account = QStringLiteral("账户");
const QString Amount = QStringLiteral("借出金额");
const QString Repaid = QStringLiteral("已还金额");
const QString Balance = QStringLiteral("余额");
const QString DueDate = QStringLiteral("预计回收期");
const QString Note = QStringLiteral("备注");

// The grid's columns left to right, with their widths; the first three are hidden.
struct Column
{
    QString field;
    int width;
};
const Column Columns[] = {{Id, 0},
                          {Class, 0},
                          {AccountId, 0},
                          {Date, 60},
                          {Account, 100},
                          {Amount, 60},
                          {Repaid, 60},
                          {Balance, 90},
                          {DueDate, 90},
                          {QStringLiteral("借给"), 60},
                          {QStringLiteral("借款人"), 100},
                          {Note, 120}};

const QString FilterAll = QStringLiteral("全部");
const QString FilterOutstanding = QStringLiteral("未还清");
const QString FilterSettled = QStringLiteral("已还清");

// 借出金额 less 已还金额; an empty amount counts as 0.
QVariant outstanding(const store::Query &query, int row)
{
    QVariant result;
    widgets::runSilently([&] {
        const auto amount = store::Money::fromVariant(query.value(row, query.fieldIndex(Amount)));
        const auto repaid = store::Money::fromVariant(query.value(row, query.fieldIndex(Repaid)));
        result = QVariant::fromValue(amount.value_or(store::Money())
                                     - repaid.value_or(store::Money()));
    });
    return result;
}

bool isEmptyId(const QVariant &id)
{
    return !id.isValid() || id.isNull() || id.toString().isEmpty();
}

} // namespace

LoanRegister::LoanRegister(store::LoanClass loanClass, const widgets::PageContext &context,
                           QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_loanClass(loanClass)
    , m_loans(new store::Query(context.db, this))
    , m_accounts(new store::Query(context.db, this))
{
    setObjectName(m_loanClass == store::LoanClass::Borrowed ? QStringLiteral("f_jieru")
                                                            : QStringLiteral("f_jiechu"));
    m_loans->setObjectName(QStringLiteral("ADOQuery11"));
    m_accounts->setObjectName(QStringLiteral("ADOQuery12"));
    m_loans->addCalculatedField(Balance, outstanding);
    resize(773, 486);
    m_undo = new widgets::UndoActions(this, context, objectName());
    m_undo->setReplayed([this] { openList(); });
    buildToolbar();
    buildGrid();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addWidget(m_toolbar);
    layout->addWidget(m_grid);

    m_firstListTimer = new QTimer(this);
    m_firstListTimer->setObjectName(QStringLiteral("Timer1"));
    m_firstListTimer->setSingleShot(true);
    m_firstListTimer->setInterval(50);

    widgets::MessageService &messages = m_context.messages;
    widgets::connectGuarded(m_firstListTimer, &QTimer::timeout, this, messages,
                            [this] { showFirstList(); });
    widgets::connectGuarded(m_queryButton, &QPushButton::clicked, this, messages,
                            [this] { listLoans(); });
    widgets::connectGuarded(m_addButton, &QPushButton::clicked, this, messages,
                            [this] { addLoan(); });
    widgets::connectGuarded(m_saveButton, &QPushButton::clicked, this, messages,
                            [this] { saveLoans(); });
    widgets::saveShortcut(this, m_saveButton);
    widgets::connectGuarded(m_deleteButton, &QPushButton::clicked, this, messages,
                            [this] { deleteCurrentLoan(); });
    widgets::connectGuarded(m_planButton, &QPushButton::clicked, this, messages,
                            [this] { planRepayments(); });
    widgets::connectGuarded(m_grid, &widgets::DataGrid::cellClicked, this, messages,
                            [this] { stampClickedRow(); });
    // The balance follows both amounts of its row, in the cell and in the footer.
    connect(m_loans, &store::Query::valueChanged, this, [this](int row, int column) {
        const int amount = m_loans->fieldIndex(Amount);
        const int repaid = m_loans->fieldIndex(Repaid);
        if (column == amount || column == repaid) {
            Q_EMIT m_loans->valueChanged(row, m_loans->fieldIndex(Balance));
            // A typed amount widens its column as a listed one does, once the edit is over.
            QTimer::singleShot(0, this, [this] { fitColumns(); });
        }
    });

    widgets::runGuarded(messages, [this] { setUpDatesAndGrid(); });
    m_firstListTimer->start();
}

LoanRegister::~LoanRegister() = default;

void LoanRegister::buildToolbar()
{
    m_toolbar = new QWidget(this);
    m_toolbar->setObjectName(QStringLiteral("Panel1"));
    m_addButton
        = widgets::toolButton(QStringLiteral("Button35"), QStringLiteral("增加"), m_toolbar);
    m_deleteButton
        = widgets::toolButton(QStringLiteral("Button36"), QStringLiteral("删除"), m_toolbar);
    m_saveButton
        = widgets::toolButton(QStringLiteral("Button37"), QStringLiteral("保存"), m_toolbar);
    m_fromDate = widgets::makeDatePicker(QStringLiteral("DateTimePicker3"), m_toolbar);
    m_toDate = widgets::makeDatePicker(QStringLiteral("DateTimePicker4"), m_toolbar);
    for (QDateEdit *picker : {m_fromDate, m_toDate})
        picker->setMinimumWidth(104);
    m_filterBox = new QComboBox(m_toolbar);
    m_filterBox->setObjectName(QStringLiteral("ComboBox1"));
    m_filterBox->addItems({FilterAll, FilterOutstanding, FilterSettled});
    m_filterBox->setCurrentIndex(0);
    m_filterBox->setMinimumWidth(80);
    m_queryButton
        = widgets::toolButton(QStringLiteral("Button41"), QStringLiteral("查询"), m_toolbar);

    auto *row = new QHBoxLayout(m_toolbar);
    row->setContentsMargins(4, 4, 4, 2);
    row->setSpacing(6);
    row->addWidget(m_addButton);
    row->addWidget(m_deleteButton);
    row->addWidget(m_saveButton);
    row->addWidget(m_undo->makeUndoButton(m_toolbar));
    row->addWidget(m_undo->makeRedoButton(m_toolbar));
    m_planButton
        = widgets::toolButton(QStringLiteral("planButton"), QStringLiteral("还款计划"), m_toolbar);
    m_planButton->setToolTip(QStringLiteral("按月自动记入这笔借款的还款"));
    row->addWidget(m_planButton);
    row->addStretch();
    row->addWidget(m_fromDate);
    row->addWidget(new QLabel(QStringLiteral("至"), m_toolbar));
    row->addWidget(m_toDate);
    row->addWidget(m_filterBox);
    row->addWidget(m_queryButton);
}

void LoanRegister::buildGrid()
{
    m_grid = new widgets::DataGrid(m_context.messages, this);
    m_grid->setObjectName(QStringLiteral("DBGridEh6"));
    m_grid->setRowHeight(22);
    m_grid->setRowIndicator(true);
}

void LoanRegister::setUpDatesAndGrid()
{
    const QDate today = m_context.clock.today();
    m_fromDate->setDate(QDate(today.year(), today.month(), 1));
    m_toDate->setDate(today);

    m_accounts->open(sql::accountList());
    m_grid->setQuery(m_loans);
    m_grid->addLookupColumn(Account, AccountId, m_accounts, Id, Account);
    m_accountEditor = new AccountColumnDelegate(m_grid, m_accounts);
    for (const QString &field : {Date, DueDate}) {
        m_grid->setDateEditor(field);
        m_grid->setDisplayFormat(field, widgets::DisplayFormat::Date);
    }
    for (const QString &field : {Amount, Repaid})
        m_grid->setInputMethodClosed(field);
    // Shown like the amounts it is computed from.
    m_grid->setDisplayFormat(Balance, widgets::DisplayFormat::Currency);
    m_grid->setColumnTitle(Amount,
                           m_loanClass == store::LoanClass::Borrowed ? QStringLiteral("借入金额")
                                                                     : QStringLiteral("借出金额"));
    m_grid->setFooterVisible(true);
    m_grid->setFooterColor(widgets::colors::FooterYellow);
    m_grid->setFooterText(Date, QStringLiteral("合计:"));
    for (const QString &field : {Amount, Repaid, Balance})
        m_grid->setFooterSum(field, widgets::DisplayFormat::Money);
}

// The first list comes a moment after the page is shown.
void LoanRegister::showFirstList()
{
    m_firstListTimer->stop();
    listLoans();
}

sql::Filter LoanRegister::filter() const
{
    const QString text = m_filterBox->currentText();
    if (text == FilterSettled)
        return sql::Filter::Settled;
    if (text == FilterOutstanding)
        return sql::Filter::Outstanding;
    return sql::Filter::All;
}

// Lists the loans of the filter and date range, once the user has said what becomes
// of the changes not saved yet.
void LoanRegister::listLoans()
{
    if (!widgets::settlePendingEdits(this, m_context.messages))
        return;
    m_lastQuery = sql::loanList(filter(), m_loanClass, m_fromDate->date(), m_toDate->date());
    openList();
}

// Opens the last query again and lays out the columns.
void LoanRegister::openList()
{
    m_loans->close();
    m_loans->open(m_lastQuery);
    arrangeColumns();
}

void LoanRegister::arrangeColumns()
{
    QHeaderView *header = m_grid->horizontalHeader();
    int visual = 0;
    for (const Column &c : Columns) {
        const int logical = m_loans->fieldIndex(c.field);
        if (logical < 0)
            continue;
        if (header->visualIndex(logical) != visual)
            header->moveSection(header->visualIndex(logical), visual);
        ++visual;
        if (c.width > 0)
            m_grid->column(c.field).width = c.width;
        else
            m_grid->column(c.field).hidden = true;
    }
    m_grid->setItemDelegateForColumn(m_loans->fieldIndex(Account), m_accountEditor);
    fitColumns(); // applies the column settings
}

// Dates and large amounts widen their columns rather than being cut.
void LoanRegister::fitColumns()
{
    const QFontMetrics metrics(m_grid->font());
    constexpr int Padding = 8;
    int taken = 0;
    const auto widen = [&](const QString &field, int need) {
        widgets::ColumnSettings &s = m_grid->column(field);
        if (need + Padding > s.width) {
            taken += need + Padding - s.width;
            s.width = need + Padding;
        }
    };
    // Room for the calendar's drop-down mark on the current row as well.
    const int dateWidth = metrics.horizontalAdvance(QStringLiteral("0000-00-00")) + 12;
    widen(Date, dateWidth);
    widen(DueDate, dateWidth);
    taken += widgets::widenMoneyColumns(m_grid, {Amount, Repaid, Balance});
    // The note gives way, but takes what is left of a wide grid.
    int others = 0;
    for (const Column &c : Columns) {
        if (c.width > 0 && c.field != Note)
            others += m_grid->column(c.field).width;
    }
    widgets::ColumnSettings &note = m_grid->column(Note);
    note.width = std::max({60, note.width - taken, m_grid->viewport()->width() - others});
    m_grid->applyColumns();
}

// A new loan starts dated today: a loan saved without a date would show on no page.
void LoanRegister::addLoan()
{
    if (m_grid->appendRow())
        m_loans->setFieldValue(Date, m_context.clock.today());
    m_grid->setFocus();
}

// A click marks the row as the page's: the class of a new row.
void LoanRegister::stampClickedRow()
{
    widgets::runSilently([this] {
        const int row = m_loans->currentRow();
        if (row < 0)
            return;
        const int column = m_loans->fieldIndex(Class);
        if (m_loans->value(row, column).toString() != store::letter(m_loanClass))
            m_loans->setValue(row, column, store::letter(m_loanClass));
    });
}

// New rows get the page's class when they are saved: a row typed with the keyboard
// alone was never clicked, and saved without a class it would show on neither page.
void LoanRegister::stampNewRows()
{
    const int idColumn = m_loans->fieldIndex(Id);
    const int classColumn = m_loans->fieldIndex(Class);
    for (int row = 0; row < m_loans->recordCount(); ++row) {
        if (isEmptyId(m_loans->value(row, idColumn))
            && m_loans->value(row, classColumn).toString().isEmpty())
            m_loans->setValue(row, classColumn, store::letter(m_loanClass));
    }
}

// 取消 goes back to editing: the changes stay in the list.
void LoanRegister::saveLoans()
{
    if (!m_context.messages.question(QStringLiteral("是否确定保存数据？")))
        return;
    writeLoans();
}

// A loan needs its amount: saved without one it would be owed by nobody.
QString LoanRegister::missingAmountMessage() const
{
    const int amount = m_loans->fieldIndex(Amount);
    for (int row = 0; row < m_loans->recordCount(); ++row) {
        if (!m_loans->isRowModified(row))
            continue;
        const QVariant value = m_loans->value(row, amount);
        if (value.isNull() || value.toString().trimmed().isEmpty())
            return m_loanClass == store::LoanClass::Borrowed ? QStringLiteral("请输入借入金额")
                                                             : QStringLiteral("请输入借出金额");
    }
    return {};
}

// Writes the held-back changes; false when they were refused and stay in the list.
bool LoanRegister::writeLoans()
{
    if (const QString missing = missingAmountMessage(); !missing.isEmpty()) {
        m_context.messages.error(missing);
        return false;
    }
    store::UndoStep step(m_undo->log(), undoLabel(QStringLiteral("保存")));
    try {
        stampNewRows();
        m_loans->updateBatch(); // one transaction of its own
    } catch (...) {
        // Nothing was written; the changes stay in the list to be corrected.
        m_context.messages.error(QStringLiteral("对不起，数据没有保存：")
                                 + widgets::errorText(std::current_exception()));
        return false;
    }
    m_context.db.exec(sql::refreshOutstanding());
    return true;
}

bool LoanRegister::hasPendingEdits() const
{
    // A loan added and left untouched holds only its date and class.
    return widgets::holdsEdits(*m_loans, {Date, Class});
}

bool LoanRegister::savePendingEdits()
{
    return writeLoans();
}

void LoanRegister::discardPendingEdits()
{
    m_loans->cancelBatch();
}

// The current saved loan's repayments, so much a month, become a repeating entry
// (through the frame, which owns the schedule).
void LoanRegister::planRepayments()
{
    const int row = m_loans->currentRow();
    const QVariant id = row < 0 ? QVariant() : m_loans->value(row, m_loans->fieldIndex(Id));
    if (isEmptyId(id) || m_loans->isRowModified(row)) {
        m_context.messages.error(QStringLiteral("对不起，请先选择一笔已保存的借款"));
        return;
    }
    widgets::LoanPlan plan;
    plan.loanId = id.toLongLong();
    plan.loanClass = m_loanClass;
    plan.person = m_loans->value(row, m_loans->fieldIndex(QStringLiteral("借款人"))).toString();
    plan.amount = store::Money::fromVariant(m_loans->value(row, m_loans->fieldIndex(Balance)))
                      .value_or(store::Money());
    plan.accountId = m_loans->value(row, m_loans->fieldIndex(AccountId));
    plan.date = m_loans->value(row, m_loans->fieldIndex(Date)).toDate();
    m_context.shell.planLoanRepayments(plan, this);
}

QString LoanRegister::undoLabel(const QString &action) const
{
    return action
        + (m_loanClass == store::LoanClass::Borrowed ? QStringLiteral("借入记录")
                                                     : QStringLiteral("借出记录"));
}

void LoanRegister::deleteCurrentLoan()
{
    const int row = m_loans->currentRow();
    if (row < 0)
        return;
    const QVariant id = m_loans->value(row, m_loans->fieldIndex(Id));
    if (isEmptyId(id))
        return;
    // The list is read again after the delete: other changes are settled first.
    if (!widgets::settlePendingEdits(this, m_context.messages))
        return;
    if (!m_context.messages.question(QStringLiteral("是否确定删除？") + id.toString()))
        return;
    // The loan goes together with the totals it fed: they read 0 until the next rebuild.
    store::UndoStep step(m_undo->log(), undoLabel(QStringLiteral("删除")));
    store::Transaction transaction(m_context.db);
    m_context.db.exec(sql::deleteLoan(id));
    m_context.db.exec(sql::zeroLentTotals());
    m_context.db.exec(sql::zeroBorrowedTotals());
    transaction.commit();
    openList();
}

} // namespace loans
