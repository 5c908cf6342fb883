// The transfers page's 查询 asks before it drops edits not saved yet.
#include "page_fixture.h"

#include "accounts/transfers_page.h"
#include "widgets/pending_edits.h"

namespace {

// Derives from the fixture directly rather than through OnBothEngines, so these cases run on the
// fixture's default file engine only.
class UnsavedTransfers : public PageFixture<accounts::TransfersPage>
{
protected:
    widgets::DataGrid *grid() { return control<widgets::DataGrid>("DBGridEh7"); }
    store::Query &rows() { return *grid()->query(); }
};

// An amount typed over a stored 8: 取消 keeps it waiting, 不保存 reads the list again,
// 保存 writes it.
TEST_F(UnsavedTransfers, QueryAsksFirst)
{
    // Per answer to the unsaved-edits question: the text the amount cell must show afterwards,
    // whether the edit is still pending, and the amount then stored.
    const struct
    {
        widgets::SaveChoice answer;
        const char *shown;
        bool pending;
        double stored;
    } cases[] = {{widgets::SaveChoice::Cancel, "9", true, 8},
                 {widgets::SaveChoice::Discard, "8", false, 8},
                 {widgets::SaveChoice::Save, "9", false, 9}};
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.answer));
        // Reset each pass, because the Save case writes 9 and the next case must again start from
        // one stored 8.
        db.exec(QStringLiteral("delete from s_zhanghistory"));
        db.exec(QStringLiteral("insert into s_zhanghistory (zh1,zh2,zdate,zXmoney) values "
                               "(1,2,'2026-06-02',8)"));
        // Opened on 15 June 2026, so the 2 June row falls inside the default range and is row 0.
        open();
        ASSERT_TRUE(type(grid(), 0, QStringLiteral("转账金额"), QStringLiteral("9")));
        messages.clear();
        messages.answerSave(c.answer);
        // Button41 is 查询; the typed 9 is still pending, so the question must come first.
        click("Button41");
        EXPECT_EQ(messages.texts().value(0), widgets::unsavedEditsQuestion());
        ASSERT_EQ(rows().recordCount(), 1);
        EXPECT_TRUE(
            grid()->cellText(0, QStringLiteral("转账金额")).contains(QString::fromUtf8(c.shown)));
        EXPECT_EQ(rows().hasPendingChanges(), c.pending);
        EXPECT_EQ(scalar(QStringLiteral("select zXmoney from s_zhanghistory")).toDouble(),
                  c.stored);
    }
}

} // namespace
