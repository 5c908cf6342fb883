/*
 * Checks the lookup combo box and the pick list against a temporary database. The fixture adds one
 * account, opens a query over all accounts ordered newest first, and binds the combo to that
 * query, with id as the key and z_name as the shown text. The tests move the key by row, by id and
 * by typed text, and check it across reopening the query. The last test fills a read-only list
 * with a leading item, then the rows of a user query.
 */
#include "widgets/lookup_combo.h"

#include "store/query.h"
#include "temp_database.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

class LookupComboTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // With this row the list holds four accounts. It has the highest id, so the descending
        // order puts it first.
        database.db().exec(QStringLiteral("insert into z_zhanghu (z_name) values ('Bank Card')"));
        accounts.setSql(QStringLiteral("select * from z_zhanghu order by id desc"));
        accounts.open();
        combo.setSource(&accounts, QStringLiteral("id"), QStringLiteral("z_name"));
    }

    // Reads the id by moving the query's current record to the named row, which also shifts the
    // query's position.
    qlonglong idOf(const QString &name)
    {
        accounts.locate(QStringLiteral("z_name"), name);
        return accounts.fieldByName(QStringLiteral("id")).asInteger();
    }

    testsupport::TempDatabase database;
    store::Query accounts {database.db()};
    widgets::LookupComboBox combo;
};

TEST_F(LookupComboTest, ListsTheShownFieldAndStandsForTheKey)
{
    ASSERT_EQ(combo.count(), 4);
    EXPECT_FALSE(combo.keyValue().isValid());
    combo.selectRow(0); // the first row of the list: the highest id
    EXPECT_EQ(combo.currentText(), QStringLiteral("Bank Card"));
    EXPECT_EQ(combo.keyValue().toLongLong(), idOf(QStringLiteral("Bank Card")));

    // Id 1 is the lowest of the four, so under id desc it sits on the last row, 3.
    combo.setKeyValue(1);
    EXPECT_EQ(combo.sourceRow(), 3);
    EXPECT_EQ(combo.keyValue().toLongLong(), 1);
}

TEST_F(LookupComboTest, TypedTextSelectsTheMatchingRow)
{
    QSignalSpy changed(&combo, &widgets::LookupComboBox::keyChanged);
    // Typed text is matched to the shown field regardless of case. Each change of key emits
    // keyChanged once, including the change back to no key.
    combo.lineEdit()->setText(QStringLiteral("bank card"));
    EXPECT_EQ(combo.keyValue().toLongLong(), idOf(QStringLiteral("Bank Card")));
    EXPECT_EQ(changed.size(), 1);

    combo.lineEdit()->setText(QStringLiteral("bank"));
    EXPECT_FALSE(combo.keyValue().isValid()); // no row of that name: no key
    EXPECT_EQ(combo.currentText(), QStringLiteral("bank"));
    EXPECT_EQ(changed.size(), 2);
}

TEST_F(LookupComboTest, KeyOutlivesAReloadWhileItsRowExists)
{
    // Reopening the query refreshes the list. The added row makes five entries and key 2 survives;
    // deleting its row clears both the key and the text.
    combo.setKeyValue(2);
    database.db().exec(QStringLiteral("insert into z_zhanghu (z_name) values ('Wallet')"));
    accounts.open();
    EXPECT_EQ(combo.count(), 5);
    EXPECT_EQ(combo.keyValue().toLongLong(), 2);
    database.db().exec(QStringLiteral("delete from z_zhanghu where id=2"));
    accounts.open();
    EXPECT_FALSE(combo.keyValue().isValid());
    EXPECT_TRUE(combo.currentText().isEmpty());
}

TEST(PickList, LeadingItemsThenQueryRows)
{
    testsupport::TempDatabase database;
    store::Query members(database.db());
    members.setSql(QStringLiteral("select sys_name from s_user"));
    members.open();
    widgets::PickList list;
    list.fill(members, QStringLiteral("sys_name"), {QStringLiteral("全部用户")});
    EXPECT_FALSE(list.isEditable());
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(list.currentText(), QStringLiteral("全部用户"));
    EXPECT_EQ(list.itemText(1), QStringLiteral("管理员"));
}

} // namespace
