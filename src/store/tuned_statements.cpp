#include "tuned_statements.h"

#include <QHash>

namespace store {
namespace {

// The statement without any blank and in lower case, so spacing does not matter.
QString compact(const QString &statement)
{
    QString out;
    out.reserve(statement.size());
    for (const QChar c : statement) {
        if (!c.isSpace())
            out += c.toLower();
    }
    while (out.endsWith(u';'))
        out.chop(1);
    return out;
}

} // namespace

std::optional<QString> tunedStatement(const QString &statement)
{
    // The seven-day chart: the engine cannot walk a GROUP BY backwards, so the plain
    // form reads every entry. Finding the seven latest days first from the date
    // index, newest first, and summing only those is the same result.
    static const QHash<QString, QString> tuned = {
        {compact(QStringLiteral("select top 7 sum(s_jine) as aaa ,s_date from s_z_all where "
                                "f_class =:fenlei group by s_date order by s_date desc")),
         QStringLiteral("SELECT sum(s_jine) AS aaa, s_date FROM s_z_all WHERE f_class = :fenlei "
                        "AND s_date >= (SELECT min(d) FROM (SELECT DISTINCT e.s_date AS d "
                        "FROM s_shouru AS e INDEXED BY s_shouru_date CROSS JOIN s_fenlei AS c "
                        "CROSS JOIN s_fenlei AS p CROSS JOIN s_user AS u CROSS JOIN z_zhanghu AS a "
                        "WHERE e.f_fenleiid = c.id AND c.f_id = p.id AND e.s_userid = u.id "
                        "AND e.s_zhanghuid = a.id AND p.f_class = :fenlei "
                        "ORDER BY e.s_date DESC LIMIT 7)) "
                        "GROUP BY s_date ORDER BY s_date DESC LIMIT 7")},
    };
    const auto found = tuned.constFind(compact(statement));
    if (found == tuned.cend())
        return std::nullopt;
    return *found;
}

} // namespace store
