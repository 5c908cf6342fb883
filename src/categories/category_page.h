#pragma once

#include "store/class_letter.h"
#include "widgets/pending_edits.h"

#include <QString>
#include <QWidget>

class QPushButton;

namespace store {
class Clock;
class Connection;
class Query;
struct Statement;
} // namespace store

namespace widgets {
class DataGrid;
class MessageService;
class UndoActions;
struct PageContext;
} // namespace widgets

namespace categories {

class FieldFollower;

// One category tree: its top categories on the left, the second-level categories
// of the current top category on the right, each list edited in the page and saved
// on its own. The page's class (income or expenditure) picks the tree.
//
// Controls keep these object names, which tests look them up by: Button29 增加, Button30 删除,
// Button31 保存 of the top list, Button32 增加, Button33 删除, Button34 保存 of the child list,
// DBGridEh4 top grid over ADOQuery9, DBGridEh5 child grid over ADOQuery10, DBEditEh1 / DBEditEh2
// the current child row's name and quick code.
class CategoryPage : public QWidget, public widgets::PendingEdits
{
    Q_OBJECT
public:
    ~CategoryPage() override;

    store::EntryClass entryClass() const { return m_entryClass; }
    // The id of the current top row as text; empty while that row is not saved.
    const QString &currentTopId() const { return m_currentTopId; }
    store::Query &topList() const { return *m_tops; }
    store::Query &childList() const { return *m_children; }

    bool hasPendingEdits() const override;
    // The top list first: new second-level rows need their top category's id.
    bool savePendingEdits() override;
    void discardPendingEdits() override;

    static QString saveQuestion();
    static QString saveFailedMessage();
    static QString parentNotSavedMessage();
    static QString deleteQuestion();
    static QString keepOneMessage();

protected:
    CategoryPage(store::EntryClass entryClass, const widgets::PageContext &context,
                 QWidget *parent);

private:
    void buildControls();
    void loadInitialData();
    void loadLists();
    void openChildList();
    void hideTopColumns();
    void hideChildColumns();
    int rowCount(const store::Statement &statement);

    void showChildrenOfCurrentTop();
    bool settleChildEditsBeforeMoving();
    void moveTopRowQuietly(int row);
    bool childListHoldsEdits() const;
    void addTopRow();
    void addChildRow();
    void stampTopRow();
    void stampChildRow();
    void saveTops();
    void saveChildren();
    void deleteTop();
    void deleteChild();
    void followNameWithCode();

    void saveList(store::Query &list, bool isTopList);
    bool writeList(store::Query &list, bool isTopList);
    void stampNewRows(store::Query &list, bool isTopList);
    void adoptSavedTopRow();
    bool refusesTopDelete();
    QVariant topIdValue() const;

    store::EntryClass m_entryClass;
    QString m_currentTopId;
    bool m_movingBack = false; // the top list returns to its row without reloading
    store::Connection &m_db;
    widgets::MessageService &m_messages;

    store::Query *m_tops;     // top list
    store::Query *m_children; // child list
    widgets::DataGrid *m_topGrid;
    widgets::DataGrid *m_childGrid;
    FieldFollower *m_childName;                     // name of the current child row
    widgets::UndoActions *m_undo = nullptr;         // Ctrl+Z / Ctrl+Y of saves and deletes
    QString undoLabel(const QString &action) const; // "删除支出分类"
    FieldFollower *m_childCode;                     // its quick code
    QPushButton *m_addTopButton;
    QPushButton *m_deleteTopButton;
    QPushButton *m_saveTopsButton;
    QPushButton *m_addChildButton;
    QPushButton *m_deleteChildButton;
    QPushButton *m_saveChildrenButton;
};

// The income categories page ("收 入 类 别").
class IncomeCategoriesPage final : public CategoryPage
{
    Q_OBJECT
public:
    explicit IncomeCategoriesPage(const widgets::PageContext &context, QWidget *parent = nullptr);
};

// The expenditure categories page ("支 出 类 别").
class ExpenditureCategoriesPage final : public CategoryPage
{
    Q_OBJECT
public:
    explicit ExpenditureCategoriesPage(const widgets::PageContext &context,
                                       QWidget *parent = nullptr);
};

} // namespace categories
