#include "ledger_statements.h"

#include "store/connection.h"
#include "store/kept_sums.h"

#include <algorithm>

namespace ledger::statements {
namespace {

using namespace Qt::StringLiterals;

const QString PickerColumns = u"select  f_name as 项目 ,f_pinyin as 助记码 ,f_id,id from "_s;
const QString ListColumns
    = u"select id as 编号,s_date as 时间 ,f_name as 项目,sys_name as 收付款人,"
      u"s_jine as 金额,z_name as 账户,s_other as 备注 from s_z_all where "_s;
// The same columns read from the tables the entry view joins, for the tuned forms of
// the lists. The class is the top category's, as in the view.
const QString TunedListColumns
    = u"SELECT e.id AS 编号, e.s_date AS 时间, c.f_name AS 项目, u.sys_name AS 收付款人, "
      u"e.s_jine AS 金额, a.z_name AS 账户, e.s_other AS 备注 FROM s_shouru AS e "
      u"INNER JOIN s_fenlei AS c ON c.id = e.f_fenleiid INNER JOIN s_fenlei AS p ON p.id = "
      u"c.f_id INNER JOIN s_user AS u ON u.id = e.s_userid INNER JOIN z_zhanghu AS a ON a.id = "
      u"e.s_zhanghuid WHERE p.f_class = :cls AND "_s;

bool isExpenditure(EntryClass entryClass)
{
    return entryClass == EntryClass::Expenditure;
}

bool hasAsciiLetter(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
    });
}

// The typed text as a pattern that matches it anywhere. Letters A-Z go in lower case:
// both engines compare them without case (and nothing else), so the rows stay the
// same, and the tuned search can fold the rows' text alone.
QString searchPattern(const QString &text)
{
    QString pattern = u'%' + text + u'%';
    for (QChar &c : pattern) {
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    }
    return pattern;
}

} // namespace

store::Statement memberList()
{
    return {u"select * from s_user order by id"_s, {}};
}

store::Statement accountList()
{
    return {u"select * from z_zhanghu order by id desc"_s, {}};
}

store::Statement topCategories(EntryClass entryClass)
{
    return {u"select id,f_name from s_fenlei where f_id=0 and f_class=:sorz order by id;"_s,
            {{u"sorz"_s, store::letter(entryClass)}}};
}

store::Statement pickerAll(EntryClass entryClass)
{
    // The income list asks for second-level rows explicitly; the view holds only those.
    const QString where = isExpenditure(entryClass)
        ? u"v_fenlei where f_class=:cls order by id"_s
        : u"v_fenlei where f_id<>0 and f_class=:cls order by id"_s;
    return {PickerColumns + where, {{u"cls"_s, store::letter(entryClass)}}};
}

store::Statement pickerTyped(EntryClass entryClass, const QString &text)
{
    // Expenditure filters by the top category's class (the view), income by the
    // second-level row's own class.
    const QString where = isExpenditure(entryClass)
        ? u"v_fenlei where  f_class=:cls and f_name+f_pinyin like :pattern order by id"_s
        : u"s_fenlei where f_id<>0 and f_class=:cls and f_name+f_pinyin like :pattern order by id"_s;
    return {PickerColumns + where,
            {{u"cls"_s, store::letter(entryClass)}, {u"pattern"_s, QString(u'%' + text + u'%')}}};
}

store::Statement pickerOfTop(EntryClass entryClass, qint64 topId)
{
    return {PickerColumns + u"v_fenlei where  f_class=:cls and f_id=:top order by id"_s,
            {{u"cls"_s, store::letter(entryClass)}, {u"top"_s, topId}}};
}

store::Statement categoryName(qint64 topId)
{
    return {u"Select f_name from s_fenlei where id=:id"_s, {{u"id"_s, topId}}};
}

store::Statement categoryOfClass(EntryClass entryClass, const QString &name)
{
    // v_fenlei holds second-level rows only, with the class of their top category.
    return {u"Select id from v_fenlei where f_name=:name and f_class=:cls"_s,
            {{u"name"_s, name}, {u"cls"_s, store::letter(entryClass)}}};
}

store::Statement insertEntry(const EntryValues &v, EntryClass entryClass)
{
    return {u"insert into s_shouru (f_fenleiid,s_jine,s_userid, s_other, s_zhanghuid,s_date,"
            u"f_class) values (:fenlei,:jine,:user,:other,:zhanghu,:date,:cls)"_s,
            {{u"fenlei"_s, v.categoryId},
             {u"jine"_s, QVariant::fromValue(v.amount)},
             {u"user"_s, v.memberId},
             {u"other"_s, v.note},
             {u"zhanghu"_s, v.accountId},
             {u"date"_s, v.date},
             {u"cls"_s, store::letter(entryClass)}}};
}

store::Statement updateEntry(const EntryValues &v, qint64 id)
{
    return {u"update  s_shouru set f_fenleiid=:fenlei,s_jine=:jine,s_userid=:user, "
            u"s_other=:other, s_zhanghuid=:zhanghu,s_date=:date where id=:id"_s,
            {{u"fenlei"_s, v.categoryId},
             {u"jine"_s, QVariant::fromValue(v.amount)},
             {u"user"_s, v.memberId},
             {u"other"_s, v.note},
             {u"zhanghu"_s, v.accountId},
             {u"date"_s, v.date},
             {u"id"_s, id}}};
}

