/*
 * GUI tests of budget::BudgetPage hosted in a test harness and run once per database engine. Each
 * test seeds the starter database with direct SQL: budgets in s_yushuan keyed by top category id,
 * entries in s_shouru on second-level categories. It then opens the page, drives it through its
 * named controls, and reads back the grids' shown text or the stored values. Edits typed into the
 * budget grid stay pending until Button1 is clicked, and RefusedWrites makes the store reject one
 * chosen value so a failed save can be checked.
 */
#include "budget/budget_page.h"
#include "hosted_page.h"
#include "refused_writes.h"
#include "store/class_letter.h"
#include "store/clock.h"
#include "store/figures.h"
#include "store/query.h"
#include "widgets/data_grid.h"
#include "widgets/formats.h"
#include "widgets/message_service.h"
#include "widgets/query_model.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

using Kind = widgets::ScriptedMessageService::Kind;

// Column caption used to find a budget row by the name it shows.
const QString Name = QStringLiteral("项目名称");

// The starter database (every expenditure top category has a budget row of 0), a
// fixed clock in May 2024 and the budget page, driven through its controls.
class BudgetPageTest
    : public testsupport::OnBothEngines<testsupport::HostedPage<budget::BudgetPage>>
{
protected:
    widgets::DataGrid *comparison() const { return control<widgets::DataGrid>("DBGridEh8"); }
    widgets::DataGrid *budgets() const { return control<widgets::DataGrid>("DBGridEh9"); }

    // Sets the year before the month, then clicks Button42; the tests rely on that click to show
    // the chosen month.
    void showMonth(int year, int month)
    {
        control<QSpinBox>("SpinEdit2")->setValue(year);
        control<QSpinBox>("SpinEdit1")->setValue(month);
        click("Button42");
    }

    // Tab 1 holds the budget grid and Button1; tab 0 holds the comparison.
    void showBudgetTab() { control<QTabWidget>("PageControl1")->setCurrentIndex(1); }

    // The comparison as the grid shows it: name, spending, budget, remark per row.
    QStringList comparisonRows() const
    {
        QStringList rows;
        widgets::DataGrid *grid = comparison();
        for (int row = 0; row < grid->query()->recordCount(); ++row) {
            QStringList cells;
            for (const char *field : {"f_name", "xxmoney", "y_money", "y_x"})
                cells << grid->cellText(row, QString::fromLatin1(field));
            rows << cells.join(u'|');
        }
        // Sorted so the result does not depend on the order of the grid's query.
        rows.sort();
        return rows;
    }

    // Runs a parameterised select and returns the first column of the first row, or a null
    // QVariant when no row comes back.
    QVariant scalar(const QString &sql, const store::Params &params = {})
    {
        store::Query q(database.db());
        q.setSql(sql);
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            q.setParameter(it.key(), it.value());
        q.open();
        return q.isEmpty() ? QVariant() : q.value(0, 0);
    }

    // An unknown name gives a null QVariant, which toLongLong turns into 0.
    qint64 categoryId(const QString &name)
    {
        return scalar(QStringLiteral("select id from s_fenlei where f_name=:n"),
                      {{QStringLiteral("n"), name}})
            .toLongLong();
    }

    // An entry booked on a second-level category.
    void spend(const QString &category, double amount, const QString &date,
               store::EntryClass entryClass = store::EntryClass::Expenditure)
    {
        // User and account ids are fixed at 1; f_class gets the letter of entryClass, which
        // defaults to expenditure.
        database.db().exec(QStringLiteral("insert into s_shouru (f_fenleiid,s_jine,s_userid,"
                                          "s_zhanghuid,s_date,f_class) values (:c,:a,1,1,:d,:k)"),
                           {{QStringLiteral("c"), categoryId(category)},
                            {QStringLiteral("a"), amount},
                            {QStringLiteral("d"), date},
                            {QStringLiteral("k"), store::letter(entryClass)}});
    }

    // An empty remark is bound as null, so the column holds null rather than an empty string. A
    // top category with no s_yushuan row is left without one.
    void setBudget(const QString &top, const QVariant &amount, const QString &remark = {})
    {
        database.db().exec(QStringLiteral("update s_yushuan set y_money=:a, y_x=:x where f_id=:f"),
                           {{QStringLiteral("a"), amount},
                            {QStringLiteral("x"), remark.isEmpty() ? QVariant() : remark},
                            {QStringLiteral("f"), categoryId(top)}});
    }

    // The column name is spliced into the SQL text, so callers pass only known column names.
    QVariant storedBudget(const QString &top, const char *column = "y_money")
    {
        return scalar(QStringLiteral("select %1 from s_yushuan where f_id=:f")
                          .arg(QString::fromLatin1(column)),
                      {{QStringLiteral("f"), categoryId(top)}});
    }

    // Returns -1 when no row shows that name; callers guard this with ASSERT_GE.
    int budgetRow(const QString &top) const
    {
        widgets::DataGrid *grid = budgets();
        for (int row = 0; row < grid->query()->recordCount(); ++row) {
            if (grid->cellText(row, Name) == top)
                return row;
        }
        return -1;
    }

    // Types into a cell through its editor and presses Enter.
    void typeInto(int row, const QString &field, const QString &text)
    {
        widgets::DataGrid *grid = budgets();
        auto *model = grid->queryModel();
        const QModelIndex index = model->index(row, model->columnOf(field));
        grid->setCurrentIndex(index);
        grid->edit(index);
        // Lets the editor open before it is fetched from the grid.
        QCoreApplication::processEvents();
        auto *editor = qobject_cast<QLineEdit *>(grid->indexWidget(index));
        // This ASSERT returns only from the helper; the calling test goes on without the edit.
        ASSERT_NE(editor, nullptr) << field.toStdString();
        editor->selectAll();
        editor->del();
        editor->insert(text); // as typed, through the editor's own limits
        // Enter commits the editor's text to the model, and the events processed after it let the
        // commit finish before cells are read.
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
    }
};

