// Footer sums of amounts near the end of Money's range: a figure when the sum fits,
// "超出范围" when it does not, never a wrapped figure.
#include "grid_fixture.h"

#include "widgets/grid_footer.h"

namespace {

class FooterLimits : public GridFixture
{
protected:
    // The three starter accounts with the opening balances given (yuan).
    void showBalances(qint64 a, qint64 b, qint64 c)
    {
        const qint64 amounts[] = {a, b, c};
        for (int id = 1; id <= 3; ++id)
            database.db().exec(
                QStringLiteral("update z_zhanghu set z_qcje=:a where id=:id"),
                {{QStringLiteral("a"), amounts[id - 1]}, {QStringLiteral("id"), id}});
        show(QStringLiteral("select id,z_qcje as 起始金额 from z_zhanghu where id<=3 order by id"));
        grid->setFooterVisible(true);
        grid->setFooterSum(QStringLiteral("起始金额"));
    }
    int column() const { return query->fieldIndex(QStringLiteral("起始金额")); }
    // The figure, or what the footer shows instead of one.
    QString shown() const
    {
        const QString figure = grid->footerText(QStringLiteral("起始金额"));
        return figure.isEmpty() ? grid->footer()->shownText(column()) : figure;
    }
    bool edit(int row, const QString &text)
    {
        return grid->queryModel()->setData(grid->queryModel()->index(row, column()), text);
    }
};

TEST_F(FooterLimits, SumBeyondTheRangeSaysSoAndComesBack)
{
    constexpr qint64 Large = 500'000'000'000'000; // 500 万亿
    showBalances(Large, Large, 1);
    EXPECT_FALSE(grid->queryModel()->footerSum(column()).has_value());
    EXPECT_EQ(shown(), widgets::GridFooter::beyondRangeText());

    // Edits bring it back into range in any order; the figure is then exact.
    ASSERT_TRUE(edit(0, QStringLiteral("-1")));
    EXPECT_EQ(shown(), QStringLiteral("￥500000000000000.00"));
    ASSERT_TRUE(edit(2, QStringLiteral("922337203685000")));
    EXPECT_EQ(shown(), widgets::GridFooter::beyondRangeText());
    ASSERT_TRUE(edit(1, QStringLiteral("-922337203685000")));
    EXPECT_EQ(shown(), QStringLiteral("-￥1.00"));
    EXPECT_EQ(grid->queryModel()->footerSum(column())->units(), -10000);

    ASSERT_TRUE(edit(2, QStringLiteral("-1")));
    EXPECT_EQ(shown(), QStringLiteral("-￥922337203685002.00"));
    ASSERT_TRUE(grid->appendRow());
    ASSERT_TRUE(edit(3, QStringLiteral("-500000000000000")));
    EXPECT_EQ(shown(), widgets::GridFooter::beyondRangeText());
    query->setCurrentRow(3);
    ASSERT_TRUE(grid->deleteCurrentRow());
    EXPECT_EQ(shown(), QStringLiteral("-￥922337203685002.00"));
}

// A computed column whose cells are themselves beyond the range: the footer says
// the sum is out of range.
TEST_F(FooterLimits, CellsBeyondTheRange)
{
    database.db().exec(QStringLiteral("update z_zhanghu set z_qcje=100000000000000"));
    show(QStringLiteral("select id,z_qcje*100 as 金额 from z_zhanghu where id<=3 order by id"));
    grid->setFooterVisible(true);
    grid->setFooterSum(QStringLiteral("金额"));
    const int amount = query->fieldIndex(QStringLiteral("金额"));
    EXPECT_EQ(grid->footer()->shownText(amount), widgets::GridFooter::beyondRangeText());
    EXPECT_FALSE(grid->queryModel()->footerSum(amount).has_value());
}

} // namespace
