#pragma once

#include "store/class_letter.h"
#include "store/statement.h"

#include <QDate>
#include <QString>

// What the bill import sends. Values always go in as parameters.
namespace billimport::statements {

// The import's two tables are part of the schema: s_import holds the order numbers
// already booked, s_importrule the choices learned from the user (counterparty or app
// category -> category, payment method -> account). An order number counts as booked
// only while the entry it booked exists.
store::Statement importedOrders();
// Drops the marker of an order whose entry has been deleted, so it can be booked again.
store::Statement forgetStaleOrder(const QString &orderNumber);
store::Statement rememberOrder(const QString &orderNumber, const QString &source, qint64 entryId);

store::Statement rules();
// A rule's class is the stored letter of its class, empty for an account rule.
store::Statement forgetRule(const QString &kind, const QString &classLetter, const QString &key);
store::Statement learnRule(const QString &kind, const QString &classLetter, const QString &key,
                           qint64 value);

// Second-level categories of a class with their top category's name.
store::Statement categoriesOf(store::EntryClass entryClass);
store::Statement accounts();
// A new account with every total at 0.
store::Statement addAccount(const QString &name);
store::Statement members();

store::Statement insertEntry(qint64 categoryId, const QVariant &amount, qint64 memberId,
                             const QString &note, qint64 accountId, const QDate &date,
                             store::EntryClass entryClass);

} // namespace billimport::statements
