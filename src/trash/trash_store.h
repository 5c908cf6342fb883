#pragma once

#include "store/money.h"

#include <QDateTime>
#include <QString>
#include <QVector>
#include <optional>
#include <stdexcept>

namespace store {
class Clock;
class Connection;
} // namespace store

// The trash as the program shows it: batches of deleted rows that can be put back or
// removed for good. Rows get there by the connection's trash triggers
// (store/trash_context.h).
namespace trash {

struct Batch
{
    qint64 id = 0;
    QDateTime when;
    QString member;
    QString what; // "支出 3 条", "分类 餐饮 及其 12 条账目"
    // The sum of its entries when all are of one class, or of its transfers.
    std::optional<store::Money> amount;
};

// A restore that cannot be done as asked; the message says why, naming what is in
// the way.
class RestoreRefused : public std::runtime_error
{
public:
    explicit RestoreRefused(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

// Every batch, the newest first. Empty on a file without the trash.
QVector<Batch> batches(store::Connection &db);

// Puts the batch's rows back with their ids and every value, in one transaction, and
// takes the batch out of the trash. Refuses (RestoreRefused, nothing changed) when
// a row of the same id exists again, a category or member of the same name exists,
// or a row refers to a category, member or account that is gone.
void restore(store::Connection &db, qint64 batch);
// Removes one batch for good.
void purge(store::Connection &db, qint64 batch);
// Removes every batch for good.
void purgeAll(store::Connection &db);
// Removes the batches deleted more than `keepDays` days before `now`; how many.
int expire(store::Connection &db, const QDateTime &now, int keepDays);

// After a login: the connection's deletes go to the trash in the member's name from
// now on, and the batches older than `keepDays` days go.
void startSession(store::Connection &db, qint64 memberId, const store::Clock &clock, int keepDays);

} // namespace trash
