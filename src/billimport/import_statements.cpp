/*
 * Each function returns a store::Statement pairing SQL text with its named values; nothing runs
 * here, the caller executes it on its own connection. Order markers in s_import point through
 * i_entry at entries in s_shouru, and rules in s_importrule are keyed by kind, class letter and
 * key text. Forgetting an order or a rule deletes rows by exact match, so a caller that wants to
 * replace a rule runs forgetRule and then learnRule.
 */
#include "import_statements.h"

namespace billimport::statements {

using namespace Qt::StringLiterals;

store::Statement importedOrders()
{
    // A marker counts while the entry it booked exists; one without an entry recorded
    // is kept as booked.
    return {u"select i_order from s_import i where i.i_entry is null or exists (select 1 "
            u"from s_shouru e where e.id=i.i_entry)"_s,
            {}};
}

store::Statement forgetStaleOrder(const QString &orderNumber)
{
    // The i_entry check leaves alone a marker recorded without an entry, which importedOrders()
    // counts as booked. Only a marker whose entry has gone is dropped.
    return {u"delete from s_import where i_order=:ord and i_entry is not null and not exists "
            u"(select 1 from s_shouru e where e.id=s_import.i_entry)"_s,
            {{u"ord"_s, orderNumber}}};
}

store::Statement rememberOrder(const QString &orderNumber, const QString &source, qint64 entryId)
{
    // entryId is expected to be the id of the s_shouru row just inserted for this order, so that
    // the marker lives exactly as long as that entry.
    return {u"insert into s_import (i_order, i_source, i_entry) values (:ord, :src, :entry)"_s,
            {{u"ord"_s, orderNumber}, {u"src"_s, source}, {u"entry"_s, entryId}}};
}

store::Statement rules()
{
    return {u"select r_kind, r_class, r_key, r_value from s_importrule"_s, {}};
}

store::Statement forgetRule(const QString &kind, const QString &classLetter, const QString &key)
{
    // Matches all three parts of the key, so a party rule for income and one for expenditure with
    // the same text stay separate.
    return {u"delete from s_importrule where r_kind=:kind and r_class=:cls and r_key=:rkey"_s,
            {{u"kind"_s, kind}, {u"cls"_s, classLetter}, {u"rkey"_s, key}}};
}

store::Statement learnRule(const QString &kind, const QString &classLetter, const QString &key,
                           qint64 value)
{
    return {u"insert into s_importrule (r_kind, r_class, r_key, r_value) values (:kind, :cls, "
            u":rkey, :val)"_s,
            {{u"kind"_s, kind}, {u"cls"_s, classLetter}, {u"rkey"_s, key}, {u"val"_s, value}}};
}

store::Statement categoriesOf(store::EntryClass entryClass)
{
    // Rows come sorted by f_id, then id, so categories sharing a top category sit together and the
    // first row of a class is stable between reads.
    return {u"select id, f_name, ff_name from v_fenlei where f_class=:cls order by f_id, id"_s,
            {{u"cls"_s, store::letter(entryClass)}}};
}

store::Statement accounts()
{
    return {u"select id, z_name from z_zhanghu order by id"_s, {}};
}

store::Statement addAccount(const QString &name)
{
    return {u"insert into z_zhanghu (z_name, z_qcje, z_shouru, z_zhichu, z_jieru, z_jiechu, "
            u"z_zhuanru, z_zhuanchu, z_yue) values (:name, 0, 0, 0, 0, 0, 0, 0, 0)"_s,
            {{u"name"_s, name}}};
}

store::Statement members()
{
    return {u"select id, sys_name from s_user order by id"_s, {}};
}

store::Statement insertEntry(qint64 categoryId, const QVariant &amount, qint64 memberId,
                             const QString &note, qint64 accountId, const QDate &date,
                             store::EntryClass entryClass)
{
    // The class is stored as the same letter the rules use, so an entry and the rule it teaches
    // agree on the class.
    return {u"insert into s_shouru (f_fenleiid,s_jine,s_userid, s_other, s_zhanghuid,s_date,"
            u"f_class) values (:fenlei,:jine,:user,:other,:zhanghu,:date,:cls)"_s,
            {{u"fenlei"_s, categoryId},
             {u"jine"_s, amount},
             {u"user"_s, memberId},
             {u"other"_s, note},
             {u"zhanghu"_s, accountId},
             {u"date"_s, date},
             {u"cls"_s, store::letter(entryClass)}}};
}

} // namespace billimport::statements