store::Statement deleteEntry(qint64 id)
{
    return {u"delete from s_shouru where id=:id"_s, {{u"id"_s, id}}};
}

store::Statement dayList(EntryClass entryClass, const QDate &day)
{
    // In the order the entries were written. Ordered, the view's form makes the file
    // look the day up once per category in an index that does not cover the list; the
    // tuned form reads the day's entries from the date index once and sorts them.
    const store::Statement plain {ListColumns + u"f_class=:cls and s_date=:day order by id"_s,
                                  {{u"cls"_s, store::letter(entryClass)}, {u"day"_s, day}}};
    return plain.withNative(TunedListColumns + u"e.s_date = :day ORDER BY e.id"_s);
}

store::Statement searchText(EntryClass entryClass, const QString &text, const QDate &from,
                            const QDate &to)
{
    const store::Statement plain {
        ListColumns
            + u"f_name+s_other like :pattern and f_class=:cls and s_date between :d1 and :d2"_s,
        {{u"pattern"_s, searchPattern(text)},
         {u"cls"_s, store::letter(entryClass)},
         {u"d1"_s, from},
         {u"d2"_s, to}}};
    // The dialect's LIKE ignores the case of letters, so the server runs the text as
    // ILIKE, which folds the pattern and the text of every row: a third of the search.
    // The tuned form folds the rows' text only when the pattern holds a letter (which
    // it holds in lower case); a pattern without one matches the same either way. A
    // backslash would be the server's escape in the tuned form's LIKE, which either
    // engine runs as it stands: such a text keeps the translated statement.
    if (text.contains(u'\\'))
        return plain;
    const QString matched
        = hasAsciiLetter(text) ? u"lower(c.f_name || e.s_other)"_s : u"(c.f_name || e.s_other)"_s;
    return plain.withNative(TunedListColumns + matched
                            + u" LIKE :pattern AND e.s_date BETWEEN :d1 AND :d2"_s);
}

store::Statement searchRange(EntryClass entryClass, const QDate &from, const QDate &to)
{
    // One day's range is that day's list, in the order written (the page opens on it).
    // Longer ranges keep the order of the engine's plan: ordering them would make the
    // file read every row of a year before showing the first.
    if (from == to)
        return dayList(entryClass, from);
    return {ListColumns + u"f_class=:cls and s_date between :d1 and :d2"_s,
            {{u"cls"_s, store::letter(entryClass)}, {u"d1"_s, from}, {u"d2"_s, to}}};
}

store::Statement rangeTotal(EntryClass entryClass, const QDate &from, const QDate &to)
{
    // The kept day sums count the entries of the entry view by its class and date, in
    // 1/10 000 yuan; each day's sum is read back as an amount so that the sum is exact.
    return {
        u"select sum(units / 10000.0) as total from k_day_class where cls=:cls and d between :d1 "
        u"and :d2"_s,
        {{u"cls"_s, store::letter(entryClass)}, {u"d1"_s, from}, {u"d2"_s, to}}};
}

store::Statement textTotal(EntryClass entryClass, const QString &text, const QDate &from,
                           const QDate &to)
{
    return {u"select sum(s_jine) as total from s_z_all where f_name+s_other like :pattern and "
            u"f_class=:cls and s_date between :d1 and :d2"_s,
            {{u"pattern"_s, searchPattern(text)},
             {u"cls"_s, store::letter(entryClass)},
             {u"d1"_s, from},
             {u"d2"_s, to}}};
}

store::Money searchTotal(store::Connection &db, EntryClass entryClass, const QString &text,
                         const QDate &from, const QDate &to)
{
    const bool withText = !text.trimmed().isEmpty();
    store::PreparedStatement row(
        db, withText ? textTotal(entryClass, text, from, to) : rangeTotal(entryClass, from, to));
    if (!row.step())
        return {};
    return store::Money::fromVariant(row.value(0)).value_or(store::Money());
}

store::Statement sevenDays(EntryClass entryClass)
{
    // The plain form groups every entry of the class. The tuned form reads the seven
    // latest days of the kept day sums (days of the entry view, by class): NULL where only
    // empty amounts were booked, a whole number where every amount was one, else the
    // nearest double, as the engine sums them. Plain SQL that either engine runs, and
    // with no range in it the server plans it once.
    const store::Statement plain {
        u"select top 7 sum(s_jine) as aaa ,s_date from s_z_all where f_class =:fenlei "
        u"group by s_date order by s_date desc"_s,
        {{u"fenlei"_s, store::letter(entryClass)}}};
    return plain.withNative(u"SELECT %1 AS aaa, k.d AS s_date FROM k_day_class AS k WHERE "
                            u"k.cls = :fenlei AND k.items <> 0 ORDER BY k.d DESC LIMIT 7"_s.arg(
                                store::kept::amountOf(u"k"_s)));
}

} // namespace ledger::statements
