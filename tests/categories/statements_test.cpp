// The category pages' statements, built by the pages' own builders, translated and
// run on a starter database.
#include "categories/category_statements.h"
#include "store/query.h"
#include "temp_database.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
namespace statements = categories::statements;

namespace {

// Each test gets a fresh TempDatabase; scalar returns a null QVariant when no row comes back, so
// idOf gives 0 for a missing name.
class CategoryStatements : public ::testing::Test
{
protected:
    QVariant scalar(const store::Statement &statement)
    {
        store::Query q(database.db());
        q.open(statement);
        return q.isEmpty() ? QVariant() : q.value(0, 0);
    }
    // where is appended to "select count(*) from ", so it may name a table alone or a table with
    // its condition.
    int count(const QString &where, const store::Params &params = {})
    {
        return scalar({u"select count(*) from "_s + where, params}).toInt();
    }
    qint64 idOf(const QString &name)
    {
        return scalar({u"select id from s_fenlei where f_name=:n"_s, {{u"n"_s, name}}})
            .toLongLong();
    }
    int rows(const store::Statement &statement)
    {
        store::Query q(database.db());
        q.open(statement);
        return q.recordCount();
    }
    // Returns the id the insert created, used as parent id or entry category below.
    qint64 addCategory(const QVariant &parent, const QVariant &letter, const QString &name)
    {
        database.db().exec(u"insert into s_fenlei (f_id,f_class,f_name) values (:p,:c,:n)"_s,
                           {{u"p"_s, parent}, {u"c"_s, letter}, {u"n"_s, name}});
        return database.db().lastInsertId();
    }
    // Adds an expenditure entry of amount 1 to the category.
    void addEntry(qint64 category)
    {
        database.db().exec(u"insert into s_shouru (f_fenleiid,s_jine,s_userid,s_zhanghuid,s_date,"
                           u"f_class) values (:c,1,1,1,'2024-05-01','Z')"_s,
                           {{u"c"_s, category}});
    }

    testsupport::TempDatabase database;
};

TEST_F(CategoryStatements, ListsOfTheTwoLevels)
{
    for (store::EntryClass cls : {store::EntryClass::Income, store::EntryClass::Expenditure}) {
        const QString letter = store::letter(cls);
        SCOPED_TRACE(letter.toStdString());
        store::Query tops(database.db());
        tops.open(statements::topList(cls));
        EXPECT_EQ(tops.recordCount(),
                  count(u"s_fenlei where f_id=0 and f_class=:c"_s, {{u"c"_s, letter}}));
        ASSERT_GT(tops.recordCount(), 0);
        EXPECT_GE(tops.fieldIndex(u"项目大类"_s), 0);
    }
    // The child list takes the top id as the page keeps it: as text.
    const qint64 food = idOf(u"食品酒水"_s);
    store::Query children(database.db());
    // The top id goes in as text, as the page keeps it.
    children.open(statements::childList(QString::number(food)));
    EXPECT_EQ(children.recordCount(), count(u"s_fenlei where f_id=:p"_s, {{u"p"_s, food}}));
    EXPECT_GE(children.fieldIndex(u"快速代码"_s), 0);
    // An empty id gives no rows, as when no top is current.
    EXPECT_EQ(rows(statements::childList(QString())), 0);
    EXPECT_EQ(rows(statements::expenditureCategoryRows()), count(u"s_fenlei where f_class='Z'"_s));
}

// The starter data has no unclassified top of its own, so exactly the one added row is removed and
// idOf then reads 0.
TEST_F(CategoryStatements, CleanUpsOnOpeningAndSaving)
{
    store::Connection &db = database.db();
    addCategory(0, QVariant(), u"无类"_s);
    EXPECT_EQ(db.exec(statements::removeUnclassifiedTops()), 1);
    EXPECT_EQ(idOf(u"无类"_s), 0);

    const qint64 pets = addCategory(0, u"Z"_s, u"宠物"_s);
    addCategory(0, u"S"_s, u"意外收入"_s);
    // Only the expenditure top gets a budget row; a second run finds none missing and adds
    // nothing.
    EXPECT_EQ(db.exec(statements::addMissingBudgetRows()), 1); // the expenditure top only
    EXPECT_EQ(count(u"s_yushuan where f_id=:i"_s, {{u"i"_s, pets}}), 1);
    EXPECT_EQ(db.exec(statements::addMissingBudgetRows()), 0);
}

// Deleting a top category takes its budget row and its children, then entries whose category is
// gone.
TEST_F(CategoryStatements, DeletesTakeWhatHangsOnACategory)
{
    store::Connection &db = database.db();
    const qint64 pets = addCategory(0, u"Z"_s, u"宠物"_s);
    db.exec(statements::addMissingBudgetRows());
    const qint64 food = addCategory(pets, u"Z"_s, u"猫粮"_s);
    const qint64 toys = addCategory(pets, u"Z"_s, u"玩具"_s);
    addEntry(food);
    addEntry(toys);
    addEntry(toys);
    const int entries = count(u"s_shouru"_s);

    // A second-level category with its entries.
    EXPECT_EQ(db.exec(statements::deleteCategory(toys)), 1);
    // Both of toys' entries go with it.
    EXPECT_EQ(db.exec(statements::deleteEntriesOf(toys)), 2);

    // A top category: itself, its budget row, its children, then the entries left over.
    EXPECT_EQ(db.exec(statements::deleteCategory(pets)), 1);
    EXPECT_EQ(db.exec(statements::deleteBudgetRow(pets)), 1);
    EXPECT_EQ(db.exec(statements::deleteChildren(pets)), 1);
    // Only food's entry is left without a category after deleteChildren; entries - 3 counts it
    // with toys' two.
    EXPECT_EQ(db.exec(statements::deleteOrphanEntries()), 1);
    EXPECT_EQ(count(u"s_shouru"_s), entries - 3);
    EXPECT_EQ(count(u"s_fenlei where id in (:a,:b,:c)"_s,
                    {{u"a"_s, pets}, {u"b"_s, food}, {u"c"_s, toys}}),
              0);
}

} // namespace
