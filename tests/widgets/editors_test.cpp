/*
 * Tests the cell editors of the transfer grid. SetUp opens an account list and shows the transfer
 * query, then adds two lookup columns that map the account ids zh1 and zh2 to account names. It
 * then focuses the grid and appends a blank row, so row 0 is always a new transfer. Each test
 * opens an editor through openEditor and commits it with Return or a drop-down pick. It then
 * checks the query field, the displayed cell text, or what the engine stored, read through a
 * native select.
 */
#include "grid_fixture.h"
#include "store/native_statement.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QTest>

namespace {

const QString TransferSql = QStringLiteral(
    "select id,zh1,zh2,zdate as 转账时间,zXmoney as 转账金额,other as 备注 from s_zhanghistory");

// The transfer grid: two lookup columns over the account list and a date column.
class EditorTest : public GridFixture
{
protected:
    void SetUp() override
    {
        GridFixture::SetUp();
        // Created after the fixture's SetUp because it needs the fixture's database.
        accounts = std::make_unique<store::Query>(database.db());
        accounts->setSql(QStringLiteral("select id,z_name as 账户 from z_zhanghu"));
        accounts->open();
        show(TransferSql);
        grid->addLookupColumn(QStringLiteral("转出账户"), QStringLiteral("zh1"), accounts.get(),
                              QStringLiteral("id"), QStringLiteral("账户"));
        grid->addLookupColumn(QStringLiteral("转入账户"), QStringLiteral("zh2"), accounts.get(),
                              QStringLiteral("id"), QStringLiteral("账户"));
        // Showing, activating and focusing the grid lets the key clicks sent to the editors be
        // delivered and commit the edit.
        grid->show();
        grid->activateWindow();
        grid->setFocus();
        // A failed append stops the test here, since every test edits row 0.
        ASSERT_TRUE(grid->appendRow());
    }

    void TearDown() override
    {
        GridFixture::TearDown();
        // Reset after the fixture's own teardown, so the lookup source given to the grid by raw
        // pointer stays alive while that teardown runs.
        accounts.reset();
    }

    // Opens the cell's editor and returns it.
    template<typename Editor> Editor *openEditor(const QString &field)
    {
        const QModelIndex index = cell(0, field);
        grid->setCurrentIndex(index);
        grid->edit(index);
        // The view places its editor inside the viewport. The result is null when no editor of
        // that type opened, which the callers assert against.
        return grid->viewport()->findChild<Editor *>();
    }

    void commit(QWidget *editor)
    {
        QTest::keyClick(editor, Qt::Key_Return);
        // Events are processed so that work posted by the Return key, such as committing and
        // closing the editor, finishes before the test checks the query.
        QCoreApplication::processEvents();
    }

    // The stored text of a column of the only transfer, as the engine holds it.
    QString storedText(const char *column)
    {
        // Reads through a native statement rather than a Query, so the text is the engine's own.
        // An empty table gives an empty string.
        const auto rows = store::selectNative(database.db(),
                                              QStringLiteral("select ") + QLatin1StringView(column)
                                                  + QStringLiteral(" from s_zhanghistory"));
        return rows.empty() ? QString() : rows.front().value(0).toString();
    }

    qlonglong accountId(const QString &name)
    {
        return scalar(QStringLiteral("select id from z_zhanghu where z_name='%1'").arg(name))
            .toLongLong();
    }

    std::unique_ptr<store::Query> accounts;
};

TEST_F(EditorTest, LookupPickSetsTheKey)
{
    auto *combo = openEditor<QComboBox>(QStringLiteral("转出账户"));
    ASSERT_NE(combo, nullptr);
    // The drop-down lists one item per account in the lookup query.
    ASSERT_EQ(combo->count(), accounts->recordCount());
    const QString second = combo->itemText(1);
    combo->setCurrentIndex(1);
    Q_EMIT combo->activated(1); // a pick from the drop-down ends the edit
    QCoreApplication::processEvents();
    // Picking an item stores that account's id in the key field, and the cell shows the name.
    EXPECT_EQ(query->fieldByName(QStringLiteral("zh1")).asInteger(), accountId(second));
    EXPECT_EQ(grid->cellText(0, QStringLiteral("转出账户")), second);
}

TEST_F(EditorTest, TypedLookupNameSelectsTheMatchingRow)
{
    auto *combo = openEditor<QComboBox>(QStringLiteral("转入账户"));
    ASSERT_NE(combo, nullptr);
    const QString third = accounts->value(2, 1).toString();
    combo->lineEdit()->clear();
    combo->lineEdit()->insert(third); // typed (QTest types ASCII only)
    commit(combo);
    EXPECT_EQ(query->fieldByName(QStringLiteral("zh2")).asInteger(), accountId(third));

    // A name that is not in the list is refused and the key stays.
    EXPECT_FALSE(grid->queryModel()->setData(cell(0, QStringLiteral("转入账户")),
                                             QStringLiteral("没有这个账户")));
    EXPECT_EQ(query->fieldByName(QStringLiteral("zh2")).asInteger(), accountId(third));
    EXPECT_EQ(messages.messages().size(), 1);
}

TEST_F(EditorTest, DateCellStoresAnIsoDate)
{
    auto *edit = openEditor<QDateEdit>(QStringLiteral("转账时间"));
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->calendarPopup());
    EXPECT_EQ(edit->date(), QDate::currentDate()); // an empty cell starts at today
    edit->setDate(QDate(2024, 3, 5));
    commit(edit);
    EXPECT_EQ(query->fieldByName(QStringLiteral("转账时间")).value(), QVariant(QDate(2024, 3, 5)));
    EXPECT_EQ(grid->cellText(0, QStringLiteral("转账时间")), QStringLiteral("2024-03-05"));

    auto *model = grid->queryModel();
    // The other columns are filled so that the batch update can write a complete transfer.
    ASSERT_TRUE(model->setData(cell(0, QStringLiteral("转出账户")), accounts->value(0, 1)));
    ASSERT_TRUE(model->setData(cell(0, QStringLiteral("转入账户")), accounts->value(1, 1)));
    ASSERT_TRUE(model->setData(cell(0, QStringLiteral("转账金额")), QStringLiteral("50")));
    query->updateBatch();
    EXPECT_EQ(storedText("zdate"), QStringLiteral("2024-03-05"));
    // typeof shows that the lookup key reached the engine as an integer, not as the name text.
    EXPECT_EQ(storedText("typeof(zh1)"), QStringLiteral("integer"));
    EXPECT_TRUE(messages.isEmpty());
}

} // namespace
