// 撤销 on the member list of the settings page: a deleted member comes back with the
// entries that went with them.
#include "hosted_page.h"
#include "page_undo.h"
#include "settings/settings_page.h"
#include "store/native_statement.h"
#include "store/query.h"
#include "widgets/data_grid.h"
#include "widgets/undo_actions.h"

using widgets::UndoActions;

namespace {

class MembersUndoTest
    : public testsupport::OnBothEngines<testsupport::HostedPage<settings::SettingsPage>>
{
protected:
    // The page reports its undo status through shell, so pointing it at status lets the test read
    // the last message.
    MembersUndoTest() { shell = &status; }
    std::vector<QVariantList> book()
    {
        // The members followed by the entries, so a member that comes back without their entries
        // shows up as a difference.
        auto all = store::selectNative(database.db(),
                                       QStringLiteral("select * from s_user order by id"));
        for (QVariantList &row : store::selectNative(
                 database.db(), QStringLiteral("select * from s_shouru order by id")))
            all.push_back(std::move(row));
        return all;
    }
    undotest::StatusShell status;
};

TEST_P(MembersUndoTest, ADeletedMemberComesBackWithTheirEntries)
{
    store::Connection &db = database.db();
    // A new member with an empty password. Their id ties the two entries below to them.
    db.exec(QStringLiteral("insert into s_user (sys_name, sys_pwd) values ('小红', '')"));
    const qint64 red = db.lastInsertId();
    // Two entries of 12.5 belonging to the new member, which the member's delete takes along.
    for (int i = 0; i < 2; ++i)
        db.exec(QStringLiteral("insert into s_shouru (f_fenleiid,s_jine,s_userid,s_zhanghuid,"
                               "s_date,f_class) values (3, 12.5, :m, 1, '2026-12-01', 'Z')"),
                {{QStringLiteral("m"), red}});
    const auto start = book();
    open();
    store::Query *members = control<widgets::DataGrid>("DBGridEh16")->query();
    // The member list is moved to the new member's row before the delete.
    ASSERT_TRUE(members->locate(QStringLiteral("id"), red));
    messages.answer(true);
    click("Button2");
    ASSERT_NE(book(), start);

    click("BtnUndo");
    EXPECT_EQ(status.last(), UndoActions::undoneMessage(QStringLiteral("删除用户")));
    // The members and their entries are all back, exactly as before.
    EXPECT_EQ(book(), start);
    // The grid shows two members again after the undo, one more than after the delete.
    EXPECT_EQ(members->recordCount(), 2);
    click("BtnRedo");
    // After the redo only one member is listed.
    EXPECT_EQ(members->recordCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(Engines, MembersUndoTest, testsupport::bothEngines(),
                         testsupport::engineTestName);

} // namespace
