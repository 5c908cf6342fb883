#include "transfers_page.h"

#include "accounts_statements.h"

#include "store/clock.h"
#include "store/query.h"
#include "store/transaction.h"
#include "widgets/data_grid.h"
#include "widgets/guard.h"
#include "widgets/page_context.h"
#include "widgets/page_kit.h"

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

const QString From = QStringLiteral("转出账户");
const QString To = QStringLiteral("转入账户");

// The visible columns, left to right; id, zh1 and zh2 come first, hidden.
const QStringList Columns = {QStringLiteral("id"),
                             QStringLiteral("zh1"),
                             QStringLiteral("zh2"),
                             QStringLiteral("转账时间"),
                             From,
                             To,
                             QStringLiteral("转账金额"),
                             QStringLiteral("备注")};

} // namespace

TransfersPage::TransfersPage(const widgets::PageContext &context, QWidget *parent)
    : QWidget(parent)
    , m_db(context.db)
    , m_messages(context.messages)
    , m_clock(context.clock)
    , ADOQuery1(new store::Query(m_db, this))
    , ADOQuery2(new store::Query(m_db, this))
{
    setObjectName(QStringLiteral("f_zhuanzhang"));
    ADOQuery1->setObjectName(QStringLiteral("ADOQuery1"));
    ADOQuery2->setObjectName(QStringLiteral("ADOQuery2"));
    resize(773, 486);
    buildToolbar();
    buildGrid();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addWidget(Panel1);
    layout->addWidget(DBGridEh7);

    widgets::connectGuarded(Button41, &QPushButton::clicked, this, m_messages,
                            [this] { Button41Click(); });
    widgets::connectGuarded(Button38, &QPushButton::clicked, this, m_messages,
                            [this] { Button38Click(); });
    widgets::saveShortcut(this, Button40);
    widgets::connectGuarded(Button40, &QPushButton::clicked, this, m_messages,
                            [this] { Button40Click(); });
    widgets::connectGuarded(Button39, &QPushButton::clicked, this, m_messages,
                            [this] { Button39Click(); });
    widgets::connectGuarded(DBGridEh7, &widgets::DataGrid::mousePressed, this, m_messages,
                            [this] { DBGridEh7MouseDown(); });

    widgets::runGuarded(m_messages, [this] { FormCreate(); });
}

TransfersPage::~TransfersPage() = default;

