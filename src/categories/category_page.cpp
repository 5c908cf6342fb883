/*
 * Builds a page of two linked lists for one entry class: a top list of categories and a child list
 * of the items under its current row, each with add, delete and save buttons. m_currentTopId ties
 * the lists together. Scrolling the top query reloads the child list for that id, but when the
 * child list holds edits the user is asked first, and m_movingBack keeps the page's own row moves
 * from starting a reload. Every handler is connected through connectGuarded with the page's
 * message service, and most data changes run inside runSilently. The income and expenditure pages
 * differ only in their entry class.
 */
#include "category_page.h"

#include "category_statements.h"
#include "field_follower.h"
#include "quick_code.h"
#include "store/query.h"
#include "widgets/data_grid.h"
#include "widgets/guard.h"
#include "widgets/message_service.h"
#include "widgets/page_context.h"
#include "widgets/page_kit.h"
#include "widgets/pending_edits.h"
#include "widgets/undo_actions.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace categories {
namespace {

const QString NameField = QStringLiteral("项目名称");
const QString CodeField = QStringLiteral("快速代码");
const QString TopNameField = QStringLiteral("项目大类");

// Column 0 of the layout is given the same minimum, so the top buttons and the grid share one
// width.
constexpr int TopGridWidth = 249;

QPushButton *makeButton(const char *name, const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setFixedSize(75, 25);
    // Not auto-default, so a focused button does not become the default button.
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
    // Shown when a save fails; it names empty rows and duplicate names as the cause.
    return QStringLiteral("错误！不能有空行和重复的项目名称。");
}

QString CategoryPage::parentNotSavedMessage()
{
    return QStringLiteral("请先保存项目大类，再保存它下面的项目名称。");
}

QString CategoryPage::deleteQuestion()
{
    // Warns that deleting a category deletes all entries filed under it.
    return QStringLiteral("删除该分类，会删除该分类下所有记账信息！");
}

QString CategoryPage::keepOneMessage()
{
    return QStringLiteral("错误提示：至少保留一个类别！");
}

CategoryPage::CategoryPage(store::EntryClass entryClass, const widgets::PageContext &context,
                           QWidget *parent)
    : QWidget(parent)
    , m_entryClass(entryClass)
    , m_db(context.db)
    , m_messages(context.messages)
    , m_tops(new store::Query(m_db, this))
    , m_children(new store::Query(m_db, this))
{
    m_tops->setObjectName(QStringLiteral("ADOQuery9"));
    m_children->setObjectName(QStringLiteral("ADOQuery10"));
    // The child query starts prepared with an empty top id; loadLists opens both queries again
    // with real values.
    m_tops->prepare(statements::topList(m_entryClass));
    m_children->prepare(statements::childList(QString()));
    // The undo actions are named after the table plus the class letter, and a replayed undo
    // reloads both lists.
    m_undo = new widgets::UndoActions(this, context,
                                      QStringLiteral("f_fenlei") + store::letter(m_entryClass));
    m_undo->setReplayed([this] { loadLists(); });
    buildControls();
    loadInitialData();
}

// The children are deleted after this class's part of the page is gone: nothing they
// signal on the way out may reach it.
CategoryPage::~CategoryPage()
{
    // findChildren searches recursively, so every descendant's connections to this page are cut.
    const QList<QObject *> children = findChildren<QObject *>();
    for (QObject *child : children)
        child->disconnect(this);
}

void CategoryPage::buildControls()
{
    m_addTopButton = makeButton("Button29", QStringLiteral("增加"), this);
    m_deleteTopButton = makeButton("Button30", QStringLiteral("删除"), this);
    m_saveTopsButton = makeButton("Button31", QStringLiteral("保存"), this);
    m_addChildButton = makeButton("Button32", QStringLiteral("增加"), this);
    m_deleteChildButton = makeButton("Button33", QStringLiteral("删除"), this);
    m_saveChildrenButton = makeButton("Button34", QStringLiteral("保存"), this);

    m_topGrid = makeGrid("DBGridEh4", m_messages, this);
    m_topGrid->setFixedWidth(TopGridWidth);
    m_topGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_topGrid->setToolTip(QStringLiteral("先点〔增加〕输入内容 再 〔保存〕"));
    m_topGrid->setQuery(m_tops);

    m_childGrid = makeGrid("DBGridEh5", m_messages, this);
    m_childGrid->setQuery(m_children);
    m_childGrid->setColumnWidth(NameField, 3);
    m_childGrid->setColumnWidth(CodeField, 2);

    // Hidden editors follow the child query's name and code fields; typing in the name drives the
    // quick code.
    m_childName = new FieldFollower(*m_children, NameField, this);
    m_childName->setObjectName(QStringLiteral("DBEditEh1"));
    m_childName->hide();
    m_childCode = new FieldFollower(*m_children, CodeField, this);
    m_childCode->setObjectName(QStringLiteral("DBEditEh2"));
    m_childCode->hide();

    // The buttons of each list sit right above it.
    auto *topBar = new QHBoxLayout;
    topBar->setSpacing(6);
    for (QPushButton *b : {m_addTopButton, m_deleteTopButton, m_saveTopsButton})
        topBar->addWidget(b);
    topBar->addStretch();
    auto *childBar = new QHBoxLayout;
    childBar->setSpacing(6);
    for (QPushButton *b : {m_addChildButton, m_deleteChildButton, m_saveChildrenButton})
        childBar->addWidget(b);
    childBar->addStretch();

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(8, 8, 8, 8);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    grid->setColumnMinimumWidth(0, TopGridWidth);
    grid->addLayout(topBar, 0, 0);
    grid->addLayout(childBar, 0, 1);
    grid->addWidget(m_topGrid, 1, 0);
    grid->addWidget(m_childGrid, 1, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(1, 1);

    using widgets::connectGuarded;
    // Each move of the top query's current row comes back here to reload the child list.
    connectGuarded(m_tops, &store::Query::afterScroll, this, m_messages,
                   [this] { showChildrenOfCurrentTop(); });
    connectGuarded(m_addTopButton, &QPushButton::clicked, this, m_messages,
                   [this] { addTopRow(); });
    connectGuarded(m_deleteTopButton, &QPushButton::clicked, this, m_messages,
                   [this] { deleteTop(); });
    connectGuarded(m_saveTopsButton, &QPushButton::clicked, this, m_messages,
                   [this] { saveTops(); });
    widgets::saveShortcut(m_topGrid, m_saveTopsButton);
    connectGuarded(m_addChildButton, &QPushButton::clicked, this, m_messages,
                   [this] { addChildRow(); });
    connectGuarded(m_deleteChildButton, &QPushButton::clicked, this, m_messages,
                   [this] { deleteChild(); });
    connectGuarded(m_saveChildrenButton, &QPushButton::clicked, this, m_messages,
                   [this] { saveChildren(); });
    widgets::saveShortcut(m_childGrid, m_saveChildrenButton);
    // A press in either grid stamps the current row with its class letter, and child rows also get
    // their parent id.
    connectGuarded(m_topGrid, &widgets::DataGrid::mousePressed, this, m_messages,
                   [this] { stampTopRow(); });
    connectGuarded(m_childGrid, &widgets::DataGrid::mousePressed, this, m_messages,
                   [this] { stampChildRow(); });
    connectGuarded(m_childName, &QLineEdit::textChanged, this, m_messages,
                   [this] { followNameWithCode(); });
}

// ---- opening and reloading ----------------------------------------------------------

void CategoryPage::loadInitialData()
{
    loadLists();
    // An income page with no top rows gets one blank row.
    if (m_entryClass == store::EntryClass::Income && m_tops->isEmpty())
        m_tops->append();
    m_db.exec(statements::removeUnclassifiedTops());
}

// Both lists from the file: the top list (whose opening reloads the child list),
// then the child list of its first row once more, without a blank row.
void CategoryPage::loadLists()
{
    m_tops->open(statements::topList(m_entryClass));
    // The current id comes from the top list's first row after opening.
    m_currentTopId = m_tops->fieldByName(QStringLiteral("id")).asString();
    hideTopColumns();
    openChildList();
}

void CategoryPage::openChildList()
{
    m_children->open(statements::childList(m_currentTopId));
    hideChildColumns();
}

void CategoryPage::hideTopColumns()
{
    m_topGrid->setColumnHidden(QStringLiteral("id"));
    m_topGrid->setColumnHidden(QStringLiteral("f_class"));
}

void CategoryPage::hideChildColumns()
{
    m_childGrid->setColumnHidden(QStringLiteral("id"));
    m_childGrid->setColumnHidden(QStringLiteral("f_id"));
    m_childGrid->setColumnHidden(QStringLiteral("f_class"));
}

void CategoryPage::showChildrenOfCurrentTop()
{
    // A move made by moveTopRowQuietly, or one that settling refuses, leaves the child list alone.
    if (m_movingBack || !settleChildEditsBeforeMoving())
        return;
    widgets::runSilently([this] {
        m_currentTopId = m_tops->fieldByName(QStringLiteral("id")).asString();
        openChildList();
        // An empty child list gets a blank row so that a name can be typed at once.
        if (m_children->isEmpty())
            m_children->append();
    });
}

// Another top row was chosen while the second-level list holds edits of the one
// before: the list goes back to that row and the user says what becomes of them.
// False when the page stays on the row before (取消, or a refused save).
bool CategoryPage::settleChildEditsBeforeMoving()
{
    const QString chosenId = m_tops->fieldByName(QStringLiteral("id")).asString();
    // Staying on the same row, or leaving with no edits, lets the reload go ahead.
    if (chosenId == m_currentTopId || !childListHoldsEdits())
        return true;
    const int chosenRow = m_tops->currentRow();
    int previousRow = -1;
    const int idColumn = m_tops->fieldIndex(QStringLiteral("id"));
    // Finds the row of the id the child list belongs to, stopping at the first match.
    for (int row = 0; row < m_tops->recordCount() && previousRow < 0; ++row) {
        if (m_tops->value(row, idColumn).toString() == m_currentTopId)
            previousRow = row;
    }
    // If that row is gone, the reload goes ahead as if there were no edits.
    if (previousRow < 0)
        return true;
    // The flag set here keeps showChildrenOfCurrentTop from reacting to this move back.
    moveTopRowQuietly(previousRow);
    switch (m_messages.saveQuestion(widgets::unsavedEditsQuestion())) {
    case widgets::SaveChoice::Save:
        // A refused save keeps the page on the row before, with the edits in place.
        if (!writeList(*m_children, false))
            return false;
        break;
    case widgets::SaveChoice::Discard:
        m_children->cancelBatch();
        break;
    case widgets::SaveChoice::Cancel:
        return false;
    }
    // On to the chosen row, which reloads its second-level list.
    m_tops->setCurrentRow(chosenRow);
    return false;
}

void CategoryPage::moveTopRowQuietly(int row)
{
    m_movingBack = true;
    m_tops->setCurrentRow(row);
    m_movingBack = false;
}

int CategoryPage::rowCount(const store::Statement &statement)
{
    // Opens a separate query on the same database and counts the rows it returns.
    store::Query rows(m_db);
    rows.open(statement);
    return rows.recordCount();
}

// ---- adding and stamping ------------------------------------------------------------

// The new row takes the keyboard, so its name can be typed at once.
void CategoryPage::addTopRow()
{
    widgets::runSilently([this] { m_tops->append(); });
    m_topGrid->setFocus();
}

void CategoryPage::addChildRow()
{
    widgets::runSilently([this] { m_children->append(); });
    m_childGrid->setFocus();
}

// The parent as the f_id column holds it: a number, or nothing while unsaved.
QVariant CategoryPage::topIdValue() const
{
    bool ok = false;
    // A saved top id such as "12" becomes 12; an empty or non-numeric id gives a null value.
    const qlonglong id = m_currentTopId.toLongLong(&ok);
    return ok ? QVariant(id) : QVariant();
}

void CategoryPage::stampTopRow()
{
    // Writes the class letter of this page into the current top row.
    widgets::runSilently(
        [this] { m_tops->setFieldValue(QStringLiteral("f_class"), store::letter(m_entryClass)); });
}

void CategoryPage::stampChildRow()
{
    widgets::runSilently([this] {
        // Uses the current top id, so a child of an unsaved top gets a null parent.
        m_children->setFieldValue(QStringLiteral("f_id"), topIdValue());
        m_children->setFieldValue(QStringLiteral("f_class"), store::letter(m_entryClass));
    });
}

// ---- quick code ---------------------------------------------------------------------

void CategoryPage::followNameWithCode()
{
    widgets::runSilently([this] {
        // An empty code leaves the code field as it was.
        const QString code = makeQuickCode(m_childName->text());
        if (code.isEmpty())
            return;
        m_childCode->writeText(code);
    });
}

// ---- the two pages --------------------------------------------------------------------

IncomeCategoriesPage::IncomeCategoriesPage(const widgets::PageContext &context, QWidget *parent)
    : CategoryPage(store::EntryClass::Income, context, parent)
{
}

ExpenditureCategoriesPage::ExpenditureCategoriesPage(const widgets::PageContext &context,
                                                     QWidget *parent)
    : CategoryPage(store::EntryClass::Expenditure, context, parent)
{
}

} // namespace categories
