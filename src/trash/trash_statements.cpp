/*
 * Builds the SQL text and bound parameters for every trash query as store::Statement values,
 * without running them. The trashed copy of each table is named through store::trashTableOf. Every
 * statement about one batch binds the batch id as :batch through batchParam.
 */
#include "trash_statements.h"

#include "store/trash_context.h"

namespace trash::statements {

using namespace Qt::StringLiterals;

namespace {

store::Params batchParam(qint64 batch)
{
    return {{u"batch"_s, batch}};
}

} // namespace

store::Statement batches()
{
    return {u"select id,t_when,t_member from trash_batch order by id desc"_s, {}};
}

store::Statement memberNames()
{
    return {u"select t_batch,sys_name from trash_s_user order by t_batch,id"_s, {}};
}

store::Statement categoryRows()
{
    return {u"select t_batch,id,f_id,f_name from trash_s_fenlei order by t_batch,id"_s, {}};
}

store::Statement entrySums()
{
    return {u"select t_batch,f_class,count(*),sum(s_jine) from trash_s_shouru group by "
            u"t_batch,f_class"_s,
            {}};
}

store::Statement transferSums()
{
    return {u"select t_batch,count(*),sum(zXmoney) from trash_s_zhanghistory group by t_batch"_s,
            {}};
}

store::Statement loanCounts()
{
    return {u"select t_batch,j_class,count(*) from trash_s_jie group by t_batch,j_class"_s, {}};
}

store::Statement rowCounts(const QString &table)
{
    // A plain count per batch, for tables whose description needs only how many rows they hold.
    return {u"select t_batch,count(*) from %1 group by t_batch"_s.arg(store::trashTableOf(table)),
            {}};
}

store::Statement batchExists(qint64 batch)
{
    return {u"select count(*) from trash_batch where id=:batch"_s, batchParam(batch)};
}

store::Statement takenId(const QString &table, qint64 batch)
{
    // Ids of the batch's rows that the live table holds again, lowest first; restoring the batch
    // would collide on them.
    return {
        u"select id from %1 where id in (select id from %2 where t_batch=:batch) order by id"_s.arg(
            table, store::trashTableOf(table)),
        batchParam(batch)};
}

store::Statement takenCategoryName(qint64 batch)
{
    // Live category names equal to a name that the batch would bring back.
    return {u"select f_name from s_fenlei where f_name in (select f_name from trash_s_fenlei "
            u"where t_batch=:batch)"_s,
            batchParam(batch)};
}

store::Statement takenMemberName(qint64 batch)
{
    return {u"select sys_name from s_user where sys_name in (select sys_name from trash_s_user "
            u"where t_batch=:batch)"_s,
            batchParam(batch)};
}

store::Statement missingTarget(const QString &table, const QString &column, const QString &target,
                               bool targetTrashed, qint64 batch)
{
    // A reference counts as missing when it is neither NULL nor 0 and its id is not in the live
    // target table.
    QString text = u"select %1 from %2 where t_batch=:batch and %1 is not null and %1<>0 and %1 "
                   u"not in (select id from %3)"_s.arg(column, store::trashTableOf(table), target);
    // When the target table is itself trashed, ids that the same batch brings back are excused.
    // For example, an entry in a batch with f_fenleiid 7 is not reported if category 7 is in that
    // batch too.
    if (targetTrashed)
        text += u" and %1 not in (select id from %2 where t_batch=:batch)"_s.arg(
            column, store::trashTableOf(target));
    return {text, batchParam(batch)};
}

store::Statement trashedCategoryName(const QVariant &id)
{
    // Newest batch first, so a caller that takes the first row gets the name the id had most
    // recently.
    return {u"select f_name from trash_s_fenlei where id=:id order by t_batch desc"_s,
            {{u"id"_s, id}}};
}

store::Statement trashedMemberName(const QVariant &id)
{
    return {u"select sys_name from trash_s_user where id=:id order by t_batch desc"_s,
            {{u"id"_s, id}}};
}

store::Statement restoreRows(const QString &table, const QStringList &columns, qint64 batch)
{
    const QString list = columns.join(u',');
    // The same column list is used for the insert and the select, so each value goes to the column
    // of the same name. Only the listed columns are copied.
    return {u"insert into %1 (%2) select %2 from %3 where t_batch=:batch"_s.arg(
                table, list, store::trashTableOf(table)),
            batchParam(batch)};
}

store::Statement removeRows(const QString &table, qint64 batch)
{
    return {u"delete from %1 where t_batch=:batch"_s.arg(store::trashTableOf(table)),
            batchParam(batch)};
}

store::Statement removeBatch(qint64 batch)
{
    return {u"delete from trash_batch where id=:batch"_s, batchParam(batch)};
}

store::Statement memberName(qint64 memberId)
{
    return {u"select sys_name from s_user where id=:id"_s, {{u"id"_s, memberId}}};
}

// The comparison is strict, so a batch stamped exactly at cutoff stays.
store::Statement batchesBefore(const QDateTime &cutoff)
{
    // Bound as stored text: a time of midnight would otherwise be bound as a bare date.
    return {u"select id from trash_batch where t_when<:cutoff"_s,
            {{u"cutoff"_s, cutoff.toString(u"yyyy-MM-dd hh:mm:ss"_s)}}};
}

} // namespace trash::statements