// The expected year, range and month all follow from the fixed clock; tab 0 is the comparison.
TEST_P(BudgetPageTest, OpensOnThisMonthWithYearsUsersNeed)
{
    open();
    auto *year = control<QSpinBox>("SpinEdit2");
    EXPECT_EQ(year->value(), 2024);
    EXPECT_EQ(year->minimum(), 1990);
    EXPECT_EQ(year->maximum(), 2034);
    EXPECT_EQ(control<QSpinBox>("SpinEdit1")->value(), 5);
    EXPECT_EQ(control<QTabWidget>("PageControl1")->currentIndex(), 0);
}

// May 2024 shows food only: 10.5 + 20.25 = 30.75 against 800. 交流通讯 has a budget but no spending,
// and 居家物业 loses its budget row, so the 1500 rent is not shown. April shows just the 99, and the
// 2023 entry and the income entry never count.
TEST_P(BudgetPageTest, ComparesOnlyCategoriesWithBudgetAndSpending)
{
    setBudget(QStringLiteral("食品酒水"), 800, QStringLiteral("少下馆子"));
    setBudget(QStringLiteral("交流通讯"), 150); // a budget, no spending
    database.db().exec(QStringLiteral("delete from s_yushuan where f_id=:f"),
                       {{QStringLiteral("f"), categoryId(QStringLiteral("居家物业"))}});
    // Both second-level categories of one top category count into it.
    spend(QStringLiteral("早午晚餐"), 10.5, QStringLiteral("2024-05-01"));
    spend(QStringLiteral("买菜"), 20.25, QStringLiteral("2024-05-31"));
    spend(QStringLiteral("房租"), 1500, QStringLiteral("2024-05-02")); // no budget row
    spend(QStringLiteral("买菜"), 99, QStringLiteral("2024-04-30"));   // another month
    spend(QStringLiteral("买菜"), 7, QStringLiteral("2023-05-10"));    // another year
    spend(QStringLiteral("工资"), 5000, QStringLiteral("2024-05-05"), store::EntryClass::Income);

    open();
    EXPECT_EQ(comparisonRows(), QStringList {QStringLiteral("食品酒水|￥30.75|￥800.00|少下馆子")});

    showMonth(2024, 4);
    EXPECT_EQ(comparisonRows(), QStringList {QStringLiteral("食品酒水|￥99.00|￥800.00|少下馆子")});

    // A month without spending compares nothing.
    showMonth(2024, 6);
    EXPECT_TRUE(comparisonRows().isEmpty());
    EXPECT_TRUE(messages.isEmpty()) << messages.texts().join(u'\n').toStdString();
}

