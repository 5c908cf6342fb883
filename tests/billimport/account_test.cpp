// The account a trade is booked to: a rule learned for its payment method, else the
// account named after the app, else (in a book without it) the caller's default, said
// out loud.
#include "billimport/bill_reader.h"
#include "billimport/import_plan.h"
#include "billimport/importer.h"
#include "engine_param.h"
#include "store/query.h"
#include "temp_database.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace billimport;
using namespace Qt::StringLiterals;

namespace {

QString dataFile(const QString &name)
{
    return QDir(QStringLiteral(BILL_TEST_DATA)).filePath(name);
}

// Every case reads the book: each runs on the file and on a server book.
class Accounts : public testing::TestWithParam<testsupport::Engine>
{
protected:
    testsupport::TempDatabase temp {GetParam()};
    store::Connection &db = temp.db();

    qint64 accountId(const QString &name)
    {
        const auto id = BookContext(db).accountNamed(name);
        EXPECT_TRUE(id) << name.toStdString();
        return id.value_or(0);
    }
    QString balance(const QString &name)
    {
        store::Query query(db);
        query.open(
            store::Statement {u"select z_yue from z_zhanghu where z_name=:n"_s, {{u"n"_s, name}}});
        return query.isEmpty() ? QString() : query.field(0).asString();
    }
    // The learned account rules, as "method=account name", sorted.
    QStringList methodRules()
    {
        store::Query query(db);
        query.open(store::Statement {u"select r.r_key || '=' || z.z_name from s_importrule r "
                                     u"inner join z_zhanghu z on z.id=r.r_value where "
                                     u"r.r_kind='method' order by r.r_key"_s,
                                     {}});
        QStringList rules;
        for (int row = 0; row < query.recordCount(); ++row) {
            query.setCurrentRow(row);
            rules << query.field(0).asString();
        }
        return rules;
    }
};

} // namespace

// What no rule decides goes to the app's account; without it, to the caller's default,
// and the note says so.
TEST_P(Accounts, TradesWithoutARuleGoToTheAppsAccount)
{
    const struct
    {
        const char *name;
        QString bill;
        bool addWeChat;    // the book gets a 微信 account first
        QString account;   // where every ticked row goes
        bool noteExpected; // the rows went to the caller's default
    } cases[] = {
        {"Alipay bill, book with 支付宝", u"alipay.csv"_s, false, u"支付宝"_s, false},
        {"WeChat bill, book without 微信", u"wechat.csv"_s, false, u"现金"_s, true},
        {"WeChat bill, book with 微信", u"wechat.xlsx"_s, true, u"微信"_s, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.addWeChat)
            addAccount(db, u"微信"_s);
        const Bill bill = readBill(dataFile(c.bill));
        const BookContext books(db);
        const auto rows = planRows(bill, books, firstChoices(books));
        const qint64 expected = accountId(c.account);
        int ticked = 0;
        for (const ImportRow &row : rows) {
            if (!row.ticked)
                continue;
            ++ticked;
            EXPECT_EQ(row.accountId, expected) << row.record.line;
        }
        EXPECT_EQ(ticked, 50);
        const QString note = defaultAccountNote(bill.source, rows, books);
        EXPECT_EQ(!note.isEmpty(), c.noteExpected) << note.toStdString();
        if (c.noteExpected) {
            EXPECT_TRUE(note.contains(u"“微信”"_s) && note.contains(u"“现金”"_s)
                        && note.contains(u"50 笔"_s))
                << note.toStdString();
        }
    }
}

// The app's account that another member made since the user was asked is taken, not
// made a second time.
TEST_P(Accounts, TheAppsAccountIsMadeOnce)
{
    const auto count = [&] {
        store::Query query(db);
        query.open(store::Statement {u"select count(*) from z_zhanghu where z_name='微信'"_s, {}});
        return query.field(0).asInteger();
    };
    const qint64 made = addAccount(*temp.openAnother(), u"微信"_s);
    EXPECT_EQ(addAccount(db, u"微信"_s), made);
    EXPECT_EQ(count(), 1);
}

// The Alipay sample moves the 支付宝 account, not the cash.
TEST_P(Accounts, AnAlipayBillMovesTheAlipayAccount)
{
    const QString cash = balance(u"现金"_s);
    const Bill bill = readBill(dataFile(u"alipay.csv"_s));
    const BookContext books(db);
    bookRows(db, bill.source, planRows(bill, books, firstChoices(books)), books);
    EXPECT_EQ(store::Money::parse(balance(u"支付宝"_s))->toFixed(2), u"-44658.88"_s);
    EXPECT_EQ(balance(u"现金"_s), cash);
}

// An account chosen for a method is learned and fills that method's trades in the next
// bill; an account a row only had for want of a rule teaches nothing, so the next
// bill's other methods go to the app's account again.
TEST_P(Accounts, AChosenAccountIsLearnedADefaultIsNot)
{
    const qint64 card = accountId(u"银行卡"_s);
    const qint64 alipay = accountId(u"支付宝"_s);
    const Bill bill = readBill(dataFile(u"alipay.csv"_s));
    {
        const BookContext books(db);
        auto rows = planRows(bill, books, firstChoices(books));
        for (ImportRow &row : rows) {
            if (row.record.method == u"花呗"_s)
                row.accountId = card;
        }
        bookRows(db, bill.source, rows, books);
    }
    EXPECT_EQ(methodRules(), QStringList {u"花呗=银行卡"_s});

    const BookContext books(db);
    for (const ImportRow &row : planRows(bill, books, firstChoices(books)))
        EXPECT_EQ(row.accountId, row.record.method == u"花呗"_s ? card : alipay)
            << row.record.method.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, Accounts, testsupport::bothEngines(),
                         testsupport::engineTestName);
