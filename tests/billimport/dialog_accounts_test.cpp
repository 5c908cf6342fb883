// The import dialog's accounts, the "全部设为…" choices and its error messages.
#include "dialog_fixture.h"

#include "billimport/import_dialog.h"
#include "billimport/import_model.h"
#include "refused_writes.h"
#include "store/clock.h"
#include "store/query.h"
#include "store/store_error.h"
#include "temp_database.h"
#include "widgets/message_service.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

using namespace billimport;
using namespace Qt::StringLiterals;
using Kind = widgets::ScriptedMessageService::Kind;

namespace {

QAction *findAction(QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions()) {
        if (action->menu()) {
            if (QAction *found = findAction(action->menu(), text))
                return found;
        } else if (action->text() == text) {
            return action;
        }
    }
    return nullptr;
}

class AccountsOnABook : public DialogFixture
{
protected:
    using DialogFixture::DialogFixture;

    qint64 scalar(const QString &sql)
    {
        store::Query query(temp.db());
        query.open(store::Statement {sql, {}});
        return query.isEmpty() ? -1 : query.field(0).asInteger();
    }
    qint64 accountId(const QString &name)
    {
        store::Query query(temp.db());
        query.open(
            store::Statement {u"select id from z_zhanghu where z_name=:n"_s, {{u"n"_s, name}}});
        return query.isEmpty() ? -1 : query.field(0).asInteger();
    }
    // Picks a choice from a "全部设为…" button's menu, as a click on it would.
    void setAll(const char *buttonName, const QString &choice)
    {
        QPushButton *setAllButton = button(buttonName);
        ASSERT_NE(setAllButton, nullptr);
        ASSERT_TRUE(setAllButton->isEnabled());
        QAction *action = findAction(setAllButton->menu(), choice);
        ASSERT_NE(action, nullptr) << choice.toStdString();
        action->trigger();
    }
    QVector<int> rowsPaidWith(const QString &method)
    {
        QVector<int> found;
        for (int row = 0; row < dialog.model()->rowCount(); ++row) {
            if (dialog.model()->rows()[row].record.method == method)
                found << row;
        }
        return found;
    }
};

// TEST_Ps run on the file and on a server book; the failures make their own books.
using DialogAccounts = testsupport::OnBothEngines<AccountsOnABook>;

} // namespace

