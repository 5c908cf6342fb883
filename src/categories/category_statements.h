#pragma once

#include "store/class_letter.h"
#include "store/statement.h"

#include <QString>
#include <QVariant>

// The statements of the two category pages. Values always go in as parameters.
namespace categories::statements {

// The top categories of a class, in the order they were made (as the file keeps its
// rows; a server returns rows in any order unless told).
inline store::Statement topList(store::EntryClass entryClass)
{
    return {QStringLiteral("select id,f_class,f_name as 项目大类 from s_fenlei where f_id=0 and "
                           "f_class=:fenlei order by id"),
            {{QStringLiteral("fenlei"), store::letter(entryClass)}}};
}

// The second-level categories under one top category (its id given as text), in
// the order they were made. A top row not saved yet (no id) has no children: its id
// is bound as null, which a server book's integer column takes where it refuses an
// empty text.
inline store::Statement childList(const QString &topId)
{
    bool saved = false;
    const qlonglong id = topId.toLongLong(&saved);
    return {QStringLiteral("select id,f_id,f_class,f_name as 项目名称,f_pinyin as 快速代码 from "
                           "s_fenlei where  f_id=:fid order by id"),
            {{QStringLiteral("fid"), saved ? QVariant(id) : QVariant()}}};
}

// Top rows saved without ever getting a class; run when a category page opens.
inline store::Statement removeUnclassifiedTops()
{
    return {QStringLiteral("delete from s_fenlei where f_id=0 and f_class is null"), {}};
}

// Every expenditure top category gets its budget row; run after a top list save.
inline store::Statement addMissingBudgetRows()
{
    return {QStringLiteral("insert into s_yushuan (f_id) select id from s_fenlei where f_id=0 and "
                           "f_class='Z' and id not in (select f_id from s_yushuan)"),
            {}};
}

// All expenditure categories of either level; the expenditure page's delete guard.
inline store::Statement expenditureCategoryRows()
{
    return {QStringLiteral("select id from s_fenlei where f_class='Z'"), {}};
}

inline store::Params idParam(const QVariant &id)
{
    return {{QStringLiteral("id"), id}};
}

inline store::Statement deleteCategory(const QVariant &id)
{
    return {QStringLiteral("delete from s_fenlei where id=:id"), idParam(id)};
}

inline store::Statement deleteBudgetRow(const QVariant &topId)
{
    return {QStringLiteral("delete from  s_yushuan where f_id=:id"), idParam(topId)};
}

inline store::Statement deleteChildren(const QVariant &topId)
{
    return {QStringLiteral("delete from  s_fenlei where f_id=:id"), idParam(topId)};
}

// Entries whose category no longer exists, whichever it was.
inline store::Statement deleteOrphanEntries()
{
    return {
        QStringLiteral("delete from  s_shouru where f_fenleiid not in (select id from s_fenlei)"),
        {}};
}

inline store::Statement deleteEntriesOf(const QVariant &categoryId)
{
    return {QStringLiteral("delete from  s_shouru where f_fenleiid=:id"), idParam(categoryId)};
}

} // namespace categories::statements
