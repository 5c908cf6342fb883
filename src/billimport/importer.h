#pragma once

#include "bill_record.h"
#include "import_plan.h"

#include <QString>
#include <QVector>

namespace store {
class Connection;
}

namespace billimport {

// What an import booked.
struct ImportResult
{
    int incomeCount = 0;
    store::Money incomeSum;
    int expenditureCount = 0;
    store::Money expenditureSum;
    int skipped = 0;

    int booked() const { return incomeCount + expenditureCount; }
    // "导入 N 笔：收入 a 笔 ￥x，支出 b 笔 ￥y；跳过 m 笔"
    QString summary() const;
};

// What booking the rows would give: the ticked rows counted and summed by class,
// the others counted as skipped. Throws ImportRefused when a sum is beyond what an
// amount holds.
ImportResult tally(const QVector<ImportRow> &rows);

// The bill lines of ticked rows that cannot be booked yet, each with what it lacks
// (a category of its class, an account, a member).
struct MissingChoice
{
    int line = 0;
    QString what;
};
QVector<MissingChoice> missingChoices(const QVector<ImportRow> &rows, const BookContext &books);

// Books the ticked rows in one transaction, all or nothing: one entry each,
// the order numbers remembered (a second import of the same bill adds nothing),
// the choices learned for the next bill (an account still on the row's default is
// not one), and the account totals rebuilt.
// Throws ImportRefused when a ticked row still lacks a choice, would book an order a
// second time (already imported, or listed again in the bill) or the sums are too
// large, checked against `books` and again against the book as it stands when the
// writing begins (another member of a server book may have changed it since); the
// engine's error on any failure, with the books as they were.
ImportResult bookRows(store::Connection &db, BillSource source, const QVector<ImportRow> &rows,
                      const BookContext &books);

// Adds an empty account of that name (the app's account, after the user agreed);
// returns its id, or the id of the account of that name the book holds already.
qint64 addAccount(store::Connection &db, const QString &name);

class ImportRefused : public std::runtime_error
{
public:
    explicit ImportRefused(QVector<MissingChoice> missing);
    // A refusal for the import as a whole, with no row to name.
    explicit ImportRefused(const QString &message);
    const QVector<MissingChoice> &missing() const { return m_missing; }
    QString message() const;

private:
    QVector<MissingChoice> m_missing;
    QString m_message;
};

} // namespace billimport