// The entry pages show a category's budget and month spending from the figures
// module; this page must show the same amounts for the same month.
TEST_P(BudgetPageTest, AgreesWithTheEntryPagesBudgetFigures)
{
    // Budgets with fractions, such as 1234.56 and 0.1, check that both sides format the same
    // amounts. The 药品 entry on 2024-02-29 lies outside March and must not count.
    setBudget(QStringLiteral("食品酒水"), 1234.56);
    setBudget(QStringLiteral("行车交通"), 300);
    setBudget(QStringLiteral("医疗保健"), 0.1);
    const struct
    {
        const char16_t *category;
        double amount;
        const char *date;
    } entries[] = {{u"烟酒茶", 0.1, "2024-03-01"},     {u"烟酒茶", 0.2, "2024-03-31"},
                   {u"水果零食", 33.33, "2024-03-15"}, {u"加油停车", 250.05, "2024-03-09"},
                   {u"公共交通", 4, "2024-03-10"},     {u"药品", 12.5, "2024-03-20"},
                   {u"药品", 1000, "2024-02-29"},      {u"学费", 4500, "2024-03-02"}};
    for (const auto &e : entries)
        spend(QString::fromUtf16(e.category), e.amount, QString::fromLatin1(e.date));

    open();
    showMonth(2024, 3);
    store::Connection &db = database.db();
    const QDate from(2024, 3, 1), to(2024, 3, 31);
    QStringList expected;
    // Covers the starter data's expenditure top categories. Those with no March spending are
    // skipped, as on the page; the remark cell is expected empty because setBudget stored null.
    for (const char16_t *top : {u"食品酒水", u"居家物业", u"行车交通", u"交流通讯", u"休闲娱乐",
                                u"学习进修", u"人情往来", u"医疗保健", u"衣服饰品", u"金融保险"}) {
        const qint64 id = categoryId(QString::fromUtf16(top));
        const store::Money spent = store::figures::spendingOf(db, id, from, to);
        if (spent == store::Money())
            continue;
        expected << QStringList {QString::fromUtf16(top), widgets::formats::money(spent),
                                 widgets::formats::money(store::figures::budgetOf(db, id)),
                                 QString()}
                        .join(u'|');
    }
    expected.sort();
    // The March entries fall in four top categories; the count guards against expected figures
    // that happen to match an empty grid.
    ASSERT_EQ(expected.size(), 4);
    EXPECT_EQ(comparisonRows(), expected);
}

TEST_F(BudgetPageTest, SaveButtonShowsOnlyOnTheBudgetTab)
{
    open();
    // The save button's visibility follows the current tab both ways.
    auto *save = control<QPushButton>("Button1");
    EXPECT_FALSE(save->isVisible());
    showBudgetTab();
    EXPECT_TRUE(save->isVisible());
    control<QTabWidget>("PageControl1")->setCurrentIndex(0);
    EXPECT_FALSE(save->isVisible());
}

TEST_P(BudgetPageTest, SavesTypedBudgetsAndRemarks)
{
    open();
    showBudgetTab();
    // The starter data has a budget row for each of the ten expenditure top categories.
    ASSERT_EQ(budgets()->query()->recordCount(), 10);
    const int food = budgetRow(QStringLiteral("食品酒水"));
    const int car = budgetRow(QStringLiteral("行车交通"));
    ASSERT_GE(food, 0);
    ASSERT_GE(car, 0);
    typeInto(food, QStringLiteral("y_money"), QStringLiteral("1500.5"));
    typeInto(food, QStringLiteral("y_x"), QStringLiteral("含聚餐"));
    // A typed full-width yuan sign is accepted and dropped, so 300 is stored.
    typeInto(car, QStringLiteral("y_money"), QStringLiteral("￥300"));
    // The cell shows the pending value formatted with the sign and two decimals before anything is
    // saved.
    EXPECT_EQ(budgets()->cellText(food, QStringLiteral("y_money")), QStringLiteral("￥1500.50"));

    // Nothing is written before 保存.
    EXPECT_EQ(storedBudget(QStringLiteral("食品酒水")).toDouble(), 0.0);
    click("Button1");
    EXPECT_TRUE(messages.isEmpty()) << messages.texts().join(u'\n').toStdString();
    EXPECT_EQ(storedBudget(QStringLiteral("食品酒水")).toDouble(), 1500.5);
    EXPECT_EQ(storedBudget(QStringLiteral("食品酒水"), "y_x").toString(), QStringLiteral("含聚餐"));
    EXPECT_EQ(storedBudget(QStringLiteral("行车交通")).toDouble(), 300.0);
    // A successful save leaves no pending edits in the grid's query.
    EXPECT_FALSE(budgets()->query()->hasPendingChanges());
}

