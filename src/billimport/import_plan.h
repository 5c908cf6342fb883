#pragma once

#include "bill_record.h"
#include "store/class_letter.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QVector>
#include <optional>

namespace store {
class Connection;
}

namespace billimport {

// A choice list of the import: id and the text shown for it.
struct Choice
{
    qint64 id = 0;
    QString text;
};

// What the books hold that an import needs: the categories of each class, the
// accounts and members, the learned rules and the order numbers already booked.
class BookContext
{
public:
    // Reads everything once; only reads.
    explicit BookContext(store::Connection &db);

    const QVector<Choice> &categories(store::EntryClass entryClass) const;
    const QVector<Choice> &accounts() const { return m_accounts; }
    const QVector<Choice> &members() const { return m_members; }
    bool isCategoryOf(qint64 categoryId, store::EntryClass entryClass) const;
    bool isAccount(qint64 accountId) const;
    bool isMember(qint64 memberId) const;
    bool alreadyImported(const QString &orderNumber) const;
    // The account of that name (blanks around it ignored), if the book has one.
    std::optional<qint64> accountNamed(const QString &name) const;

    // Learned rules: counterparty or app category -> category (per class), method -> account.
    std::optional<qint64> categoryFor(const BillRecord &record, store::EntryClass entryClass) const;
    std::optional<qint64> accountFor(const BillRecord &record) const;

private:
    QVector<Choice> m_incomeCategories;
    QVector<Choice> m_expenditureCategories;
    QVector<Choice> m_accounts;
    QVector<Choice> m_members;
    QSet<QString> m_importedOrders;
    QHash<QString, qint64> m_rules; // ruleKey() -> category or account id
};

// The class of the entries a trade becomes; none for a trade that is neither
// income nor expenditure.
std::optional<store::EntryClass> entryClassOf(const BillRecord &record);

// The key under which a learned rule is kept: its kind ("party", "appcat", "method"),
// the stored letter of the class it applies to (empty for accounts) and the bill's text.
QString ruleKey(const QString &kind, const QString &classLetter, const QString &key);

// One trade as the import shows it: ticked or not (and why not), and what it is booked to.
struct ImportRow
{
    BillRecord record;
    bool ticked = false;
    QString reason; // why the row starts unticked; empty when it is ticked
    std::optional<qint64> categoryId;
    std::optional<qint64> accountId;
    // The account the row was given for want of a rule (the app's account, else the
    // caller's default). A row still on it teaches no rule: only a rule or a choice does.
    std::optional<qint64> defaultAccount;
    qint64 memberId = 1;

    std::optional<store::EntryClass> entryClass() const { return entryClassOf(record); }
    // The entry's note: counterparty and goods, cut to the note's length at whole characters.
    QString note() const;
};

// Rows for a bill: trades that moved no money and trades already imported start
// unticked with their reason; categories and accounts come from the learned rules.
// Where no rule decides, the account is the one named after the app (支付宝, 微信)
// when the book has it, else `defaults.account`; the categories come from `defaults`
// when given.
struct RowDefaults
{
    std::optional<qint64> incomeCategory;
    std::optional<qint64> expenditureCategory;
    std::optional<qint64> account;
    qint64 member = 1;
};
QVector<ImportRow> planRows(const Bill &bill, const BookContext &books,
                            const RowDefaults &defaults);

// Defaults for what no rule decides, as the command-line import takes them: the
// first category of each class, the first account, member 1.
RowDefaults firstChoices(const BookContext &books);

// Whether the bill has trades to book whose payment method has no learned account
// while the book lacks the account named after the app: the import asks before
// creating it.
bool lacksAppAccount(const Bill &bill, const BookContext &books);

// What to tell the user when ticked rows went to the caller's default account because
// the book has no account named after the app; empty when none did.
QString defaultAccountNote(BillSource source, const QVector<ImportRow> &rows,
                           const BookContext &books);

inline constexpr int NoteLength = 250;

} // namespace billimport