void TransfersPage::buildToolbar()
{
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Button38 = widgets::toolButton(QStringLiteral("Button38"), QStringLiteral("增加"), Panel1);
    Button39 = widgets::toolButton(QStringLiteral("Button39"), QStringLiteral("删除"), Panel1);
    Button40 = widgets::toolButton(QStringLiteral("Button40"), QStringLiteral("保存"), Panel1);
    Label1 = new QLabel(QStringLiteral("注意：前四项为必填项目。"), Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    DateTimePicker1 = widgets::makeDatePicker(QStringLiteral("DateTimePicker1"), Panel1);
    DateTimePicker2 = widgets::makeDatePicker(QStringLiteral("DateTimePicker2"), Panel1);
    DateTimePicker1->setMinimumWidth(104);
    DateTimePicker2->setMinimumWidth(104);
    Button41 = widgets::toolButton(QStringLiteral("Button41"), QStringLiteral("查询"), Panel1);

    auto *row = new QHBoxLayout(Panel1);
    row->setContentsMargins(4, 4, 4, 2);
    row->setSpacing(6);
    row->addWidget(Button38);
    row->addWidget(Button39);
    row->addWidget(Button40);
    row->addSpacing(6);
    row->addWidget(Label1);
    row->addStretch();
    row->addWidget(DateTimePicker1);
    row->addWidget(new QLabel(QStringLiteral("至"), Panel1));
    row->addWidget(DateTimePicker2);
    row->addWidget(Button41);
}

void TransfersPage::buildGrid()
{
    DBGridEh7 = new widgets::DataGrid(m_messages, this);
    DBGridEh7->setObjectName(QStringLiteral("DBGridEh7"));
    DBGridEh7->setRowHeight(22);
    DBGridEh7->setRowIndicator(true);
    DBGridEh7->installEventFilter(this);
}

void TransfersPage::FormCreate()
{
    const QDate today = m_clock.today();
    DateTimePicker1->setDate(QDate(today.year(), today.month(), 1));
    DateTimePicker2->setDate(today);
    ADOQuery2->open(sql::accountNames());

    ADOQuery1->prepare(sql::transferList(DateTimePicker1->date(), DateTimePicker2->date()));
    DBGridEh7->setQuery(ADOQuery1);
    DBGridEh7->addLookupColumn(From, QStringLiteral("zh1"), ADOQuery2, QStringLiteral("id"),
                               QStringLiteral("账户"));
    DBGridEh7->addLookupColumn(To, QStringLiteral("zh2"), ADOQuery2, QStringLiteral("id"),
                               QStringLiteral("账户"));
    DBGridEh7->setDateEditor(QStringLiteral("转账时间"));
    DBGridEh7->setDisplayFormat(QStringLiteral("转账时间"), widgets::DisplayFormat::Date);
    DBGridEh7->setInputMethodClosed(QStringLiteral("转账金额"));
    Button41Click();
}

// Lists the transfers of the date range; held-back changes are dropped.
void TransfersPage::Button41Click()
{
    ADOQuery1->open(sql::transferList(DateTimePicker1->date(), DateTimePicker2->date()));
    for (const QString &hidden :
         {QStringLiteral("id"), QStringLiteral("zh1"), QStringLiteral("zh2")})
        DBGridEh7->setColumnHidden(hidden);
    arrangeColumns();
}

// Puts the lookup columns between the date and the amount, and sizes the columns:
// four of 90 pixels, the note takes the rest.
void TransfersPage::arrangeColumns()
{
    if (!DBGridEh7->query() || !ADOQuery1->isOpen())
        return;
    QHeaderView *header = DBGridEh7->horizontalHeader();
    for (int visual = 0; visual < Columns.size(); ++visual) {
        const int logical = ADOQuery1->fieldIndex(Columns[visual]);
        if (logical >= 0 && header->visualIndex(logical) != visual)
            header->moveSection(header->visualIndex(logical), visual);
    }
    for (const QString &column : {QStringLiteral("转账时间"), From, To, QStringLiteral("转账金额")})
        DBGridEh7->column(column).width = 90;
    // The note takes the rest of the grid's width.
    DBGridEh7->column(QStringLiteral("备注")).width
        = qMax(60, qMax(DBGridEh7->width() - 410, DBGridEh7->viewport()->width() - 4 * 90));
    DBGridEh7->applyColumns();
}

bool TransfersPage::eventFilter(QObject *watched, QEvent *event)
{
    // The grid lays out its viewport after this event: size the columns once it has.
    if (watched == DBGridEh7 && event->type() == QEvent::Resize)
        QTimer::singleShot(0, this, widgets::guarded(m_messages, [this] { arrangeColumns(); }));
    return QWidget::eventFilter(watched, event);
}

void TransfersPage::Button38Click()
{
    appendDatedRow();
    DBGridEh7->setFocus();
}

// A new transfer starts dated today, so a row needs no date typed to be saved.
void TransfersPage::appendDatedRow()
{
    if (DBGridEh7->appendRow())
        ADOQuery1->setFieldValue(QStringLiteral("转账时间"), m_clock.today());
}

// A press in the grid starts editing; on an empty list that is a new row.
void TransfersPage::DBGridEh7MouseDown()
{
    if (ADOQuery1->isOpen() && ADOQuery1->isEmpty())
        appendDatedRow();
}

void TransfersPage::Button40Click()
{
    if (!m_messages.question(QStringLiteral("是否确定保存数据？"))) {
        Button41Click();
        return;
    }
    // The batch runs in one transaction of its own.
    const bool saved = widgets::runSilently([this] { ADOQuery1->updateBatch(); });
    // Whatever the store refused, the rows stay in the grid to be completed.
    if (!saved)
        m_messages.notice(QStringLiteral("对不起，请选择时间"));
}

void TransfersPage::Button39Click()
{
    if (ADOQuery1->isEmpty())
        return;
    const store::Field idField = ADOQuery1->fieldByName(QStringLiteral("id"));
    // A row typed but not yet saved has no id and nothing to delete.
    if (idField.isNull())
        return;
    const qint64 id = idField.asInteger();
    if (!m_messages.question(QStringLiteral("是否确定删除？") + QString::number(id)))
        return;
    // The transfer goes and the transfer sums read 0, or nothing changes at all.
    {
        store::Transaction transaction(m_db);
        m_db.exec(sql::deleteTransfer(id));
        m_db.exec(sql::zeroTransfersIn());
        m_db.exec(sql::zeroTransfersOut());
        transaction.commit();
    }
    Button41Click();
}

} // namespace accounts