// An Alipay bill goes to 支付宝 without a question; a WeChat bill in a book without 微信
// asks before creating it, and goes to the first account (as the preview says) when
// the user declines.
TEST_P(DialogAccounts, TheAppsAccountIsCreatedOnlyAfterAsking)
{
    const struct
    {
        const char *name;
        QString bill;
        bool answer;
        int questions;
        QString account;
        bool infoNamesCash;
    } cases[] = {
        {"Alipay", u"alipay.csv"_s, false, 0, u"支付宝"_s, false},
        {"WeChat, declined", u"wechat.csv"_s, false, 1, u"现金"_s, true},
        {"WeChat, agreed", u"wechat.xlsx"_s, true, 1, u"微信"_s, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        if (c.questions > 0)
            messages.answer(c.answer);
        ASSERT_TRUE(dialog.openBill(dataFile(c.bill)));
        EXPECT_EQ(messages.texts(Kind::Question).size(), c.questions);
        EXPECT_EQ(messages.pendingAnswers(), 0);
        EXPECT_EQ(messages.texts(Kind::Error), QStringList());
        EXPECT_EQ(scalar(u"select count(*) from z_zhanghu where z_name='微信'"_s),
                  c.account == u"微信"_s ? 1 : 0);
        const qint64 expected = accountId(c.account);
        for (const ImportRow &row : dialog.model()->rows()) {
            if (row.ticked) {
                EXPECT_EQ(row.accountId, expected) << row.record.line;
            }
        }
        const QString info = dialog.findChild<QLabel *>(u"lblBillInfo"_s)->text();
        EXPECT_EQ(info.contains(u"“现金”"_s), c.infoNamesCash) << info.toStdString();
    }
}

// An account chosen for one trade fills the other trades paid the same way that are
// still on their default; a trade already chosen keeps its choice, other methods too.
TEST_P(DialogAccounts, AnAccountChoiceFillsTheSameMethodsOtherTrades)
{
    ASSERT_TRUE(dialog.openBill(dataFile(u"alipay.csv"_s)));
    ImportModel *model = dialog.model();
    const qint64 cash = accountId(u"现金"_s);
    const qint64 card = accountId(u"银行卡"_s);
    const qint64 alipay = accountId(u"支付宝"_s);
    const QVector<int> credit = rowsPaidWith(u"花呗"_s);
    const QVector<int> balance = rowsPaidWith(u"账户余额"_s);
    ASSERT_GE(credit.size(), 3);
    ASSERT_FALSE(balance.isEmpty());

    ASSERT_TRUE(
        model->setData(model->index(credit[1], ImportModel::Account), cash, ImportModel::IdRole));
    for (int row : credit)
        EXPECT_EQ(model->rows()[row].accountId, cash) << row;
    ASSERT_TRUE(
        model->setData(model->index(credit[0], ImportModel::Account), card, ImportModel::IdRole));
    EXPECT_EQ(model->rows()[credit[0]].accountId, card);
    for (int row : credit.mid(1))
        EXPECT_EQ(model->rows()[row].accountId, cash) << row;
    for (int row : balance)
        EXPECT_EQ(model->rows()[row].accountId, alipay) << row;
}

// Each "全部设为…" choice sets its column on every ticked row (a category only on the
// rows of its class); unticked rows keep theirs.
TEST_P(DialogAccounts, SetAllSetsEveryTickedRow)
{
    temp.db().exec(
        store::Statement {u"insert into s_user (sys_name, sys_pwd) values ('老婆', '')"_s, {}});
    ASSERT_TRUE(dialog.openBill(dataFile(u"alipay.csv"_s)));
    ImportModel *model = dialog.model();
    int unticked = -1;
    for (int row = 0; row < model->rowCount() && unticked < 0; ++row) {
        if (model->rows()[row].ticked
            && model->rows()[row].entryClass() == store::EntryClass::Expenditure)
            unticked = row;
    }
    ASSERT_GE(unticked, 0);
    ASSERT_TRUE(model->setData(model->index(unticked, ImportModel::Tick), Qt::Unchecked,
                               Qt::CheckStateRole));
    const ImportRow before = model->rows()[unticked];

    setAll("btnSetAllAccount", u"银行卡"_s);
    setAll("btnSetAllMember", u"老婆"_s);
    setAll("btnSetAllCategory", u"食品酒水 - 早午晚餐"_s);
    const qint64 card = accountId(u"银行卡"_s);
    const qint64 wife = scalar(u"select id from s_user where sys_name='老婆'"_s);
    const qint64 meals
        = scalar(u"select id from v_fenlei where f_name='早午晚餐' and ff_name='食品酒水'"_s);
    ASSERT_GT(meals, 0);
    int ticked = 0;
    for (const ImportRow &row : model->rows()) {
        if (!row.ticked)
            continue;
        ++ticked;
        EXPECT_EQ(row.accountId, card) << row.record.line;
        EXPECT_EQ(row.memberId, wife) << row.record.line;
        EXPECT_EQ(row.categoryId == meals, row.entryClass() == store::EntryClass::Expenditure)
            << row.record.line;
    }
    EXPECT_EQ(ticked, 49);
    const ImportRow &after = model->rows()[unticked];
    EXPECT_EQ(after.accountId, before.accountId);
    EXPECT_EQ(after.memberId, before.memberId);
    EXPECT_EQ(after.categoryId, before.categoryId);
}

// A failure of the books while a bill is opened or booked is shown as a refusal in the
// program's words, with the engine's text behind 详细信息; nothing reaches Qt, and the
// books stay as they were.
TEST_F(DialogAccounts, FailuresAreShownInTheProgramsWords)
{
    // A bill of 2 000 trades, more than the file's free room holds.
    QTemporaryDir dir;
    const QString large = QDir(dir.path()).filePath(u"large.csv"_s);
    {
        QFile file(large);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        QString text = u"交易时间,交易类型,交易对方,商品,收/支,金额(元),支付方式,当前状态,"
                       u"交易单号,商户单号,备注\n"_s;
        for (int i = 0; i < 2000; ++i)
            text += u"2024-03-01 10:00:00,商户消费,商店%1,商品,支出,¥1.00,零钱,支付成功,%2,/,/\n"_s
                        .arg(i)
                        .arg(420000 + i);
        file.write(text.toUtf8());
    }
    const auto refuseEntries = [](store::Connection &db) {
        testsupport::RefusedWrites(
            db, {.name = u"fail_entry"_s, .table = u"s_shouru"_s, .message = u"disk trouble"_s});
    };
    using Engine = store::Connection::Engine;
    const struct
    {
        const char *name;
        const char *button;
        QString bill;
        // Run after the bill is opened, or before for the open.
        std::function<void(store::Connection &)> sabotage;
        bool beforeOpen;
        QString says;
        QString details;
        Engine engine = Engine::File;
    } cases[] = {
        {"opening", "btnOpenBill", dataFile(u"alipay.csv"_s),
         [](store::Connection &db) { db.execNative(u"DROP TABLE s_importrule"_s); }, true,
         u"账单没有读入"_s, u"s_importrule"_s},
        {"opening a server book", "btnOpenBill", dataFile(u"alipay.csv"_s),
         [](store::Connection &db) { db.execNative(u"DROP TABLE s_importrule"_s); }, true,
         u"账单没有读入"_s, u"s_importrule"_s, Engine::Server},
        {"booking", "btnImport", dataFile(u"alipay.csv"_s), refuseEntries, false,
         u"导入没有完成，账本保持原样。"_s, u"disk trouble"_s},
        {"booking on a server book", "btnImport", dataFile(u"alipay.csv"_s), refuseEntries, false,
         u"导入没有完成，账本保持原样。"_s, u"disk trouble"_s, Engine::Server},
        // The engine's page cap at the file's size: the first new page finds the disk full.
        {"booking on a full disk", "btnImport", large,
         [](store::Connection &db) { db.execNative(u"PRAGMA max_page_count = 1"_s); }, false,
         u"导入没有完成，账本保持原样。\n"_s + store::StoreError::diskFullMessage(), u"full"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDatabase fresh(c.engine);
        widgets::ScriptedMessageService seen;
        BillImportDialog failing({fresh.db(), seen, clock});
        failing.chooseFile = [&c] { return c.bill; };
        if (c.beforeOpen) {
            c.sabotage(fresh.db());
        } else {
            ASSERT_TRUE(failing.openBill(c.bill));
            ImportModel *model = failing.model();
            for (int row = 0; row < model->rowCount(); ++row) {
                const auto choices = model->choices(row, ImportModel::Category);
                if (model->rows()[row].ticked && !choices.isEmpty())
                    model->setForTicked(ImportModel::Category, choices.first().id);
            }
            c.sabotage(fresh.db());
            seen.clear();
        }
        store::Query count(fresh.db());
        count.open(store::Statement {u"select count(*) from s_shouru"_s, {}});
        const qint64 entries = count.field(0).asInteger();

        QTest::mouseClick(failing.findChild<QPushButton *>(QString::fromLatin1(c.button)),
                          Qt::LeftButton);
        ASSERT_EQ(seen.messages().size(), 1) << seen.texts().join(u'|').toStdString();
        const auto &message = seen.messages().first();
        EXPECT_EQ(message.kind, Kind::Error);
        EXPECT_TRUE(message.text.startsWith(c.says)) << message.text.toStdString();
        EXPECT_TRUE(message.details.contains(c.details)) << message.details.toStdString();
        count.open(store::Statement {u"select count(*) from s_shouru"_s, {}});
        EXPECT_EQ(count.field(0).asInteger(), entries);
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, DialogAccounts, testsupport::bothEngines(),
                         testsupport::engineTestName);
