/*
 * Tests the chart builders, which turn the rows of a store::Query into Qt Charts objects. SetUp
 * writes a balance and an income into three accounts and opens one query over them, ordered by id.
 * One account's income is null and one balance is negative. Each test builds a chart from that
 * query, takes its single series through onlySeries, and checks bar sets, axis categories or pie
 * slices against the rows in order. The first test also covers an unknown label column and a date
 * pattern applied to labels.
 */
#include "widgets/charts.h"

#include "store/query.h"
#include "temp_database.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QHorizontalStackedBarSeries>
#include <QPieSeries>
#include <algorithm>
#include <gtest/gtest.h>

namespace charts = widgets::charts;

namespace {

class ChartsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto &db = database.db();
        // The three rows cover a fractional balance, a negative balance with a null income, and a
        // small value, so that each chart can be checked for sign and empty-cell handling.
        db.exec(QStringLiteral("update z_zhanghu set z_yue=1200.5, z_shouru=3000 where id=1"));
        db.exec(QStringLiteral("update z_zhanghu set z_yue=-80, z_shouru=null where id=2"));
        db.exec(QStringLiteral("update z_zhanghu set z_yue=0.1, z_shouru=20 where id=3"));
        // The Chinese aliases are the column names that the tests pass to the chart functions as
        // the label and value columns.
        accounts.setSql(QStringLiteral(
            "select z_name as 账户名称,z_yue as 余额,z_shouru as 收入 from z_zhanghu order by id"));
        accounts.open();
    }

    // Reads column 0, the account name, for every row in query order; the tests compare this with
    // labels and categories.
    QStringList names() const
    {
        QStringList out;
        for (int r = 0; r < accounts.recordCount(); ++r)
            out << accounts.value(r, 0).toString();
        return out;
    }

    // EXPECT rather than ASSERT lets the caller continue. qobject_cast yields null if the series
    // has another type or is missing, which is why every caller follows with ASSERT_NE.
    template<typename Series> static Series *onlySeries(QChart *chart)
    {
        EXPECT_EQ(chart->series().size(), 1);
        return qobject_cast<Series *>(chart->series().value(0));
    }

    testsupport::TempDatabase database;
    // Declared after database, so the database exists before this query is constructed on it.
    store::Query accounts {database.db()};
};

TEST_F(ChartsTest, PointsTakeLabelsAndValuesInRowOrder)
{
    const auto pts = charts::points(accounts, QStringLiteral("账户名称"), QStringLiteral("收入"));
    ASSERT_EQ(pts.size(), 3);
    EXPECT_EQ(pts[0].label, names()[0]);
    EXPECT_DOUBLE_EQ(pts[0].value, 3000);
    // A null income becomes 0 rather than dropping the row, so three points remain.
    EXPECT_DOUBLE_EQ(pts[1].value, 0); // empty
    // An unknown label column yields no points at all.
    EXPECT_TRUE(charts::points(accounts, QStringLiteral("nope"), QStringLiteral("收入")).isEmpty());

    database.db().exec(QStringLiteral(
        "insert into s_zhanghistory (zh1,zh2,zdate,zXmoney) values (1,2,'2024-03-05',12.5)"));
    store::Query days(database.db());
    days.setSql(
        QStringLiteral("select zdate,sum(zXmoney) as s from s_zhanghistory group by zdate"));
    days.open();
    // The fourth argument is a date pattern applied to the label: the grouped date 2024-03-05
    // becomes "03-05".
    const auto grouped = charts::points(days, QStringLiteral("zdate"), QStringLiteral("s"),
                                        QStringLiteral("MM-dd"));
    ASSERT_EQ(grouped.size(), 1);
    EXPECT_EQ(grouped[0].label, QStringLiteral("03-05"));
    EXPECT_DOUBLE_EQ(grouped[0].value, 12.5);
    store::Query plain(database.db());
    plain.setSql(QStringLiteral("select zdate from s_zhanghistory"));
    plain.open();
    // Label and value come from the same column here, and the label is still formatted with the
    // pattern.
    EXPECT_EQ(charts::points(plain, QStringLiteral("zdate"), QStringLiteral("zdate"),
                             QStringLiteral("MM-dd"))[0]
                  .label,
              QStringLiteral("03-05"));
}

