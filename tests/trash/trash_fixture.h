// A starter book (a file or a server book) whose connection trashes, with helpers that
// book rows and read back every column of a table exactly.
#pragma once

#include "accounts/account_totals.h"
#include "store/class_letter.h"
#include "store/clock.h"
#include "store/connection.h"
#include "store/figures.h"
#include "store/money.h"
#include "store/query.h"
#include "store/trash_context.h"
#include "temp_database.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <ostream>

// GoogleTest uses this overload to print QString values, so a failed comparison of texts, or of
// QStringLists, shows the words in quotes instead of raw bytes.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace trashtest {

using namespace Qt::StringLiterals;
using store::EntryClass;
using store::Money;

// Times used throughout the trash tests are a day of one fixed month, on the hour, 10 by default.
// at(1) is the clock the book starts with, so batches made before any setTime carry day 1 at
// 10:00.
inline QDateTime at(int day, int hour = 10)
{
    return QDateTime(QDate(2026, 12, day), QTime(hour, 0));
}

using Engine = store::Connection::Engine;

class TrashBook
{
public:
    // clock is declared before t, so it is made first and destroyed last. Trashing starts at once
    // in Member's name, so every delete on db() from here on is kept in a batch.
    explicit TrashBook(Engine engine = Engine::File) : clock(at(1)), t(engine)
    {
        store::startTrashing(db(), QString::fromUtf16(Member), clock);
    }

    static constexpr const char16_t *Member = u"管理员";

    store::Connection &db() { return t.db(); }
    bool onServer() const { return t.engine() == Engine::Server; }

    // The clock jumps: a server book's trash is told (the file reads it at each delete).
    void setTime(const QDateTime &when)
    {
        clock.set(when);
        // Call setTime before the deletes that should carry the new time.
        store::renewServerTrashing(db());
    }

    // Binds each named parameter, runs the query and gives cell (0,0), or an invalid QVariant when
    // no row comes back. category and account therefore read an unknown name as id 0.
    QVariant first(const QString &sql, const store::Params &params = {})
    {
        store::Query q(db());
        q.setSql(sql);
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            q.setParameter(it.key(), it.value());
        q.open();
        return q.recordCount() > 0 ? q.value(0, 0) : QVariant();
    }

    qint64 category(const QString &name)
    {
        return first(u"select id from s_fenlei where f_name=:n"_s, {{u"n"_s, name}}).toLongLong();
    }
    qint64 account(const QString &name)
    {
        return first(u"select id from z_zhanghu where z_name=:n"_s, {{u"n"_s, name}}).toLongLong();
    }

    qint64 addMember(const QString &name)
    {
        db().exec(u"insert into s_user (sys_name, sys_pwd) values (:n, '')"_s, {{u"n"_s, name}});
        return db().lastInsertId();
    }
    // The amount text must parse as Money, because the parse result is dereferenced unchecked.
    // f_class is copied from the category, so the category decides income or expenditure. Defaults
    // are member 1, account 现金 and day 1.
    qint64 addEntry(const QString &categoryName, const char *amount, qint64 member = 1,
                    const QString &accountName = u"现金"_s, int day = 1)
    {
        const qint64 id = category(categoryName);
        db().exec(u"insert into s_shouru (f_fenleiid,s_jine,s_userid,s_other,s_zhanghuid,s_date,"
                  u"f_class) values (:f,:j,:u,:o,:z,:d,(select f_class from s_fenlei where "
                  u"id=:f))"_s,
                  {{u"f"_s, id},
                   {u"j"_s, QVariant::fromValue(*Money::parse(QString::fromLatin1(amount)))},
                   {u"u"_s, member},
                   {u"o"_s, u"备注 %1"_s.arg(QString::fromLatin1(amount))},
                   {u"z"_s, account(accountName)},
                   {u"d"_s, QDate(2026, 12, day)}});
        return db().lastInsertId();
    }
    // A transfer of the amount from 现金 to 银行卡; the new row's id is returned.
    qint64 addTransfer(const char *amount)
    {
        db().exec(u"insert into s_zhanghistory (zh1,zh2,zdate,zXmoney,other) values "
                  u"(:a,:b,'2026-12-01',:m,'存钱')"_s,
                  {{u"a"_s, account(u"现金"_s)},
                   {u"b"_s, account(u"银行卡"_s)},
                   {u"m"_s, QVariant::fromValue(*Money::parse(QString::fromLatin1(amount)))}});
        return db().lastInsertId();
    }
    // The amount goes to j_chuMoney and j_yuMoney alike, with j_ruMoney 0 and j_other NULL, on the
    // 银行卡 account.
    qint64 addLoan(store::LoanClass loanClass, const char *amount)
    {
        db().exec(u"insert into s_jie (j_class,j_date,z_id,j_chuMoney,j_ruMoney,j_yuMoney,"
                  u"j_jiekuanren,j_other) values (:c,'2026-11-20',:z,:m,0,:m,'老王',NULL)"_s,
                  {{u"c"_s, store::letter(loanClass)},
                   {u"z"_s, account(u"银行卡"_s)},
                   {u"m"_s, QVariant::fromValue(*Money::parse(QString::fromLatin1(amount)))}});
        return db().lastInsertId();
    }
    qint64 addNote(const QString &text)
    {
        db().exec(u"insert into notebook (n_date,n_info) values ('2026-12-01 08:30:00',:t)"_s,
                  {{u"t"_s, text}});
        return db().lastInsertId();
    }

