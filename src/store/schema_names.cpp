/*
 * Tells by a fixed set of names whether a column holds text, whatever the name's letter case.
 */
#include "schema_names.h"

#include <QSet>

namespace store {

bool isTextColumn(const QString &name)
{
    // Built once, on the first call; every entry is lower case, which the lookup below relies on.
    static const QSet<QString> columns
        = {// tables
           QStringLiteral("f_class"), QStringLiteral("f_name"), QStringLiteral("f_pinyin"),
           QStringLiteral("f_other"), QStringLiteral("s_other"), QStringLiteral("sys_name"),
           QStringLiteral("sys_pwd"), QStringLiteral("z_name"), QStringLiteral("z_other"),
           QStringLiteral("j_class"), QStringLiteral("j_jiege"), QStringLiteral("j_jiekuanren"),
           QStringLiteral("j_other"), QStringLiteral("other"), QStringLiteral("y_x"),
           QStringLiteral("n_info"), QStringLiteral("skinx"), QStringLiteral("daytxt"),
           QStringLiteral("isuser"), QStringLiteral("ispwd"), QStringLiteral("sdate"),
           QStringLiteral("sname"),
           // views and stored queries
           QStringLiteral("ff_name"), QStringLiteral("dfenlei"), QStringLiteral("xfenlei")};
    // Lowers the name first, so "F_NAME" and "f_name" both match; a name not in the set gives
    // false.
    return columns.contains(name.toLower());
}

} // namespace store