TEST_F(ChartsTest, VerticalBarsOneBarPerRowWithCategoryLabels)
{
    charts::BarStyle style;
    style.gradient = true;
    std::unique_ptr<QChart> chart(
        charts::verticalBars(accounts, QStringLiteral("账户名称"), QStringLiteral("余额"), style));
    // A vertical chart holds one bar set with one value per row, and the row names become the
    // categories of its axis.
    auto *series = onlySeries<QBarSeries>(chart.get());
    ASSERT_NE(series, nullptr);
    ASSERT_EQ(series->count(), 1);
    EXPECT_EQ(series->barSets()[0]->count(), 3);
    EXPECT_DOUBLE_EQ(series->barSets()[0]->at(0), 1200.5);
    EXPECT_TRUE(series->isLabelsVisible());
    auto *axis = qobject_cast<QBarCategoryAxis *>(series->attachedAxes().value(0));
    ASSERT_NE(axis, nullptr);
    EXPECT_EQ(axis->categories(), names());
}

TEST_F(ChartsTest, HorizontalBarsCanColourEachBar)
{
    const QColor colors[] = {Qt::red, Qt::green, Qt::blue};
    // The callback receives each row index and returns that bar's colour. Each row becomes its own
    // bar set, labelled with the row's name, in a stacked horizontal series.
    std::unique_ptr<QChart> chart(charts::horizontalBars(accounts, QStringLiteral("账户名称"),
                                                         QStringLiteral("收入"), {},
                                                         [&](int row) { return colors[row]; }));
    auto *series = onlySeries<QHorizontalStackedBarSeries>(chart.get());
    ASSERT_NE(series, nullptr);
    ASSERT_EQ(series->count(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(series->barSets()[i]->brush().color(), colors[i]);
        EXPECT_EQ(series->barSets()[i]->label(), names()[i]);
    }
    EXPECT_DOUBLE_EQ(series->barSets()[2]->at(0), 20); // the last row at the bottom
    auto *axis = qobject_cast<QBarCategoryAxis *>(series->attachedAxes().value(0));
    ASSERT_NE(axis, nullptr);
    QStringList bottomUp = names();
    std::reverse(bottomUp.begin(), bottomUp.end());
    EXPECT_EQ(axis->categories(), bottomUp); // the first row on top
}

TEST_F(ChartsTest, TwoSeriesSideBySide)
{
    // Each triple gives a value column, a set label and a colour; the second colour is left empty.
    // Both sets share one series, so the bars stand side by side.
    std::unique_ptr<QChart> chart(charts::twoBars(
        accounts, QStringLiteral("账户名称"),
        {QStringLiteral("收入"), QStringLiteral("收入"), widgets::colors::MoneyGreen},
        {QStringLiteral("余额"), QStringLiteral("余额"), {}}));
    auto *series = onlySeries<QBarSeries>(chart.get());
    ASSERT_NE(series, nullptr);
    ASSERT_EQ(series->count(), 2);
    EXPECT_EQ(series->barSets()[0]->label(), QStringLiteral("收入"));
    EXPECT_EQ(series->barSets()[0]->brush().color(), widgets::colors::MoneyGreen);
    // The second set holds the balances, and row 1 has the negative balance of -80.
    EXPECT_DOUBLE_EQ(series->barSets()[1]->at(1), -80);
}

TEST_F(ChartsTest, PieSlicesAreLabelledWithNameAndValue)
{
    std::unique_ptr<QChart> chart(
        charts::pie(accounts, QStringLiteral("账户名称"), QStringLiteral("余额")));
    auto *series = onlySeries<QPieSeries>(chart.get());
    ASSERT_NE(series, nullptr);
    ASSERT_EQ(series->count(), 3);
    // A slice label is the name, a space, then the value in general format.
    EXPECT_EQ(series->slices()[0]->label(), names()[0] + QStringLiteral(" 1200.5"));
    EXPECT_EQ(series->slices()[1]->label(), names()[1] + QStringLiteral(" -80"));
    EXPECT_DOUBLE_EQ(series->slices()[1]->value(), 80); // a negative balance keeps its slice
    EXPECT_TRUE(series->slices()[2]->isLabelVisible());
}

} // namespace
