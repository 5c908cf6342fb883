/*
 * Hosts the print and export page for tests on a database with a second member, 小王, beside the
 * starter's own. open sets the scripted clock and then opens the page. entry inserts one row into
 * s_shouru under the class's first category, for member 1 and account 1 unless another member is
 * given. db refers to the base's database, which the base constructor builds before this one reads
 * it.
 */
#pragma once

#include "hosted_page.h"
#include "printing/print_export_page.h"

#include "store/class_letter.h"
#include "store/query.h"

// The print and export page on a starter database with a second member, hosted with
// scripted messages and a clock fixed on the day the test asks for.
class PrintPageFixture : public testsupport::HostedPage<printing::PrintExportPage>
{
protected:
    explicit PrintPageFixture(testsupport::Engine engine = testsupport::Engine::File)
        : HostedPage(engine), db(database.db())
    {
        db.exec(QStringLiteral("insert into s_user (id, sys_name, sys_pwd) values (2, :n, '')"),
                {{QStringLiteral("n"), QStringLiteral("小王")}});
    }

    printing::PrintExportPage &open(const QDate &today = QDate(2026, 6, 15))
    {
        // Ten in the morning of that day: the page's range then runs from the first of January of
        // that year to this day.
        clock.set(QDateTime(today, QTime(10, 0)));
        return HostedPage::open();
    }

    // The n-th second-level category of a class.
    qint64 category(store::EntryClass entryClass, int nth = 0)
    {
        store::Query q(db);
        q.open({QStringLiteral("select id from v_fenlei where f_class=:c order by id"),
                {{QStringLiteral("c"), store::letter(entryClass)}}});
        // Rows come ordered by id, so nth 0, the one entry uses, is the class's lowest category
        // id.
        q.setCurrentRow(nth);
        return q.field(0).asInteger();
    }

    void entry(store::EntryClass entryClass, double amount, const QDate &day, int member = 1)
    {
        db.exec(QStringLiteral("insert into s_shouru (f_fenleiid,s_jine,s_userid,s_zhanghuid,"
                               "s_date,f_class) values (:c,:a,:u,1,:d,:k)"),
                {{QStringLiteral("c"), category(entryClass)},
                 {QStringLiteral("a"), amount},
                 {QStringLiteral("u"), member},
                 {QStringLiteral("d"), day},
                 {QStringLiteral("k"), store::letter(entryClass)}});
    }

    using Kind = widgets::ScriptedMessageService::Kind;
    static constexpr store::EntryClass Income = store::EntryClass::Income;
    static constexpr store::EntryClass Expenditure = store::EntryClass::Expenditure;

    store::Connection &db;
};
