/*
 * Turns parsed bill records into import rows. BookContext reads the book's categories, accounts,
 * members, already imported order numbers and learned rules once, and planRows consults it for
 * each record. Rules are kept in one hash keyed by ruleKey, mapping a kind, a class letter and a
 * key text to an id; that id is used only when the books hold it as a category of that class or as
 * an account. lacksAppAccount and defaultAccountNote look over the same bill and rows to tell
 * whether the account named after the app is missing and which rows fell back to a default
 * account.
 */
#include "import_plan.h"

#include "import_statements.h"
#include "store/connection.h"
#include "store/query.h"

#include <QTextBoundaryFinder>

#include <algorithm>

namespace billimport {

using namespace Qt::StringLiterals;

namespace {

// Each statement yields rows whose first field is the id and second the name; with withTop the
// third field is put in front of the name, joined by " - ".
QVector<Choice> readChoices(store::Connection &db, const store::Statement &statement, bool withTop)
{
    store::Query query(db);
    query.open(statement);
    QVector<Choice> choices;
    // Reserved to the record count, since exactly one choice is made per record.
    choices.reserve(query.recordCount());
    for (int row = 0; row < query.recordCount(); ++row) {
        query.setCurrentRow(row);
        QString text = query.field(1).asString();
        if (withTop)
            text = query.field(2).asString() + u" - "_s + text;
        choices.push_back({query.field(0).asInteger(), text});
    }
    return choices;
}

bool contains(const QVector<Choice> &choices, qint64 id)
{
    return std::any_of(choices.cbegin(), choices.cend(),
                       [id](const Choice &choice) { return choice.id == id; });
}

} // namespace

QString ruleKey(const QString &kind, const QString &classLetter, const QString &key)
{
    // The three parts are joined with the U+001F control character; ruleKey("method", QString(),
    // m) gives "method", the separator, nothing, the separator and then m.
    return kind + u'\x1f' + classLetter + u'\x1f' + key;
}

std::optional<store::EntryClass> entryClassOf(const BillRecord &record)
{
    switch (record.kind) {
    case TradeKind::Income:
        return store::EntryClass::Income;
    case TradeKind::Expenditure:
        return store::EntryClass::Expenditure;
    case TradeKind::Neutral:
        break;
    }
    return std::nullopt;
}

BookContext::BookContext(store::Connection &db)
{
    // Categories are read with withTop, so each name carries its third field in front, for example
    // "A - B".
    m_incomeCategories = readChoices(db, statements::categoriesOf(store::EntryClass::Income), true);
    m_expenditureCategories
        = readChoices(db, statements::categoriesOf(store::EntryClass::Expenditure), true);
    m_accounts = readChoices(db, statements::accounts(), false);
    m_members = readChoices(db, statements::members(), false);

    store::Query query(db);
    query.open(statements::importedOrders());
    for (int row = 0; row < query.recordCount(); ++row) {
        query.setCurrentRow(row);
        m_importedOrders.insert(query.field(0).asString());
    }
    // The same query object is reopened for the rules; each rule's first three fields make the key
    // and the fourth is the id it leads to.
    query.open(statements::rules());
    for (int row = 0; row < query.recordCount(); ++row) {
        query.setCurrentRow(row);
        m_rules.insert(ruleKey(query.field(0).asString(), query.field(1).asString(),
                               query.field(2).asString()),
                       query.field(3).asInteger());
    }
}

const QVector<Choice> &BookContext::categories(store::EntryClass entryClass) const
{
    return entryClass == store::EntryClass::Income ? m_incomeCategories : m_expenditureCategories;
}

bool BookContext::isCategoryOf(qint64 categoryId, store::EntryClass entryClass) const
{
    return contains(categories(entryClass), categoryId);
}

bool BookContext::isAccount(qint64 accountId) const
{
    return contains(m_accounts, accountId);
}

bool BookContext::isMember(qint64 memberId) const
{
    return contains(m_members, memberId);
}

bool BookContext::alreadyImported(const QString &orderNumber) const
{
    return m_importedOrders.contains(orderNumber);
}

std::optional<qint64> BookContext::accountNamed(const QString &name) const
{
    for (const Choice &account : m_accounts) {
        // Account names are compared after trimming, so an account named " X " matches the name
        // "X".
        if (account.text.trimmed() == name)
            return account.id;
    }
    return std::nullopt;
}

std::optional<qint64> BookContext::categoryFor(const BillRecord &record,
                                               store::EntryClass entryClass) const
{
    const QString classLetter = store::letter(entryClass);
    // The counterparty says most; the app's own category is the fallback.
    for (const auto &[kind, key] : {std::pair {u"party"_s, record.counterparty},
                                    std::pair {u"appcat"_s, record.appCategory}}) {
        if (key.isEmpty())
            continue;
        const auto found = m_rules.constFind(ruleKey(kind, classLetter, key));
        // A rule whose category is not among the books' categories of this class is passed over,
        // and the next key is tried.
        if (found != m_rules.cend() && isCategoryOf(*found, entryClass))
            return *found;
    }
    return std::nullopt;
}

std::optional<qint64> BookContext::accountFor(const BillRecord &record) const
{
    if (record.method.isEmpty())
        return std::nullopt;
    // Payment method rules carry no class letter, so one rule serves income and expenditure alike.
    const auto found = m_rules.constFind(ruleKey(u"method"_s, QString(), record.method));
    if (found != m_rules.cend() && isAccount(*found))
        return *found;
    return std::nullopt;
}

QString ImportRow::note() const
{
    QString text = record.counterparty;
    if (!record.goods.isEmpty()) {
        if (!text.isEmpty())
            text += u' ';
        text += record.goods;
    }
    // Short enough: kept whole, for example counterparty "A" and goods "B" give "A B".
    if (text.size() <= NoteLength)
        return text;
    // Cut at the last character boundary within the length, so that no surrogate
    // pair is halved and no base character loses its combining marks.
    QTextBoundaryFinder boundaries(QTextBoundaryFinder::Grapheme, text);
    boundaries.setPosition(NoteLength);
    if (!boundaries.isAtBoundary())
        boundaries.toPreviousBoundary();
    // If no earlier boundary is found, the position may be negative; the max turns that into an
    // empty note rather than a negative length.
    return text.left(std::max<qsizetype>(boundaries.position(), 0));
}

QVector<ImportRow> planRows(const Bill &bill, const BookContext &books, const RowDefaults &defaults)
{
    QVector<ImportRow> rows;
    rows.reserve(bill.records.size());
    QSet<QString> seen;
    const std::optional<qint64> appAccount = books.accountNamed(sourceName(bill.source));
    for (const BillRecord &record : bill.records) {
        ImportRow row;
        row.record = record;
        row.memberId = defaults.member;
        row.reason = whyNotBooked(bill.source, record);
        // The first reason found wins: the bill's own reason, then an order already in the book,
        // then an order number seen earlier in this bill.
        if (row.reason.isEmpty() && books.alreadyImported(record.orderNumber))
            row.reason = u"已导入过"_s;
        if (row.reason.isEmpty() && seen.contains(record.orderNumber))
            row.reason = u"交易单号重复"_s;
        // Inserted whatever the outcome, so the first record with an order number passes this
        // check and every later one with the same number is marked a duplicate.
        seen.insert(record.orderNumber);
        row.ticked = row.reason.isEmpty();
        if (const auto entryClass = row.entryClass()) {
            row.categoryId = books.categoryFor(record, *entryClass);
            // Without a rule, the row takes the default category of its class; neutral rows get no
            // category.
            if (!row.categoryId)
                row.categoryId = *entryClass == store::EntryClass::Income
                    ? defaults.incomeCategory
                    : defaults.expenditureCategory;
        }
        row.accountId = books.accountFor(record);
        if (!row.accountId) {
            // The fallback is the account named after the app when the book has one, else the
            // default account; recording it in defaultAccount lets fillSameMethod and
            // defaultAccountNote tell it apart from a learned account.
            row.accountId = appAccount ? appAccount : defaults.account;
            row.defaultAccount = row.accountId;
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

RowDefaults firstChoices(const BookContext &books)
{
    RowDefaults defaults;
    const auto &income = books.categories(store::EntryClass::Income);
    if (!income.isEmpty())
        defaults.incomeCategory = income.first().id;
    const auto &expenditure = books.categories(store::EntryClass::Expenditure);
    if (!expenditure.isEmpty())
        defaults.expenditureCategory = expenditure.first().id;
    if (!books.accounts().isEmpty())
        defaults.account = books.accounts().first().id;
    defaults.member = 1;
    return defaults;
}

bool lacksAppAccount(const Bill &bill, const BookContext &books)
{
    if (books.accountNamed(sourceName(bill.source)))
        return false;
    // True as soon as one record would be booked and has no learned account; duplicates within the
    // bill are not checked here.
    return std::any_of(bill.records.cbegin(), bill.records.cend(), [&](const BillRecord &record) {
        return whyNotBooked(bill.source, record).isEmpty()
            && !books.alreadyImported(record.orderNumber) && !books.accountFor(record);
    });
}

QString defaultAccountNote(BillSource source, const QVector<ImportRow> &rows,
                           const BookContext &books)
{
    const QString app = sourceName(source);
    // With an account named after the app the fallback is that account, so there is nothing to
    // point out.
    if (books.accountNamed(app))
        return {};
    qsizetype count = 0;
    std::optional<qint64> account;
    for (const ImportRow &row : rows) {
        // Counts only ticked rows still on their default account; a row changed by hand or by a
        // learned rule does not count.
        if (row.ticked && row.accountId && row.accountId == row.defaultAccount) {
            ++count;
            account = row.accountId;
        }
    }
    // With a count above zero, account has been set, so reading *account below is defined.
    if (count == 0)
        return {};
    QString name;
    // The last account with a matching id gives the name shown, for example three such rows give a
    // note with 3 and that account's name.
    for (const Choice &choice : books.accounts()) {
        if (choice.id == *account)
            name = choice.text;
    }
    return u"账本里没有“%1”账户，支付方式没有学过账户的 %2 笔交易记入“%3”"_s.arg(app)
        .arg(count)
        .arg(name);
}

} // namespace billimport
