#include "category_page.h"

#include "category_statements.h"
#include "field_follower.h"
#include "quick_code.h"
#include "store/query.h"
#include "widgets/data_grid.h"
#include "widgets/guard.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace categories {
namespace {

const QString NameField = QStringLiteral("项目名称");
const QString CodeField = QStringLiteral("快速代码");
const QString TopNameField = QStringLiteral("项目大类");

constexpr int TopGridWidth = 249;

void setParameters(store::Query &query, const store::Params &params)
{
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        query.setParameter(it.key(), it.value());
}

QPushButton *makeButton(const char *name, const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setFixedSize(75, 25);
    button->setAutoDefault(false);
    return button;
}

widgets::DataGrid *makeGrid(const char *name, widgets::MessageService &messages, QWidget *parent)
{
    auto *grid = new widgets::DataGrid(messages, parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setRowHeight(22);
    grid->setFitToWidth(true);
    return grid;
}

} // namespace

QString CategoryPage::saveQuestion()
{
    return QStringLiteral("是否确定保存数据？");
}

QString CategoryPage::saveFailedMessage()
{
    return QStringLiteral("错误！不能有空行和重复的项目名称。");
}

QString CategoryPage::parentNotSavedMessage()
{
    return QStringLiteral("请先保存项目大类，再保存它下面的项目名称。");
}

QString CategoryPage::deleteQuestion()
{
    return QStringLiteral("删除该分类，会删除该分类下所有记账信息！");
}

QString CategoryPage::keepOneMessage()
{
    return QStringLiteral("错误提示：至少保留一个类别！");
}

CategoryPage::CategoryPage(QChar classLetter, store::Connection &db,
                           widgets::MessageService &messages, QWidget *parent)
    : QWidget(parent)
    , m_class(classLetter)
    , m_db(db)
    , m_messages(messages)
    , ADOQuery9(new store::Query(db, this))
    , ADOQuery10(new store::Query(db, this))
    , ADOQuery4(new store::Query(db, this))
{
    ADOQuery9->setObjectName(QStringLiteral("ADOQuery9"));
    ADOQuery10->setObjectName(QStringLiteral("ADOQuery10"));
    ADOQuery4->setObjectName(QStringLiteral("ADOQuery4"));
    ADOQuery9->setSql(statements::topList());
    ADOQuery10->setSql(statements::childList());
    buildControls();
    FormCreate();
}

CategoryPage::~CategoryPage() = default;

void CategoryPage::buildControls()
{
    Button29 = makeButton("Button29", QStringLiteral("增加"), this);
    Button30 = makeButton("Button30", QStringLiteral("删除"), this);
    Button31 = makeButton("Button31", QStringLiteral("保存"), this);
    Button32 = makeButton("Button32", QStringLiteral("增加"), this);
    Button33 = makeButton("Button33", QStringLiteral("删除"), this);
    Button34 = makeButton("Button34", QStringLiteral("保存"), this);

    DBGridEh4 = makeGrid("DBGridEh4", m_messages, this);
    DBGridEh4->setFixedWidth(TopGridWidth);
    DBGridEh4->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    DBGridEh4->setToolTip(QStringLiteral("先点〔增加〕输入内容 再 〔保存〕"));
    DBGridEh4->setQuery(ADOQuery9);

    DBGridEh5 = makeGrid("DBGridEh5", m_messages, this);
    DBGridEh5->setQuery(ADOQuery10);
    DBGridEh5->setColumnWidth(NameField, 3);
    DBGridEh5->setColumnWidth(CodeField, 2);

    DBEditEh1 = new FieldFollower(*ADOQuery10, NameField, this);
    DBEditEh1->setObjectName(QStringLiteral("DBEditEh1"));
    DBEditEh1->hide();
    DBEditEh2 = new FieldFollower(*ADOQuery10, CodeField, this);
    DBEditEh2->setObjectName(QStringLiteral("DBEditEh2"));
    DBEditEh2->hide();

    // The buttons of each list sit right above it.
    auto *topBar = new QHBoxLayout;
    topBar->setSpacing(6);
    for (QPushButton *b : {Button29, Button30, Button31})
        topBar->addWidget(b);
    topBar->addStretch();
    auto *childBar = new QHBoxLayout;
    childBar->setSpacing(6);
    for (QPushButton *b : {Button32, Button33, Button34})
        childBar->addWidget(b);
    childBar->addStretch();

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(8, 8, 8, 8);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    grid->setColumnMinimumWidth(0, TopGridWidth);
    grid->addLayout(topBar, 0, 0);
    grid->addLayout(childBar, 0, 1);
    grid->addWidget(DBGridEh4, 1, 0);
    grid->addWidget(DBGridEh5, 1, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(1, 1);

    using widgets::connectGuarded;
    connectGuarded(ADOQuery9, &store::Query::afterScroll, this, m_messages,
                   [this] { ADOQuery9AfterScroll(); });
    connectGuarded(Button29, &QPushButton::clicked, this, m_messages, [this] { Button29Click(); });
    connectGuarded(Button30, &QPushButton::clicked, this, m_messages, [this] { Button30Click(); });
    connectGuarded(Button31, &QPushButton::clicked, this, m_messages, [this] { Button31Click(); });
    connectGuarded(Button32, &QPushButton::clicked, this, m_messages, [this] { Button32Click(); });
    connectGuarded(Button33, &QPushButton::clicked, this, m_messages, [this] { Button33Click(); });
    connectGuarded(Button34, &QPushButton::clicked, this, m_messages, [this] { Button34Click(); });
    connectGuarded(DBGridEh4, &widgets::DataGrid::mousePressed, this, m_messages,
                   [this] { DBGridEh4MouseDown(); });
    connectGuarded(DBGridEh5, &widgets::DataGrid::mousePressed, this, m_messages,
                   [this] { DBGridEh5MouseDown(); });
    connectGuarded(DBEditEh1, &QLineEdit::textChanged, this, m_messages,
                   [this] { DBEditEh1Change(); });
}

// ---- opening and reloading ----------------------------------------------------------

void CategoryPage::FormCreate()
{
    loadLists();
    if (m_class == u'S' && ADOQuery9->isEmpty())
        ADOQuery9->append();
    run(statements::removeUnclassifiedTops());
}

// Both lists from the file: the top list (whose opening reloads the child list),
// then the child list of its first row once more, without a blank row.
void CategoryPage::loadLists()
{
    ADOQuery9->close();
    setParameters(*ADOQuery9, statements::topListParams(m_class));
    ADOQuery9->open();
    m_currentTopId = ADOQuery9->fieldByName(QStringLiteral("id")).asString();
    hideTopColumns();
    openChildList();
}

void CategoryPage::openChildList()
{
    ADOQuery10->close();
    setParameters(*ADOQuery10, statements::childListParams(m_currentTopId));
    ADOQuery10->open();
    hideChildColumns();
}

void CategoryPage::hideTopColumns()
{
    DBGridEh4->setColumnHidden(QStringLiteral("id"));
    DBGridEh4->setColumnHidden(QStringLiteral("f_class"));
}

void CategoryPage::hideChildColumns()
{
    DBGridEh5->setColumnHidden(QStringLiteral("id"));
    DBGridEh5->setColumnHidden(QStringLiteral("f_id"));
    DBGridEh5->setColumnHidden(QStringLiteral("f_class"));
}

void CategoryPage::ADOQuery9AfterScroll()
{
    widgets::runSilently([this] {
        m_currentTopId = ADOQuery9->fieldByName(QStringLiteral("id")).asString();
        openChildList();
        if (ADOQuery10->isEmpty())
            ADOQuery10->append();
    });
}

void CategoryPage::run(const statements::Bound &statement)
{
    ADOQuery4->setSql(statement.sql);
    setParameters(*ADOQuery4, statement.params);
    ADOQuery4->execSql();
}

int CategoryPage::rowCount(const statements::Bound &statement)
{
    ADOQuery4->setSql(statement.sql);
    setParameters(*ADOQuery4, statement.params);
    ADOQuery4->open();
    const int rows = ADOQuery4->recordCount();
    ADOQuery4->close();
    return rows;
}

// ---- adding and stamping ------------------------------------------------------------

void CategoryPage::Button29Click()
{
    widgets::runSilently([this] { ADOQuery9->append(); });
}

void CategoryPage::Button32Click()
{
    widgets::runSilently([this] { ADOQuery10->append(); });
}

// The parent as the f_id column holds it: a number, or nothing while unsaved.
QVariant CategoryPage::topIdValue() const
{
    bool ok = false;
    const qlonglong id = m_currentTopId.toLongLong(&ok);
    return ok ? QVariant(id) : QVariant();
}

void CategoryPage::DBGridEh4MouseDown()
{
    widgets::runSilently(
        [this] { ADOQuery9->setFieldValue(QStringLiteral("f_class"), QString(m_class)); });
}

void CategoryPage::DBGridEh5MouseDown()
{
    widgets::runSilently([this] {
        ADOQuery10->setFieldValue(QStringLiteral("f_id"), topIdValue());
        ADOQuery10->setFieldValue(QStringLiteral("f_class"), QString(m_class));
    });
}

// ---- quick code ---------------------------------------------------------------------

void CategoryPage::DBEditEh1Change()
{
    widgets::runSilently([this] {
        const QString code = MakeQuickCode(DBEditEh1->text());
        if (code.isEmpty())
            return;
        DBEditEh2->writeText(code);
    });
}

// ---- the two pages --------------------------------------------------------------------

TF_shouruleibie::TF_shouruleibie(store::Connection &db, widgets::MessageService &messages,
                                 const store::Clock &, QWidget *parent)
    : CategoryPage(u'S', db, messages, parent)
{
}

TF_zhichuleibie::TF_zhichuleibie(store::Connection &db, widgets::MessageService &messages,
                                 const store::Clock &, QWidget *parent)
    : CategoryPage(u'Z', db, messages, parent)
{
}

} // namespace categories
