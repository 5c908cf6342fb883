#pragma once

#include "store/statement.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

// What the trash sends. Table and column names come from the program's own list of
// trashed tables, never from input; values always go in as parameters.
namespace trash::statements {

// The batches, newest first: id, t_when, t_member.
store::Statement batches();
// What each batch holds, for its description: all batches at once.
store::Statement memberNames();                   // t_batch, sys_name
store::Statement categoryRows();                  // t_batch, id, f_id, f_name
store::Statement entrySums();                     // t_batch, f_class, count, sum of s_jine
store::Statement transferSums();                  // t_batch, count, sum of zXmoney
store::Statement loanCounts();                    // t_batch, j_class, count
store::Statement rowCounts(const QString &table); // t_batch, count

store::Statement batchExists(qint64 batch);
// The first id of the batch's rows of `table` that the table holds again.
store::Statement takenId(const QString &table, qint64 batch);
// A category (member) name of the batch that another category (member) has now.
store::Statement takenCategoryName(qint64 batch);
store::Statement takenMemberName(qint64 batch);
// The first value of `column` in the batch's rows of `table` that names a row of
// `target` neither in the file nor in the batch (0 and NULL name none).
store::Statement missingTarget(const QString &table, const QString &column, const QString &target,
                               bool targetTrashed, qint64 batch);
// The name a trashed category or member had, the newest batch first.
store::Statement trashedCategoryName(const QVariant &id);
store::Statement trashedMemberName(const QVariant &id);

// Puts the batch's rows of `table` back, every column as it was.
store::Statement restoreRows(const QString &table, const QStringList &columns, qint64 batch);
store::Statement removeRows(const QString &table, qint64 batch);
store::Statement removeBatch(qint64 batch);
// The name of the member who logged in.
store::Statement memberName(qint64 memberId);
// Batches deleted before `cutoff`.
store::Statement batchesBefore(const QDateTime &cutoff);

} // namespace trash::statements
