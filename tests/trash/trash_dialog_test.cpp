// The 回收站 dialog driven through its named controls, and the entry page's way to it.
#include "trash_fixture.h"

#include "hosted_page.h"
#include "ledger/expenditure_page.h"
#include "ledger/ledger_statements.h"
#include "settings/data_maintenance.h"
#include "settings/settings_page.h"
#include "store/transaction.h"
#include "trash/trash_dialog.h"
#include "trash/trash_store.h"
#include "widgets/data_grid.h"
#include "widgets/message_service.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace trashtest {
namespace {

using Kind = widgets::ScriptedMessageService::Kind;

// Each test runs once per engine. The TrashBook base is built with GetParam(), so its book is a
// file or a server book with trashing already on.
class TrashDialogTest : public ::testing::TestWithParam<Engine>, public TrashBook
{
protected:
    TrashDialogTest() : TrashBook(GetParam()) { }

    // All the deletes share one transaction, so they land in one batch.
    void deleteEntries(std::initializer_list<qint64> ids)
    {
        store::Transaction transaction(db());
        for (qint64 id : ids)
            db().exec(ledger::statements::deleteEntry(id));
        transaction.commit();
    }

    // Builds the dialog on the book, the scripted messages and the fixed clock, with no shell
    // services. Events are processed after show() so that what it queued has run before the test
    // reads the controls. A second call replaces the first dialog.
    trash::TrashDialog &open()
    {
        dialog = std::make_unique<trash::TrashDialog>(
            widgets::PageContext {db(), messages, clock, widgets::ShellServices::none()});
        dialog->show();
        QCoreApplication::processEvents();
        return *dialog;
    }
    // Looks the list up by object name each time. open() must come first, since dialog is null
    // until then.
    QTableWidget *list() const { return dialog->findChild<QTableWidget *>(u"TrashList"_s); }
    QPushButton *button(const char *name) const
    {
        // A missing button fails the test with its name but still returns null.
        auto *b = dialog->findChild<QPushButton *>(QString::fromLatin1(name));
        EXPECT_NE(b, nullptr) << name;
        return b;
    }
    void click(const char *name)
    {
        // Processing events after the click lets work the click queued finish before the checks.
        QTest::mouseClick(button(name), Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    // Reads every column of one row; each cell must have an item.
    QStringList shownRow(int row) const
    {
        QStringList cells;
        for (int c = 0; c < list()->columnCount(); ++c)
            cells << list()->item(row, c)->text();
        return cells;
    }

    widgets::ScriptedMessageService messages;
    std::unique_ptr<trash::TrashDialog> dialog;
};

// a and b go in one batch at the start time, day 1 at 10:00, totalling 35.50 + 12 = ￥47.50. After
// setTime, the lone income delete commits on its own as a second batch at day 2 09:00. Newest
// comes first, so row 1 is the expenditure batch.
TEST_P(TrashDialogTest, ListsTheBatchesAndPutsTheChosenOneBack)
{
    const qint64 a = addEntry(u"早午晚餐"_s, "35.5");
    const qint64 b = addEntry(u"买菜"_s, "12");
    // Taken before the income entry exists, so after the restore s_shouru should hold a and b
    // again and nothing more.
    const QStringList entriesBefore = rows(u"s_shouru"_s);
    deleteEntries({a, b});
    setTime(at(2, 9));
    db().exec(ledger::statements::deleteEntry(addEntry(u"工资"_s, "100")));

    open();
    ASSERT_EQ(list()->rowCount(), 2);
    EXPECT_EQ(shownRow(0),
              QStringList({u"2026-12-02 09:00"_s, u"管理员"_s, u"收入 1 条"_s, u"￥100.00"_s}));
    EXPECT_EQ(shownRow(1),
              QStringList({u"2026-12-01 10:00"_s, u"管理员"_s, u"支出 2 条"_s, u"￥47.50"_s}));
    EXPECT_FALSE(dialog->restoredAny());

    // Row 1 picks the older, two-entry batch.
    list()->selectRow(1);
    click("TrashRestore");
    EXPECT_TRUE(messages.isEmpty()) << messages.texts().join(u'\n').toStdString();
    EXPECT_TRUE(dialog->restoredAny());
    ASSERT_EQ(list()->rowCount(), 1);
    EXPECT_EQ(list()->item(0, 2)->text(), u"收入 1 条"_s);
    // The income entry deleted later stays in the trash.
    EXPECT_EQ(rows(u"s_shouru"_s), entriesBefore);
}

TEST_P(TrashDialogTest, ARefusedRestoreSaysWhyAndKeepsTheBatch)
{
    const qint64 entry = addEntry(u"买菜"_s, "40");
    db().exec(ledger::statements::deleteEntry(entry));
    // A row booked straight under the deleted id makes the restore refuse.
    db().exec(u"insert into s_shouru (id,f_fenleiid,s_jine,s_userid,s_zhanghuid,s_date,f_class) "
              u"values (:id,:f,1,1,1,'2026-12-05','Z')"_s,
              {{u"id"_s, entry}, {u"f"_s, category(u"买菜"_s)}});
    open();
    click("TrashRestore");
    EXPECT_EQ(messages.texts(Kind::Error),
              QStringList({u"无法恢复：账目 编号 %1 已经被另一条记录占用。"_s.arg(entry)}));
    EXPECT_EQ(list()->rowCount(), 1);
    EXPECT_FALSE(dialog->restoredAny());
}

TEST_P(TrashDialogTest, PurgeAndEmptyAskFirst)
{
    // Each delete commits by itself, giving three batches of one entry each.
    for (const char *amount : {"1", "2", "3"})
        db().exec(ledger::statements::deleteEntry(addEntry(u"早午晚餐"_s, amount)));
    open();
    ASSERT_EQ(list()->rowCount(), 3);

    // answer(false) declines the next confirmation, so nothing goes; answer(true) accepts it.
    messages.answer(false);
    click("TrashPurge");
    EXPECT_EQ(list()->rowCount(), 3);
    messages.answer(true);
    click("TrashPurge");
    EXPECT_EQ(list()->rowCount(), 2);
    EXPECT_EQ(count(u"trash_s_shouru"_s), 2);

    messages.answer(false);
    click("TrashEmpty");
    EXPECT_EQ(list()->rowCount(), 2);
    messages.answer(true);
    click("TrashEmpty");
    EXPECT_EQ(list()->rowCount(), 0);
    EXPECT_EQ(count(u"trash_batch"_s), 0);
    // Every question asked is recorded, declined or not. So two purge questions and two empty
    // questions are expected, the empty questions counting the 2 batches left.
    EXPECT_EQ(messages.texts(Kind::WarningQuestion),
              QStringList({u"彻底删除“支出 1 条”后将无法恢复，确定要删除吗？"_s,
                           u"彻底删除“支出 1 条”后将无法恢复，确定要删除吗？"_s,
                           u"清空回收站后，其中的 2 项都将无法恢复，确定要清空吗？"_s,
                           u"清空回收站后，其中的 2 项都将无法恢复，确定要清空吗？"_s}));
    // With the list empty, restore and empty are both disabled.
    EXPECT_FALSE(button("TrashRestore")->isEnabled());
    EXPECT_FALSE(button("TrashEmpty")->isEnabled());
}

// The wipe keeps nothing in the trash: neither what it removes nor what was there.
TEST_P(TrashDialogTest, TheWipeEmptiesTheTrashAndIsNotTrashed)
{
    addEntry(u"早午晚餐"_s, "1");
    db().exec(ledger::statements::deleteEntry(addEntry(u"早午晚餐"_s, "2")));
    ASSERT_EQ(count(u"trash_batch"_s), 1);
    // wipeBooks clears the booked rows and the trash tables, yet trashing stays on for the
    // connection.
    settings::wipeBooks(db());
    EXPECT_EQ(count(u"s_shouru"_s), 0);
    EXPECT_EQ(count(u"trash_batch"_s), 0);
    EXPECT_EQ(count(u"trash_s_shouru"_s), 0);
    EXPECT_TRUE(store::isTrashing(db())); // later deletes go to the trash again
}

// Names each instance by engineName of its parameter, so each test name tells which engine it ran
// on.
const auto namedByEngine
    = [](const auto &param) { return std::string(testsupport::engineName(param.param)); };
INSTANTIATE_TEST_SUITE_P(Engines, TrashDialogTest, ::testing::Values(Engine::File, Engine::Server),
                         namedByEngine);

// The entry page reaches the trash through the frame and shows what came back.
class TrashFromEntryPage : public testsupport::HostedPage<ledger::EntryPage>,
                           public ::testing::WithParamInterface<Engine>
{
protected:
    TrashFromEntryPage() : HostedPage(GetParam()) { }

    // Answers the page's openTrash call: it counts the calls and returns what the test's trash
    // function returns. That function must be set before the click, since calling an empty
    // std::function throws.
    struct Frame final : widgets::ShellServices
    {
        std::function<bool()> trash;
        int opened = 0;
        bool openTrash(QWidget *) override
        {
            ++opened;
            return trash();
        }
    };
    Frame frame;
};

TEST_P(TrashFromEntryPage, EntriesPutBackShowInTheList)
{
    // Trashing is started so the delete below makes a batch, and it is stopped at the end of the
    // test.
    store::startTrashing(database.db(), u"管理员"_s, clock);
    // The entry is booked by SQL, with its category looked up by name.
    database.db().exec(u"insert into s_shouru (f_fenleiid,s_jine,s_userid,s_zhanghuid,s_date,"
                       u"f_class) values ((select id from s_fenlei where f_name='买菜'),7,1,1,"
                       u"'2024-05-15','Z')"_s);
    const qint64 entry = database.db().lastInsertId();
    database.db().exec(ledger::statements::deleteEntry(entry));
    // The frame puts back the newest batch, here the only one, and reports that something came
    // back.
    frame.trash = [this] {
        trash::restore(database.db(), trash::batches(database.db()).value(0).id);
        return true;
    };
    shell = &frame;
    open<ledger::ExpenditurePage>();
    auto *entries = page->findChild<QAbstractItemView *>(u"DBGridEh1"_s);
    ASSERT_NE(entries, nullptr);
    // Counted after the page is open, so the rise by one after the click is the restored entry
    // showing.
    const int before = entries->model()->rowCount();
    click("b_trash");
    EXPECT_EQ(frame.opened, 1);
    EXPECT_EQ(entries->model()->rowCount(), before + 1);
    store::stopTrashing(database.db());
}

// The settings page reaches it too; a member put back shows in the members grid.
class TrashFromSettingsPage : public testsupport::HostedPage<settings::SettingsPage>,
                              public ::testing::WithParamInterface<Engine>
{
protected:
    TrashFromSettingsPage() : HostedPage(GetParam()) { }

    struct Frame final : widgets::ShellServices
    {
        // Set to the test's connection before the click, because openTrash dereferences it.
        store::Connection *db = nullptr;
        bool openTrash(QWidget *) override
        {
            // Restores the newest batch, which holds the member deleted in the test.
            trash::restore(*db, trash::batches(*db).value(0).id);
            return true;
        }
    };
    Frame frame;
};

TEST_P(TrashFromSettingsPage, AMemberPutBackShowsInTheGrid)
{
    store::Connection &db = database.db();
    store::startTrashing(db, u"管理员"_s, clock);
    // Inserted and deleted by SQL while trashing is on, so the member's row sits in a batch and
    // the grid holds one member.
    db.exec(u"insert into s_user (sys_name, sys_pwd) values ('小明', '')"_s);
    db.exec(u"delete from s_user where sys_name='小明'"_s);
    frame.db = &db;
    shell = &frame;
    open();
    store::Query *members = control<widgets::DataGrid>("DBGridEh16")->query();
    ASSERT_EQ(members->recordCount(), 1);
    // The trash button must be visible for the click to reach the frame.
    EXPECT_FALSE(control<QPushButton>("b_trash")->isHidden());
    click("b_trash");
    EXPECT_EQ(members->recordCount(), 2);
    EXPECT_TRUE(messages.isEmpty()) << messages.texts().join(u'\n').toStdString();
    store::stopTrashing(db);
}

INSTANTIATE_TEST_SUITE_P(Engines, TrashFromEntryPage,
                         ::testing::Values(Engine::File, Engine::Server), namedByEngine);
INSTANTIATE_TEST_SUITE_P(Engines, TrashFromSettingsPage,
                         ::testing::Values(Engine::File, Engine::Server), namedByEngine);

} // namespace
} // namespace trashtest
