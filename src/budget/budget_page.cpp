#include "budget_page.h"

#include "budget_statements.h"
#include "store/clock.h"
#include "store/connection.h"
#include "store/query.h"
#include "store/statements.h"
#include "store/transaction.h"
#include "widgets/data_grid.h"
#include "widgets/guard.h"
#include "widgets/page_kit.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace budget {
namespace {

const QString NameField = QStringLiteral("项目名称");
constexpr int RemarkLength = 50; // s_yushuan.y_x

QSpinBox *spinBox(const QString &name, int minimum, int maximum, QWidget *parent)
{
    auto *box = new QSpinBox(parent);
    box->setObjectName(name);
    box->setRange(minimum, maximum);
    box->setMinimumWidth(64);
    return box;
}

widgets::DataGrid *grid(const QString &name, widgets::MessageService &messages, QWidget *parent)
{
    auto *g = new widgets::DataGrid(messages, parent);
    g->setObjectName(name);
    g->setRowHeight(22);
    g->setFitToWidth(true);
    return g;
}

} // namespace

QString BudgetPage::saveFailedMessage()
{
    return QStringLiteral("预算金额必须是数字，不能为空！");
}

BudgetPage::BudgetPage(const widgets::PageContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , ADOQuery16(new store::Query(context.db, this))
    , ADOQuery14(new store::Query(context.db, this))
    , ADOQuery15(new store::Query(context.db, this))
{
    setObjectName(QStringLiteral("f_yushuan"));
    ADOQuery16->setObjectName(QStringLiteral("ADOQuery16"));
    ADOQuery14->setObjectName(QStringLiteral("ADOQuery14"));
    ADOQuery15->setObjectName(QStringLiteral("ADOQuery15"));
    resize(773, 486);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setStyleSheet(QStringLiteral("QTabBar::tab { width: 73px; height: 28px; }"));
    PageControl1->addTab(buildComparisonTab(), QStringLiteral("预算查询"));
    PageControl1->addTab(buildBudgetTab(), QStringLiteral("预算定制"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(PageControl1);

    // "保存" lies over the page at the top right, level with the tabs.
    Button1 = widgets::toolButton(QStringLiteral("Button1"), QStringLiteral("保存"), this);
    Button1->resize(Button1->sizeHint().expandedTo(Button1->minimumSize()));
    Button1->hide();

    auto &messages = m_context.messages;
    widgets::connectGuarded(Button42, &QPushButton::clicked, this, messages,
                            [this] { Button42Click(); });
    widgets::connectGuarded(Button1, &QPushButton::clicked, this, messages,
                            [this] { Button1Click(); });
    widgets::saveShortcut(this, Button1);
    widgets::connectGuarded(PageControl1, &QTabWidget::currentChanged, this, messages,
                            [this](int index) {
                                if (PageControl1->widget(index) == TabSheet2)
                                    TabSheet2Show();
                                else
                                    TabSheet1Show();
                            });

    FormCreate();
}

BudgetPage::~BudgetPage() = default;

QWidget *BudgetPage::buildComparisonTab()
{
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));

    auto *bar = new QFrame(TabSheet1);
    bar->setObjectName(QStringLiteral("Panel1"));
    bar->setFrameShape(QFrame::StyledPanel);
    auto *caption = new QLabel(QStringLiteral("请选择月份进行对比分析"), bar);
    caption->setObjectName(QStringLiteral("Label1"));
    // Years users need, not only those of the year the page was designed in.
    const int thisYear = m_context.clock.today().year();
    SpinEdit2 = spinBox(QStringLiteral("SpinEdit2"), 1990, thisYear + 10, bar);
    SpinEdit1 = spinBox(QStringLiteral("SpinEdit1"), 1, 12, bar);
    SpinEdit1->setMinimumWidth(48);
    Button42 = widgets::toolButton(QStringLiteral("Button42"), QStringLiteral("刷新"), bar);

    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(6);
    row->addWidget(caption);
    row->addSpacing(12);
    row->addWidget(SpinEdit2);
    row->addWidget(new QLabel(QStringLiteral("年"), bar));
    row->addWidget(SpinEdit1);
    row->addSpacing(6);
    row->addWidget(Button42);
    row->addStretch();

    DBGridEh8 = grid(QStringLiteral("DBGridEh8"), m_context.messages, TabSheet1);
    DBGridEh8->setReadOnly(true);
    DBGridEh8->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh8->setQuery(ADOQuery16);

    auto *layout = new QVBoxLayout(TabSheet1);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addWidget(bar);
    layout->addWidget(DBGridEh8, 1);
    return TabSheet1;
}

QWidget *BudgetPage::buildBudgetTab()
{
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    DBGridEh9 = grid(QStringLiteral("DBGridEh9"), m_context.messages, TabSheet2);
    DBGridEh9->setQuery(ADOQuery14);
    DBGridEh9->addLookupColumn(NameField, QStringLiteral("f_id"), ADOQuery15, QStringLiteral("id"),
                               NameField);
    DBGridEh9->viewport()->installEventFilter(this);

    auto *layout = new QVBoxLayout(TabSheet2);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(DBGridEh9);
    return TabSheet2;
}

void BudgetPage::FormCreate()
{
    const QDate today = m_context.clock.today();
    SpinEdit1->setValue(today.month());
    SpinEdit2->setValue(today.year());
    // A refused statement is shown, and the page still opens.
    widgets::runGuarded(m_context.messages, [this] {
        ADOQuery15->open(statements::categoryNames());
        Button42Click();
    });
}

void BudgetPage::Button42Click()
{
    ADOQuery16->close();
    ADOQuery16->open(store::statements::budgetComparison(SpinEdit2->value(), SpinEdit1->value()));
    const struct
    {
        QString field;
        QString title;
        int width;
        widgets::DisplayFormat format;
    } columns[] = {
        {QStringLiteral("f_name"), NameField, 150, widgets::DisplayFormat::Text},
        {QStringLiteral("xxmoney"), QStringLiteral("本月消费总额"), 120,
         widgets::DisplayFormat::Money},
        {QStringLiteral("y_money"), QStringLiteral("预算消费金额"), 120,
         widgets::DisplayFormat::Money},
        {QStringLiteral("y_x"), QStringLiteral("备注"), 220, widgets::DisplayFormat::Text},
    };
    for (const auto &c : columns) {
        widgets::ColumnSettings &s = DBGridEh8->column(c.field);
        s.title = c.title;
        s.width = c.width;
        s.format = c.format;
    }
    DBGridEh8->applyColumns();
}

void BudgetPage::TabSheet1Show()
{
    Button1->hide();
}

// The budget rows are read once, when the tab is first shown; later showings keep
// what the page holds, changes not yet saved included.
void BudgetPage::TabSheet2Show()
{
    if (!ADOQuery14->isOpen()) {
        ADOQuery14->open(statements::budgetList());
        DBGridEh9->setColumnHidden(QStringLiteral("id"));
        DBGridEh9->setColumnHidden(QStringLiteral("f_id"));
        DBGridEh9->setColumnReadOnly(NameField);
        const struct
        {
            QString field;
            QString title;
            int width;
        } columns[] = {
            {NameField, NameField, 150},
            {QStringLiteral("y_money"), QStringLiteral("预算金额"), 120},
            {QStringLiteral("y_x"), QStringLiteral("备注信息"), 260},
        };
        QHeaderView *header = DBGridEh9->horizontalHeader();
        for (int visual = 0; visual < int(std::size(columns)); ++visual) {
            const auto &c = columns[visual];
            widgets::ColumnSettings &s = DBGridEh9->column(c.field);
            s.title = c.title;
            s.width = c.width;
            // The name first, after the hidden key columns.
            const int logical = ADOQuery14->fieldIndex(c.field);
            header->moveSection(header->visualIndex(logical), visual + 2);
        }
        DBGridEh9->setDisplayFormat(QStringLiteral("y_money"), widgets::DisplayFormat::Money);
        DBGridEh9->setInputMethodClosed(QStringLiteral("y_money"));
        DBGridEh9->applyColumns();
    }
    Button1->show();
}

// Writes every held-back change of the budget rows and gives rows without an amount
// 0, all or nothing. A refusal keeps the changes in the grid to be corrected.
void BudgetPage::Button1Click()
{
    const bool saved = widgets::runSilently([this] {
        store::Transaction transaction(m_context.db);
        ADOQuery14->updateBatch();
        m_context.db.exec(statements::zeroMissingAmounts());
        transaction.commit();
    });
    if (!saved)
        m_context.messages.error(saveFailedMessage());
}

void BudgetPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    Button1->move(width() - Button1->width() - 6, 2);
    Button1->raise();
}

// The remark editor takes no more than the column holds.
bool BudgetPage::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ChildPolished && watched == DBGridEh9->viewport()) {
        auto *editor = qobject_cast<QLineEdit *>(static_cast<QChildEvent *>(event)->child());
        const int remark = ADOQuery14->fieldIndex(QStringLiteral("y_x"));
        if (editor && remark >= 0 && DBGridEh9->currentIndex().column() == remark)
            editor->setMaxLength(RemarkLength);
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace budget
