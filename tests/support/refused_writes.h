#pragma once

#include "store/connection.h"

#include <QString>
#include <QVariant>

namespace testsupport {

// A write the book refuses with a message, as a full disk or a server's rule would:
// inserts into or updates of a table, all of them or only those that set a column or
// give a column a value. On the file it is a trigger that aborts the statement; on a
// server book a trigger function that raises, and its trigger.
struct Refusal
{
    enum class Write { Insert, Update };
    QString name {}; // of the trigger (and of the server's trigger function)
    Write write = Write::Insert;
    QString table {};
    QString message = QStringLiteral("refused");
    QString updatedColumn {}; // only updates that set this column
    QString column {};        // only rows whose new value of this column ...
    QVariant equals {};       // ... is this whole number, real or text
};

// Makes the refusal on the connection's book; it stays until lift(). Names are the
// test's own and are quoted; the value and the message are written as quoted literals
// (triggers take no bound values).
class RefusedWrites
{
public:
    RefusedWrites(store::Connection &db, Refusal refusal);
    void lift();

private:
    store::Connection &m_db;
    Refusal m_refusal;
};

} // namespace testsupport
