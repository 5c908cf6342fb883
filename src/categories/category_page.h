#pragma once

#include <QChar>
#include <QString>
#include <QWidget>

class QPushButton;

namespace store {
class Clock;
class Connection;
class Query;
} // namespace store

namespace widgets {
class DataGrid;
class MessageService;
} // namespace widgets

namespace categories {

class FieldFollower;
namespace statements {
struct Bound;
}

// One category tree: its top categories on the left, the second-level categories
// of the current top category on the right, each list edited in the page and saved
// on its own. The class letter ('S' income, 'Z' expenditure) picks the tree.
class CategoryPage : public QWidget
{
    Q_OBJECT
public:
    ~CategoryPage() override;

    QChar classLetter() const { return m_class; }
    // The id of the current top row as text; empty while that row is not saved.
    const QString &currentTopId() const { return m_currentTopId; }
    store::Query &topList() const { return *ADOQuery9; }
    store::Query &childList() const { return *ADOQuery10; }

    static QString saveQuestion();
    static QString saveFailedMessage();
    static QString parentNotSavedMessage();
    static QString deleteQuestion();
    static QString keepOneMessage();

protected:
    CategoryPage(QChar classLetter, store::Connection &db, widgets::MessageService &messages,
                 QWidget *parent);

private:
    void buildControls();
    void FormCreate();
    void loadLists();
    void openChildList();
    void hideTopColumns();
    void hideChildColumns();
    void run(const statements::Bound &statement);
    int rowCount(const statements::Bound &statement);

    void ADOQuery9AfterScroll();
    void Button29Click();
    void Button32Click();
    void DBGridEh4MouseDown();
    void DBGridEh5MouseDown();
    void Button31Click();
    void Button34Click();
    void Button30Click();
    void Button33Click();
    void DBEditEh1Change();

    void saveList(store::Query &list, bool isTopList);
    void stampNewRows(store::Query &list, bool isTopList);
    void adoptSavedTopRow();
    bool refusesTopDelete();
    QVariant topIdValue() const;

    QChar m_class;
    QString m_currentTopId;
    store::Connection &m_db;
    widgets::MessageService &m_messages;

    store::Query *ADOQuery9;  // top list
    store::Query *ADOQuery10; // child list
    store::Query *ADOQuery4;  // runs the single statements
    widgets::DataGrid *DBGridEh4;
    widgets::DataGrid *DBGridEh5;
    FieldFollower *DBEditEh1; // name of the current child row
    FieldFollower *DBEditEh2; // its quick code
    QPushButton *Button29;
    QPushButton *Button30;
    QPushButton *Button31;
    QPushButton *Button32;
    QPushButton *Button33;
    QPushButton *Button34;
};

// The income categories page ("收 入 类 别").
class TF_shouruleibie final : public CategoryPage
{
    Q_OBJECT
public:
    TF_shouruleibie(store::Connection &db, widgets::MessageService &messages,
                    const store::Clock &clock, QWidget *parent = nullptr);
};

// The expenditure categories page ("支 出 类 别").
class TF_zhichuleibie final : public CategoryPage
{
    Q_OBJECT
public:
    TF_zhichuleibie(store::Connection &db, widgets::MessageService &messages,
                    const store::Clock &clock, QWidget *parent = nullptr);
};

} // namespace categories
