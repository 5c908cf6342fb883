#include "loan_register.h"

#include "account_column.h"

#include "store/clock.h"
#include "store/connection.h"
#include "store/query.h"
#include "store/transaction.h"
#include "widgets/data_grid.h"
#include "widgets/guard.h"
#include "widgets/message_service.h"
#include "widgets/page_kit.h"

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

LoanRegister::LoanRegister(QChar classLetter, const widgets::PageContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_class(classLetter)
    , ADOQuery11(new store::Query(context.db, this))
    , ADOQuery12(new store::Query(context.db, this))
{
    setObjectName(m_class == u'S' ? QStringLiteral("f_jieru") : QStringLiteral("f_jiechu"));
    ADOQuery11->setObjectName(QStringLiteral("ADOQuery11"));
    ADOQuery12->setObjectName(QStringLiteral("ADOQuery12"));
    ADOQuery11->addCalculatedField(Balance, outstanding);
    resize(773, 486);
    buildToolbar();
    buildGrid();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addWidget(Panel1);
    layout->addWidget(DBGridEh6);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setSingleShot(true);
    Timer1->setInterval(50);

    widgets::MessageService &messages = m_context.messages;
    widgets::connectGuarded(Timer1, &QTimer::timeout, this, messages, [this] { Timer1Timer(); });
    widgets::connectGuarded(Button41, &QPushButton::clicked, this, messages,
                            [this] { Button41Click(); });
    widgets::connectGuarded(Button35, &QPushButton::clicked, this, messages,
                            [this] { Button35Click(); });
    widgets::connectGuarded(Button37, &QPushButton::clicked, this, messages,
                            [this] { Button37Click(); });
    widgets::saveShortcut(this, Button37);
    widgets::connectGuarded(Button36, &QPushButton::clicked, this, messages,
                            [this] { Button36Click(); });
    widgets::connectGuarded(DBGridEh6, &widgets::DataGrid::cellClicked, this, messages,
                            [this] { DBGridEh6CellClick(); });
    // The balance follows both amounts of its row, in the cell and in the footer.
    connect(ADOQuery11, &store::Query::valueChanged, this, [this](int row, int column) {
        const int amount = ADOQuery11->fieldIndex(Amount);
        const int repaid = ADOQuery11->fieldIndex(Repaid);
        if (column == amount || column == repaid) {
            Q_EMIT ADOQuery11->valueChanged(row, ADOQuery11->fieldIndex(Balance));
            // A typed amount widens its column as a listed one does, once the edit is over.
            QTimer::singleShot(0, this, [this] { fitColumns(); });
        }
    });

    widgets::runGuarded(messages, [this] { FormCreate(); });
    Timer1->start();
}

LoanRegister::~LoanRegister() = default;

void LoanRegister::buildToolbar()
{
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Button35 = widgets::toolButton(QStringLiteral("Button35"), QStringLiteral("增加"), Panel1);
    Button36 = widgets::toolButton(QStringLiteral("Button36"), QStringLiteral("删除"), Panel1);
    Button37 = widgets::toolButton(QStringLiteral("Button37"), QStringLiteral("保存"), Panel1);
    DateTimePicker3 = widgets::makeDatePicker(QStringLiteral("DateTimePicker3"), Panel1);
    DateTimePicker4 = widgets::makeDatePicker(QStringLiteral("DateTimePicker4"), Panel1);
    for (QDateEdit *picker : {DateTimePicker3, DateTimePicker4})
        picker->setMinimumWidth(104);
    ComboBox1 = new QComboBox(Panel1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems({FilterAll, FilterOutstanding, FilterSettled});
    ComboBox1->setCurrentIndex(0);
    ComboBox1->setMinimumWidth(80);
    Button41 = widgets::toolButton(QStringLiteral("Button41"), QStringLiteral("查询"), Panel1);

    auto *row = new QHBoxLayout(Panel1);
    row->setContentsMargins(4, 4, 4, 2);
    row->setSpacing(6);
    row->addWidget(Button35);
    row->addWidget(Button36);
    row->addWidget(Button37);
    row->addStretch();
    row->addWidget(DateTimePicker3);
    row->addWidget(new QLabel(QStringLiteral("至"), Panel1));
    row->addWidget(DateTimePicker4);
    row->addWidget(ComboBox1);
    row->addWidget(Button41);
}

void LoanRegister::buildGrid()
{
    DBGridEh6 = new widgets::DataGrid(m_context.messages, this);
    DBGridEh6->setObjectName(QStringLiteral("DBGridEh6"));
    DBGridEh6->setRowHeight(22);
    DBGridEh6->setRowIndicator(true);
}

void LoanRegister::FormCreate()
{
    const QDate today = m_context.clock.today();
    DateTimePicker3->setDate(QDate(today.year(), today.month(), 1));
    DateTimePicker4->setDate(today);

    ADOQuery12->open(sql::accountList());
    DBGridEh6->setQuery(ADOQuery11);
    DBGridEh6->addLookupColumn(Account, AccountId, ADOQuery12, Id, Account);
    m_accountEditor = new AccountColumnDelegate(DBGridEh6, ADOQuery12);
    for (const QString &field : {Date, DueDate}) {
        DBGridEh6->setDateEditor(field);
        DBGridEh6->setDisplayFormat(field, widgets::DisplayFormat::Date);
    }
    for (const QString &field : {Amount, Repaid})
        DBGridEh6->setInputMethodClosed(field);
    // Shown like the amounts it is computed from.
    DBGridEh6->setDisplayFormat(Balance, widgets::DisplayFormat::Currency);
    DBGridEh6->setColumnTitle(
        Amount, m_class == u'S' ? QStringLiteral("借入金额") : QStringLiteral("借出金额"));
    DBGridEh6->setFooterVisible(true);
    DBGridEh6->setFooterColor(widgets::colors::FooterYellow);
    DBGridEh6->setFooterText(Date, QStringLiteral("合计:"));
    for (const QString &field : {Amount, Repaid, Balance})
        DBGridEh6->setFooterSum(field, widgets::DisplayFormat::Money);
}

// The first list comes a moment after the page is shown.
void LoanRegister::Timer1Timer()
{
    Timer1->stop();
    Button41Click();
}

sql::Filter LoanRegister::filter() const
{
    const QString text = ComboBox1->currentText();
    if (text == FilterSettled)
        return sql::Filter::Settled;
    if (text == FilterOutstanding)
        return sql::Filter::Outstanding;
    return sql::Filter::All;
}

// Lists the loans of the filter and date range; held-back changes are dropped.
void LoanRegister::Button41Click()
{
    m_lastQuery
        = sql::loanList(filter(), m_class, DateTimePicker3->date(), DateTimePicker4->date());
    openList();
}

// Opens the last query again and lays out the columns.
void LoanRegister::openList()
{
    ADOQuery11->close();
    ADOQuery11->open(m_lastQuery);
    arrangeColumns();
}

void LoanRegister::arrangeColumns()
{
    QHeaderView *header = DBGridEh6->horizontalHeader();
    int visual = 0;
    for (const Column &c : Columns) {
        const int logical = ADOQuery11->fieldIndex(c.field);
        if (logical < 0)
            continue;
        if (header->visualIndex(logical) != visual)
            header->moveSection(header->visualIndex(logical), visual);
        ++visual;
        if (c.width > 0)
            DBGridEh6->column(c.field).width = c.width;
        else
            DBGridEh6->column(c.field).hidden = true;
    }
    DBGridEh6->setItemDelegateForColumn(ADOQuery11->fieldIndex(Account), m_accountEditor);
    fitColumns(); // applies the column settings
}

// Dates and large amounts widen their columns rather than being cut.
void LoanRegister::fitColumns()
{
    const QFontMetrics metrics(DBGridEh6->font());
    constexpr int Padding = 8;
    int taken = 0;
    const auto widen = [&](const QString &field, int need) {
        widgets::ColumnSettings &s = DBGridEh6->column(field);
        if (need + Padding > s.width) {
            taken += need + Padding - s.width;
            s.width = need + Padding;
        }
    };
    // Room for the calendar's drop-down mark on the current row as well.
    const int dateWidth = metrics.horizontalAdvance(QStringLiteral("0000-00-00")) + 12;
    widen(Date, dateWidth);
    widen(DueDate, dateWidth);
    taken += widgets::widenMoneyColumns(DBGridEh6, {Amount, Repaid, Balance});
    // The note gives way, but takes what is left of a wide grid.
    int others = 0;
    for (const Column &c : Columns) {
        if (c.width > 0 && c.field != Note)
            others += DBGridEh6->column(c.field).width;
    }
    widgets::ColumnSettings &note = DBGridEh6->column(Note);
    note.width = std::max({60, note.width - taken, DBGridEh6->viewport()->width() - others});
    DBGridEh6->applyColumns();
}

// A new loan starts dated today: a loan saved without a date would show on no page.
void LoanRegister::Button35Click()
{
    if (DBGridEh6->appendRow())
        ADOQuery11->setFieldValue(Date, m_context.clock.today());
    DBGridEh6->setFocus();
}

// A click marks the row as the page's: the class of a new row.
void LoanRegister::DBGridEh6CellClick()
{
    widgets::runSilently([this] {
        const int row = ADOQuery11->currentRow();
        if (row < 0)
            return;
        const int column = ADOQuery11->fieldIndex(Class);
        if (ADOQuery11->value(row, column).toString() != QString(m_class))
            ADOQuery11->setValue(row, column, QString(m_class));
    });
}

// New rows get the page's class when they are saved: a row typed with the keyboard
// alone was never clicked, and saved without a class it would show on neither page.
void LoanRegister::stampNewRows()
{
    const int idColumn = ADOQuery11->fieldIndex(Id);
    const int classColumn = ADOQuery11->fieldIndex(Class);
    for (int row = 0; row < ADOQuery11->recordCount(); ++row) {
        if (isEmptyId(ADOQuery11->value(row, idColumn))
            && ADOQuery11->value(row, classColumn).toString().isEmpty())
            ADOQuery11->setValue(row, classColumn, QString(m_class));
    }
}

void LoanRegister::Button37Click()
{
    store::Connection &db = m_context.db;
    if (!m_context.messages.question(QStringLiteral("是否确定保存数据？"))) {
        ADOQuery11->cancelBatch();
        return;
    }
    try {
        stampNewRows();
        ADOQuery11->updateBatch(); // one transaction of its own
    } catch (...) {
        // Nothing was written; the changes stay in the list to be corrected.
        m_context.messages.error(QStringLiteral("对不起，数据没有保存：")
                                 + widgets::errorText(std::current_exception()));
        return;
    }
    db.exec(sql::refreshOutstanding());
}

void LoanRegister::Button36Click()
{
    const int row = ADOQuery11->currentRow();
    if (row < 0)
        return;
    const QVariant id = ADOQuery11->value(row, ADOQuery11->fieldIndex(Id));
    if (isEmptyId(id))
        return;
    if (!m_context.messages.question(QStringLiteral("是否确定删除？") + id.toString()))
        return;
    // The loan goes together with the totals it fed: they read 0 until the next rebuild.
    store::Transaction transaction(m_context.db);
    m_context.db.exec(sql::deleteLoan(id));
    m_context.db.exec(sql::zeroLentTotals());
    m_context.db.exec(sql::zeroBorrowedTotals());
    transaction.commit();
    openList();
}

} // namespace loans
