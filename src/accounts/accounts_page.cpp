#include "accounts_page.h"

#include "account_totals.h"
#include "accounts_statements.h"

#include "store/query.h"
#include "store/transaction.h"
#include "widgets/charts.h"
#include "widgets/data_grid.h"
#include "widgets/guard.h"
#include "widgets/page_context.h"
#include "widgets/page_kit.h"

#include <QChart>
#include <QChartView>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPieSeries>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace accounts {
namespace {

const QString IncomeTitle = QStringLiteral("收入") + QChar(0x3000);

// The derived totals: read-only in the grid.
const QStringList TotalColumns = {IncomeTitle,
                                  QStringLiteral("支出"),
                                  QStringLiteral("借入"),
                                  QStringLiteral("借出"),
                                  QStringLiteral("转入"),
                                  QStringLiteral("转出"),
                                  QStringLiteral("余额")};

QChartView *chartView(const QString &objectName, QWidget *parent)
{
    QChartView *view = widgets::charts::makeView(new QChart, parent);
    view->setObjectName(objectName);
    return view;
}

} // namespace

AccountsPage::AccountsPage(const widgets::PageContext &context, QWidget *parent)
    : QWidget(parent)
    , m_db(context.db)
    , m_messages(context.messages)
    , ADOQuery1(new store::Query(m_db, this))
    , ADOQuery2(new store::Query(m_db, this))
    , ADOQuery3(new store::Query(m_db, this))
{
    setObjectName(QStringLiteral("f_zhanghu"));
    ADOQuery1->setObjectName(QStringLiteral("ADOQuery1"));
    ADOQuery2->setObjectName(QStringLiteral("ADOQuery2"));
    ADOQuery3->setObjectName(QStringLiteral("ADOQuery3"));
    resize(773, 486);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setStyleSheet(QStringLiteral("QTabBar::tab { width: 73px; height: 28px; }"));
    PageControl1->setDocumentMode(false);
    PageControl1->addTab(buildAccountsTab(), QStringLiteral("账户管理"));
    PageControl1->addTab(buildChartsTab(), QStringLiteral("图表分析"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(PageControl1);

    widgets::connectGuarded(Button27, &QPushButton::clicked, this, m_messages,
                            [this] { Button27Click(); });
    widgets::connectGuarded(Button28, &QPushButton::clicked, this, m_messages,
                            [this] { Button28Click(); });
    widgets::connectGuarded(Button9, &QPushButton::clicked, this, m_messages,
                            [this] { Button9Click(); });
    widgets::saveShortcut(this, Button9);
    widgets::connectGuarded(DBGridEh3, &QAbstractItemView::clicked, this, m_messages,
                            [this] { DBGridEh3CellClick(); });
    widgets::connectGuarded(PageControl1, &QTabWidget::currentChanged, this, m_messages,
                            [this](int index) {
                                if (PageControl1->widget(index) == TabSheet6)
                                    TabSheet6Show();
                            });

    FormCreate();
}

AccountsPage::~AccountsPage() = default;

QWidget *AccountsPage::buildAccountsTab()
{
    TabSheet5 = new QWidget;
    TabSheet5->setObjectName(QStringLiteral("TabSheet5"));
    Button27 = widgets::toolButton(QStringLiteral("Button27"), QStringLiteral("增加"), TabSheet5);
    Button28 = widgets::toolButton(QStringLiteral("Button28"), QStringLiteral("删除"), TabSheet5);
    Button9 = widgets::toolButton(QStringLiteral("Button9"), QStringLiteral("保存"), TabSheet5);
    Label23 = new QLabel(QStringLiteral("0"), TabSheet5);
    Label23->setObjectName(QStringLiteral("Label23"));
    Label23->hide();

    DBGridEh3 = new widgets::DataGrid(m_messages, TabSheet5);
    DBGridEh3->setObjectName(QStringLiteral("DBGridEh3"));
    DBGridEh3->setQuery(ADOQuery1);
    DBGridEh3->setRowHeight(25);
    DBGridEh3->setRowIndicator(true);
    DBGridEh3->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto *toolbar = new QHBoxLayout;
    toolbar->setContentsMargins(4, 4, 4, 2);
    toolbar->setSpacing(6);
    toolbar->addWidget(Button27);
    toolbar->addWidget(Button28);
    toolbar->addWidget(Button9);
    toolbar->addStretch();
    auto *layout = new QVBoxLayout(TabSheet5);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addLayout(toolbar);
    layout->addWidget(DBGridEh3);
    return TabSheet5;
}

QWidget *AccountsPage::buildChartsTab()
{
    TabSheet6 = new QWidget;
    TabSheet6->setObjectName(QStringLiteral("TabSheet6"));
    auto *balances = new QGroupBox(QStringLiteral("账户现有资金分布图"), TabSheet6);
    balances->setObjectName(QStringLiteral("GroupBox1"));
    auto *flows = new QGroupBox(QStringLiteral("账户收入/支出分布图"), TabSheet6);
    flows->setObjectName(QStringLiteral("GroupBox2"));
    DBChart1 = chartView(QStringLiteral("DBChart1"), balances);
    DBChart2 = chartView(QStringLiteral("DBChart2"), flows);
    DBChart3 = chartView(QStringLiteral("DBChart3"), flows);

    auto *left = new QVBoxLayout(balances);
    left->setContentsMargins(4, 4, 4, 4);
    left->addWidget(DBChart1);
    auto *right = new QVBoxLayout(flows);
    right->setContentsMargins(4, 4, 4, 4);
    right->setSpacing(2);
    right->addWidget(DBChart2);
    right->addWidget(DBChart3);
    auto *layout = new QHBoxLayout(TabSheet6);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(balances, 1);
    layout->addWidget(flows, 1);
    return TabSheet6;
}

void AccountsPage::FormCreate()
{
    widgets::runGuarded(m_messages, [this] { loadGrid(); });
}

// Reopens the account query and formats the grid.
void AccountsPage::loadGrid()
{
    ADOQuery1->open(sql::accountGrid());
    DBGridEh3->setColumnHidden(QStringLiteral("编号"));
    for (const QString &column : TotalColumns)
        DBGridEh3->setColumnReadOnly(column);
    const struct
    {
        QString column;
        int width;
    } widths[] = {{QStringLiteral("账户名称"), 95},
                  {QStringLiteral("起始金额"), 90},
                  {IncomeTitle, 60},
                  {QStringLiteral("支出"), 60},
                  {QStringLiteral("借入"), 60},
                  {QStringLiteral("借出"), 60},
                  {QStringLiteral("转入"), 60},
                  {QStringLiteral("转出"), 60},
                  {QStringLiteral("余额"), 60},
                  {QStringLiteral("备注"), 130}};
    for (const auto &w : widths)
        DBGridEh3->column(w.column).width = w.width;
    DBGridEh3->applyColumns();
    DBGridEh3->setInputMethodClosed(QStringLiteral("起始金额"));
    DBGridEh3->setFooterVisible(true);
    DBGridEh3->setFooterColor(widgets::colors::FooterYellow);
    DBGridEh3->setFooterText(QStringLiteral("账户名称"), QStringLiteral("合计:"));
    DBGridEh3->setFooterSum(QStringLiteral("起始金额"), widgets::DisplayFormat::Money);
    for (const QString &column : TotalColumns)
        DBGridEh3->setFooterSum(column, widgets::DisplayFormat::Money);
    // Large amounts widen their columns rather than being cut; the note gives way.
    widgets::widenToFitText(DBGridEh3, QStringList {QStringLiteral("起始金额")} + TotalColumns,
                            QStringLiteral("备注"), 40);
}

void AccountsPage::Button27Click()
{
    DBGridEh3->appendRow();
    DBGridEh3->setFocus();
}

// An account needs a name: a row without one is not sent.
bool AccountsPage::everyAccountNamed() const
{
    const int nameColumn = ADOQuery1->fieldIndex(QStringLiteral("账户名称"));
    for (int row = 0; row < ADOQuery1->recordCount(); ++row) {
        if (ADOQuery1->value(row, nameColumn).toString().trimmed().isEmpty())
            return false;
    }
    return true;
}

void AccountsPage::Button9Click()
{
    const bool save = m_messages.question(QStringLiteral("是否确定保存数据？"));
    // The batch and the clean-up of opening balances stand or fall together.
    const bool done = (!save || everyAccountNamed()) && widgets::runSilently([&] {
                          store::Transaction transaction(m_db);
                          if (save) {
                              ADOQuery1->updateBatch();
                              m_db.exec(sql::zeroMissingOpeningBalances());
                          } else {
                              ADOQuery1->cancelBatch();
                          }
                          transaction.commit();
                      });
    if (!done) {
        // The held-back changes stay in the grid, to be corrected and saved again.
        m_messages.notice(QStringLiteral("对不起，数据格式不对"));
        return;
    }
    if (save) {
        // A new account and changed opening balances show their totals at once.
        store::Query rebuild(m_db);
        rebuildAccountTotals(rebuild);
        loadGrid();
    }
}

void AccountsPage::Button28Click()
{
    // A new row not yet saved is no account: it does not spare the last stored one.
    const int idColumn = ADOQuery1->fieldIndex(QStringLiteral("编号"));
    int stored = 0;
    for (int row = 0; row < ADOQuery1->recordCount(); ++row) {
        if (!ADOQuery1->value(row, idColumn).isNull())
            ++stored;
    }
    if (ADOQuery1->recordCount() == 1 || stored == 1) {
        m_messages.error(QStringLiteral("错误提示：至少保留一个类别！"));
        return;
    }
    bool numeric = false;
    const qint64 id = Label23->text().toLongLong(&numeric);
    if (!numeric || id == 0) {
        m_messages.error(QStringLiteral("对不起，请先选择要删除的记录"));
        return;
    }
    if (!m_messages.question(QStringLiteral("是否确定删除？")))
        return;
    ADOQuery2->open(sql::entriesOfAccount(id));
    if (!ADOQuery2->isEmpty()) {
        m_messages.error(QStringLiteral("对不起，该账户下有收支明细，不能直接删除。"));
        return;
    }
    m_db.exec(sql::deleteAccount(id));
    Label23->setText(QStringLiteral("0"));
    loadGrid();
}

void AccountsPage::DBGridEh3CellClick()
{
    widgets::runSilently(
        [this] { Label23->setText(ADOQuery1->fieldByName(QStringLiteral("编号")).asString()); });
}

void AccountsPage::TabSheet6Show()
{
    ADOQuery3->open(sql::accountCharts());
    const struct
    {
        QChartView *view;
        QString values;
        QString title;
    } charts[] = {
        {DBChart1, QStringLiteral("余额"), QString()},
        {DBChart2, QStringLiteral("收入"), QStringLiteral("账户收入资金分布图")},
        {DBChart3, QStringLiteral("支出"), QStringLiteral("账户支出资金分布图")},
    };
    QFont labels = font();
    labels.setPixelSize(11);
    for (const auto &c : charts) {
        widgets::charts::PieStyle style;
        style.title = c.title;
        style.showValues = true;
        QChart *chart
            = widgets::charts::pie(*ADOQuery3, QStringLiteral("账户名称"), c.values, style);
        // Room around the pie for the slice marks.
        if (auto *pie = qobject_cast<QPieSeries *>(chart->series().value(0))) {
            pie->setPieSize(c.view == DBChart1 ? 0.5 : 0.56);
            for (QPieSlice *slice : pie->slices()) {
                slice->setLabelFont(labels);
                // An empty slice has no area; its mark would only cover the others.
                slice->setLabelVisible(slice->value() != 0);
            }
        }
        widgets::charts::setChart(c.view, chart);
    }
}

} // namespace accounts
