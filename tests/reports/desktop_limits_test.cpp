// The desktop and the category report on a book with a few rows entered by hand,
// beyond what the program itself accepts: each figure is right or says it is out of
// range, with one message in the program's words; never a wrapped figure.
#include "reports/category_report_page.h"
#include "reports/desktop_page.h"
#include "reports/member_report_page.h"

#include "hosted_page.h"
#include "store/money.h"
#include "store/query.h"
#include "widgets/data_grid.h"
#include "widgets/grid_footer.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using widgets::ScriptedMessageService;

namespace {

constexpr qint64 Large = 92'233'720'368'547; // the import once took eleven of these

// An entry of a second-level category of the class, booked on 3 June 2026.
void entry(store::Connection &db, const QVariant &amount, bool income)
{
    store::Query q(db);
    q.setSql(QStringLiteral("select id from v_fenlei where f_class=:c order by id"));
    q.setParameter(QStringLiteral("c"), income ? QStringLiteral("S") : QStringLiteral("Z"));
    q.open();
    db.exec(QStringLiteral("insert into s_shouru (f_fenleiid,s_jine,s_userid,s_zhanghuid,"
                           "s_date) values (:c,:a,1,1,'2026-06-03')"),
            {{QStringLiteral("c"), q.field(0).asInteger()}, {QStringLiteral("a"), amount}});
}

// The file takes such rows; a server book refuses them as they are entered (its sums
// would leave the range), so these stay on the file.
class DesktopLimits : public testsupport::HostedPage<reports::DesktopPage>
{
protected:
    QString figure(int number)
    {
        return control<QLabel>(QStringLiteral("La%1").arg(number).toLatin1().constData())->text();
    }
};

TEST_F(DesktopLimits, FiguresBeyondTheRangeSaySoOnce)
{
    clock.set(QDateTime(QDate(2026, 6, 15), QTime(9, 30)));
    for (int i = 0; i < 11; ++i)
        entry(database.db(), QVariant(Large), false);
    // Large, but a figure that fits.
    entry(database.db(), QVariant(qint64(800'000'000'000'000)), true);
    // Account totals entered by hand: the balances sum beyond the range.
    database.db().exec(QStringLiteral("update z_zhanghu set z_yue=600000000000000, z_jiechu=0, "
                                      "z_jieru=7"));
    open();
    const QString beyond = reports::DesktopPage::beyondRangeText();
    EXPECT_EQ(figure(6), QStringLiteral("800000000000000")); // this month's income
    EXPECT_EQ(figure(7), beyond);                            // this month's expenditure
    EXPECT_EQ(figure(8), QStringLiteral("0"));               // last month's
    EXPECT_EQ(figure(9), QStringLiteral("0"));
    for (int number = 1; number <= 5; ++number)
        EXPECT_EQ(figure(number), beyond) << number;
    EXPECT_EQ(messages.texts(ScriptedMessageService::Kind::Error),
              QStringList {store::MoneyOverflow::text()});
    EXPECT_TRUE(messages.texts(ScriptedMessageService::Kind::GeneralError).isEmpty());
    for (int number = 1; number <= 9; ++number)
        EXPECT_FALSE(figure(number).contains(u'-')) << number;
}

class CategoryLimits : public testsupport::HostedPage<reports::CategoryReportPage>
{
};

// The totals' query says why it shows no figure; a breakdown alone says it in its footer.
TEST_F(CategoryLimits, TotalsBeyondTheRangeAreRefusedWithAMessage)
{
    clock.set(QDateTime(QDate(2026, 6, 15), QTime(9, 30)));
    for (int i = 0; i < 11; ++i)
        entry(database.db(), QVariant(Large), false);
    open();
    QTest::qWait(120); // the opening query
    auto *totals = control<widgets::DataGrid>("DBGridEh13");
    auto *breakdown = control<widgets::DataGrid>("DBGridEh14");
    EXPECT_EQ(messages.texts(ScriptedMessageService::Kind::GeneralError),
              QStringList {store::MoneyOverflow::text()});
    const int amount = totals->query()->fieldIndex(QStringLiteral("金额"));
    EXPECT_EQ(totals->footer()->shownText(amount), widgets::GridFooter::beyondRangeText());
    EXPECT_EQ(breakdown->footer()->shownText(amount), widgets::GridFooter::beyondRangeText());
    for (const widgets::DataGrid *grid : {totals, breakdown}) {
        ASSERT_EQ(grid->query()->recordCount(), 1);
        EXPECT_FALSE(grid->cellText(0, QStringLiteral("金额")).contains(u'-'));
    }
}

class MemberLimits
    : public testsupport::OnBothEngines<testsupport::HostedPage<reports::MemberReportPage>>
{
};

// Income and expenditure that each fit, but whose difference does not: the month's
// difference is out of range, said once, and the grid paints without it.
TEST_P(MemberLimits, DifferenceBeyondTheRange)
{
    clock.set(QDateTime(QDate(2026, 6, 15), QTime(9, 30)));
    entry(database.db(), QVariant(qint64(900'000'000'000'000)), true);
    entry(database.db(), QVariant(qint64(-900'000'000'000'000)), false);
    open();
    QTest::qWait(120);
    auto *grid = control<widgets::DataGrid>("DBGridEh15");
    ASSERT_EQ(grid->query()->recordCount(), 1);
    EXPECT_EQ(grid->cellText(0, QStringLiteral("s_s")), QStringLiteral("￥900000000000000.00"));
    EXPECT_EQ(grid->cellText(0, QStringLiteral("yu")), QString());
    const int difference = grid->query()->fieldIndex(QStringLiteral("yu"));
    EXPECT_EQ(grid->footer()->shownText(difference), widgets::GridFooter::beyondRangeText());
    EXPECT_FALSE(grid->grab().isNull()); // painted, nothing thrown
    EXPECT_EQ(messages.texts(ScriptedMessageService::Kind::GeneralError),
              QStringList {store::MoneyOverflow::text()});
}

INSTANTIATE_TEST_SUITE_P(Engines, MemberLimits, testsupport::bothEngines(),
                         testsupport::engineTestName);

} // namespace