    // Every row of a table, every column with its stored kind, in id (row) order. The
    // server types every column: its rows come in id order where the table has one.
    QStringList rows(const QString &table)
    {
        if (onServer())
            return serverRows(table);
        QStringList columns;
        {
            store::PreparedStatement info(
                db(), store::Statement {{}, {}, u"PRAGMA main.table_info(%1)"_s.arg(table)});
            while (info.step())
                columns << u"%1, typeof(%1)"_s.arg(info.value(1).toString());
        }
        return allRows(
            u"SELECT %1 FROM main.%2 ORDER BY rowid"_s.arg(columns.join(u", "_s), table));
    }

    QStringList serverRows(const QString &table)
    {
        // Columns come in attnum order, skipping system and dropped ones.
        QStringList columns;
        {
            store::PreparedStatement info(
                db(),
                store::Statement {{},
                                  {{u"t"_s, table}},
                                  u"SELECT attname::text FROM pg_attribute WHERE attrelid = "
                                  u"to_regclass(:t) AND attnum > 0 AND NOT attisdropped "
                                  u"ORDER BY attnum"_s});
            while (info.step())
                columns << info.value(0).toString();
        }
        // Without an id column the rows are sorted as text, so the comparison does not rest on the
        // server's row order.
        const QString order = columns.contains(u"id"_s) ? u" ORDER BY id"_s : QString();
        QStringList out
            = allRows(u"SELECT %1 FROM %2%3"_s.arg(columns.join(u", "_s), table, order));
        if (order.isEmpty())
            out.sort();
        return out;
    }

    // Each row becomes one string, its cells passed through text() and joined with '|'.
    QStringList allRows(const QString &sql)
    {
        store::PreparedStatement all(db(), store::Statement {{}, {}, sql});
        QStringList out;
        while (all.step()) {
            QStringList row;
            for (int c = 0; c < all.columnCount(); ++c)
                row << text(all.value(c));
            out << row.join(u'|');
        }
        return out;
    }

    // The trashed tables and the account table, as the file holds them.
    QStringList book()
    {
        // Each table name is followed by its rows, so two book() results differ when any row,
        // column value or storage kind differs in any trashed table.
        QStringList out;
        for (const QString &table : store::trashedTables())
            out << table << rows(table);
        return out;
    }

    // What the desktop and the account pages show after their totals rebuild, and the
    // sums the file keeps for them.
    QStringList figures()
    {
        // Totals are rebuilt from the rows first. Then the code reads the account sums, the
        // month's income and expenditure, the account rows, and each table named k_ followed by
        // anything.
        store::Query query(db());
        accounts::rebuildAccountTotals(query);
        const auto sums = store::figures::accountSums(db());
        QStringList out {
            sums.balance.toPlainString(), sums.borrowed.toPlainString(), sums.lent.toPlainString(),
            store::figures::monthSum(db(), EntryClass::Income, QDate(2026, 12, 1)).toPlainString(),
            store::figures::monthSum(db(), EntryClass::Expenditure, QDate(2026, 12, 1))
                .toPlainString()};
        out << rows(u"z_zhanghu"_s);
        // The underscore after k is escaped, since a bare _ in LIKE matches any one character.
        store::PreparedStatement kept(
            db(),
            store::Statement {{},
                              {},
                              onServer() ? u"SELECT tablename::text FROM pg_tables WHERE "
                                           u"schemaname = current_schema() AND tablename LIKE "
                                           u"'k\\_%' ESCAPE '\\' ORDER BY tablename"_s
                                         : u"SELECT name FROM main.sqlite_master WHERE "
                                           u"type='table' AND name LIKE 'k\\_%' ESCAPE '\\' "
                                           u"ORDER BY name"_s});
        QStringList keptTables;
        while (kept.step())
            keptTables << kept.value(0).toString();
        // Kept sums are rows by key: a restore may put them in another row order.
        for (const QString &table : std::as_const(keptTables)) {
            QStringList keptRows = rows(table);
            keptRows.sort();
            out << table << keptRows;
        }
        return out;
    }

    int count(const QString &table)
    {
        // The table text is pasted into the SQL, so callers can also pass a table with a where
        // clause, as in count("s_shouru where id=5").
        return first(u"select count(*) from %1"_s.arg(table)).toInt();
    }

    // Turns a cell into text that tells kinds apart: NULL for an invalid value, a money: prefix
    // for Money, and ISO form for dates. Doubles get 17 significant digits, so two different
    // doubles never print alike.
    static QString text(const QVariant &v)
    {
        if (!v.isValid())
            return u"NULL"_s;
        if (v.userType() == qMetaTypeId<Money>())
            return u"money:"_s + v.value<Money>().toPlainString();
        if (v.typeId() == QMetaType::Double)
            return QString::number(v.toDouble(), 'g', 17);
        if (v.typeId() == QMetaType::QDate)
            return v.toDate().toString(Qt::ISODate);
        if (v.typeId() == QMetaType::QDateTime)
            return v.toDateTime().toString(Qt::ISODate);
        return v.toString();
    }

    store::FixedClock clock; // outlives the connection that reads it
    testsupport::TempDatabase t;
};

} // namespace trashtest