TEST_P(BudgetPageTest, EmptyAmountsSaveAsZero)
{
    // A row made by the category page has no amount yet.
    setBudget(QStringLiteral("学习进修"), QVariant());
    setBudget(QStringLiteral("食品酒水"), 500);
    open();
    showBudgetTab();
    const int food = budgetRow(QStringLiteral("食品酒水"));
    ASSERT_GE(food, 0);
    // An emptied cell holds no amount.
    typeInto(food, QStringLiteral("y_money"), QString());
    EXPECT_EQ(budgets()->cellText(food, QStringLiteral("y_money")), QString());
    click("Button1");
    EXPECT_TRUE(messages.isEmpty()) << messages.texts().join(u'\n').toStdString();
    // Both the emptied cell and the row that was already null when the page opened are stored as
    // 0, not null.
    for (const char *top : {"食品酒水", "学习进修"}) {
        const QVariant stored = storedBudget(QString::fromUtf8(top));
        EXPECT_FALSE(stored.isNull()) << top;
        EXPECT_EQ(stored.toDouble(), 0.0) << top;
    }
}

TEST_P(BudgetPageTest, RefusedSaveKeepsTheChangesAndSaysWhy)
{
    setBudget(QStringLiteral("学习进修"), QVariant());
    // The store refuses this amount.
    testsupport::RefusedWrites refused(database.db(),
                                       {.name = QStringLiteral("refuse_amount"),
                                        .write = testsupport::Refusal::Write::Update,
                                        .table = QStringLiteral("s_yushuan"),
                                        .column = QStringLiteral("y_money"),
                                        .equals = 666});
    open();
    showBudgetTab();
    const int food = budgetRow(QStringLiteral("食品酒水"));
    const int car = budgetRow(QStringLiteral("行车交通"));
    typeInto(car, QStringLiteral("y_money"), QStringLiteral("200"));
    typeInto(food, QStringLiteral("y_money"), QStringLiteral("666"));
    click("Button1");

    // The only error shown is the page's save-failed message, and its text is pinned here as well.
    EXPECT_EQ(messages.texts(Kind::Error), QStringList {budget::BudgetPage::saveFailedMessage()});
    EXPECT_EQ(messages.texts(Kind::Error).value(0),
              QStringLiteral("预算金额必须是数字，不能为空！"));
    // Nothing was written, not even the clean-up or the other row.
    EXPECT_EQ(storedBudget(QStringLiteral("行车交通")).toDouble(), 0.0);
    EXPECT_TRUE(storedBudget(QStringLiteral("学习进修")).isNull());
    // The rows still show what was typed, to be corrected and saved again.
    EXPECT_EQ(budgets()->cellText(food, QStringLiteral("y_money")), QStringLiteral("￥666.00"));
    EXPECT_EQ(budgets()->cellText(car, QStringLiteral("y_money")), QStringLiteral("￥200.00"));
    EXPECT_TRUE(budgets()->query()->hasPendingChanges());

    // Once the refused value is corrected, one save writes every pending change, including the
    // null amount of 学习进修 turned to 0.
    messages.clear();
    typeInto(food, QStringLiteral("y_money"), QStringLiteral("600"));
    click("Button1");
    EXPECT_TRUE(messages.isEmpty()) << messages.texts().join(u'\n').toStdString();
    EXPECT_EQ(storedBudget(QStringLiteral("食品酒水")).toDouble(), 600.0);
    EXPECT_EQ(storedBudget(QStringLiteral("行车交通")).toDouble(), 200.0);
    EXPECT_EQ(storedBudget(QStringLiteral("学习进修")).toDouble(), 0.0);
}

TEST_F(BudgetPageTest, RemarkEditorTakesFiftyCharacters)
{
    open();
    showBudgetTab();
    const int food = budgetRow(QStringLiteral("食品酒水"));
    // Sixty characters go through the editor, but only fifty reach the store.
    typeInto(food, QStringLiteral("y_x"), QString(60, QChar(u'记')));
    click("Button1");
    EXPECT_TRUE(messages.isEmpty()) << messages.texts().join(u'\n').toStdString();
    EXPECT_EQ(storedBudget(QStringLiteral("食品酒水"), "y_x").toString(),
              QString(50, QChar(u'记')));
}

// Each test runs once per engine and is named by engineTestName.
INSTANTIATE_TEST_SUITE_P(Engines, BudgetPageTest, testsupport::bothEngines(),
                         testsupport::engineTestName);

} // namespace
