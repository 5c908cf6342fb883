// After 保存 the budget list shows what the file holds and the frame says it saved;
// edits not saved yet are settled before the page goes.
#include "budget/budget_page.h"
#include "hosted_page.h"
#include "refused_writes.h"
#include "store/query.h"
#include "widgets/data_grid.h"
#include "widgets/pending_edits.h"
#include "widgets/query_model.h"

#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

// The frame's status area.
class StatusArea final : public widgets::ShellServices
{
public:
    void showStatus(const QString &text) override { shown << text; }
    QStringList shown;
};

class BudgetSave : public testsupport::OnBothEngines<testsupport::HostedPage<budget::BudgetPage>>
{
protected:
    BudgetSave() { shell = &status; }

    widgets::DataGrid *budgets() const { return control<widgets::DataGrid>("DBGridEh9"); }

    // The budget tab, with the food budget row made current and typed into.
    int openWithFood(const QVariant &stored)
    {
        database.db().exec(QStringLiteral("update s_yushuan set y_money=:m where f_id=(select id "
                                          "from s_fenlei where f_name='食品酒水' and f_id=0)"),
                           {{QStringLiteral("m"), stored}});
        open();
        control<QTabWidget>("PageControl1")->setCurrentIndex(1);
        for (int row = 0; row < budgets()->query()->recordCount(); ++row) {
            if (budgets()->cellText(row, QStringLiteral("项目名称")) == QStringLiteral("食品酒水"))
                return row;
        }
        return -1;
    }

    bool type(int row, const QString &text)
    {
        auto *model = budgets()->queryModel();
        return model->setData(model->index(row, model->columnOf(QStringLiteral("y_money"))), text);
    }

    StatusArea status;
};

// A cleared amount is stored as 0 and, once saved, shows the 0 stored.
TEST_P(BudgetSave, SaveShowsTheStoredRowsAndSaysSo)
{
    const int food = openWithFood(500);
    ASSERT_GE(food, 0);
    ASSERT_TRUE(type(food, QString()));
    EXPECT_EQ(budgets()->cellText(food, QStringLiteral("y_money")), QString());
    click("Button1");
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(budgets()->cellText(food, QStringLiteral("项目名称")), QStringLiteral("食品酒水"));
    EXPECT_FALSE(budgets()->cellText(food, QStringLiteral("y_money")).isEmpty());
    EXPECT_EQ(budgets()
                  ->query()
                  ->value(food, budgets()->query()->fieldIndex(QStringLiteral("y_money")))
                  .toDouble(),
              0.0);
    EXPECT_EQ(status.shown, QStringList {budget::BudgetPage::savedStatus()});
}

// A refused save says why and nothing about a save.
TEST_P(BudgetSave, RefusedSaveShowsNoStatus)
{
    testsupport::RefusedWrites refused(database.db(),
                                       {.name = QStringLiteral("refuse_amount"),
                                        .write = testsupport::Refusal::Write::Update,
                                        .table = QStringLiteral("s_yushuan"),
                                        .column = QStringLiteral("y_money"),
                                        .equals = 666});
    const int food = openWithFood(0);
    ASSERT_TRUE(type(food, QStringLiteral("666")));
    click("Button1");
    EXPECT_EQ(messages.texts(), QStringList {budget::BudgetPage::saveFailedMessage()});
    EXPECT_TRUE(status.shown.isEmpty());
    // Leaving with the refused edit: 保存 is refused again and the page stays.
    messages.clear();
    messages.answer(true);
    EXPECT_FALSE(widgets::settlePendingEdits(page.get(), messages));
    EXPECT_TRUE(budgets()->query()->hasPendingChanges());
}

INSTANTIATE_TEST_SUITE_P(Engines, BudgetSave, testsupport::bothEngines(),
                         testsupport::engineTestName);

} // namespace
