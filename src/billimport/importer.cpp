#include "importer.h"

#include "accounts/account_totals.h"
#include "import_statements.h"
#include "store/connection.h"
#include "store/query.h"
#include "store/transaction.h"

#include <cstdint>

namespace billimport {

using namespace Qt::StringLiterals;

QString ImportResult::summary() const
{
    return u"导入 %1 笔：收入 %2 笔 ￥%3，支出 %4 笔 ￥%5；跳过 %6 笔"_s.arg(booked())
        .arg(incomeCount)
        .arg(incomeSum.toFixed(2))
        .arg(expenditureCount)
        .arg(expenditureSum.toFixed(2))
        .arg(skipped);
}

namespace {

// Adds an amount to a sum, refusing a sum beyond what an amount holds.
void addTo(store::Money &sum, store::Money amount)
{
    std::int64_t units = 0;
    if (__builtin_add_overflow(sum.units(), amount.units(), &units))
        throw ImportRefused(u"勾选的交易金额合计太大，无法导入"_s);
    sum = store::Money::fromUnits(units);
}

} // namespace

ImportResult tally(const QVector<ImportRow> &rows)
{
    ImportResult result;
    for (const ImportRow &row : rows) {
        if (!row.ticked) {
            ++result.skipped;
        } else if (row.entryClass() == store::EntryClass::Income) {
            ++result.incomeCount;
            addTo(result.incomeSum, row.record.amount);
        } else {
            ++result.expenditureCount;
            addTo(result.expenditureSum, row.record.amount);
        }
    }
    return result;
}

QVector<MissingChoice> missingChoices(const QVector<ImportRow> &rows, const BookContext &books)
{
    QVector<MissingChoice> missing;
    for (const ImportRow &row : rows) {
        if (!row.ticked)
            continue;
        const auto entryClass = row.entryClass();
        QStringList lacks;
        if (!entryClass)
            lacks << u"收支类型"_s;
        else if (!row.categoryId || !books.isCategoryOf(*row.categoryId, *entryClass))
            lacks << u"类别"_s;
        if (!row.accountId || !books.isAccount(*row.accountId))
            lacks << u"账户"_s;
        if (!books.isMember(row.memberId))
            lacks << u"人员"_s;
        if (!lacks.isEmpty())
            missing.push_back({row.record.line, lacks.join(u'、')});
    }
    return missing;
}

ImportRefused::ImportRefused(QVector<MissingChoice> missing)
    : std::runtime_error("import rows lack a choice"), m_missing(std::move(missing))
{
}

ImportRefused::ImportRefused(const QString &message)
    : std::runtime_error(message.toStdString()), m_message(message)
{
}

QString ImportRefused::message() const
{
    if (!m_message.isEmpty())
        return m_message;
    QStringList lines;
    for (const MissingChoice &choice : m_missing.mid(0, 10))
        lines << u"第 %1 行：缺少%2"_s.arg(choice.line).arg(choice.what);
    if (m_missing.size() > 10)
        lines << u"……共 %1 行"_s.arg(m_missing.size());
    return u"以下勾选的交易还不能导入，请先选好：\n"_s + lines.join(u'\n');
}

namespace {

// Refuses ticked rows that would book an order a second time: one already imported,
// or one the bill lists again. Ticked by hand, they would otherwise fail in the engine.
void refuseRepeats(const QVector<ImportRow> &rows, const BookContext &books)
{
    QStringList lines;
    QSet<QString> seen;
    for (const ImportRow &row : rows) {
        if (!row.ticked)
            continue;
        const QString &order = row.record.orderNumber;
        if (books.alreadyImported(order))
            lines << u"第 %1 行：已导入过"_s.arg(row.record.line);
        else if (seen.contains(order))
            lines << u"第 %1 行：交易单号重复"_s.arg(row.record.line);
        seen.insert(order);
    }
    if (lines.isEmpty())
        return;
    const qsizetype total = lines.size();
    if (total > 10) {
        lines.resize(10);
        lines << u"……共 %1 行"_s.arg(total);
    }
    throw ImportRefused(u"以下勾选的交易已经记过账，不能再次导入，请取消勾选：\n"_s
                        + lines.join(u'\n'));
}

// Refuses ticked rows that lack a choice the book holds, or that would book an order
// a second time.
void refuseUnready(const QVector<ImportRow> &rows, const BookContext &books)
{
    const QVector<MissingChoice> missing = missingChoices(rows, books);
    if (!missing.isEmpty())
        throw ImportRefused(missing);
    refuseRepeats(rows, books);
}

} // namespace

ImportResult bookRows(store::Connection &db, BillSource source, const QVector<ImportRow> &rows,
                      const BookContext &books)
{
    refuseUnready(rows, books);
    // Summed before anything is written, so that sums too large refuse the import whole.
    const ImportResult result = tally(rows);

    // The rules the choices teach; the last choice for a key wins.
    struct Rule
    {
        QString kind, ruleClass, key;
        qint64 value = 0;
    };
    QHash<QString, Rule> learned;
    const auto learn
        = [&](const QString &kind, const QString &ruleClass, const QString &key, qint64 value) {
              if (!key.isEmpty())
                  learned.insert(ruleKey(kind, ruleClass, key), {kind, ruleClass, key, value});
          };

    store::Transaction transaction(db);
    // The rows were planned on the book as it was when the bill was opened. On a family
    // server another member may since have imported the same trades or deleted a chosen
    // category or account: the checks are made again on the book as it stands, inside
    // the transaction that keeps other writers out until the commit.
    refuseUnready(rows, BookContext(db));
    for (const ImportRow &row : rows) {
        if (!row.ticked)
            continue;
        // Every ticked row has a class: missingChoices() refused the import otherwise.
        const store::EntryClass entryClass = *row.entryClass();
        // Before the entry, so that its id cannot make a stale marker look alive.
        db.exec(statements::forgetStaleOrder(row.record.orderNumber));
        db.exec(statements::insertEntry(*row.categoryId, QVariant::fromValue(row.record.amount),
                                        row.memberId, row.note(), *row.accountId,
                                        row.record.time.date(), entryClass));
        db.exec(statements::rememberOrder(row.record.orderNumber, sourceName(source),
                                          db.lastInsertId()));
        const QString classLetter = store::letter(entryClass);
        learn(u"party"_s, classLetter, row.record.counterparty, *row.categoryId);
        learn(u"appcat"_s, classLetter, row.record.appCategory, *row.categoryId);
        // An account given for want of a rule is no choice; learning it would keep a
        // stand-in account for the method after the user has made the real one.
        if (row.accountId != row.defaultAccount)
            learn(u"method"_s, QString(), row.record.method, *row.accountId);
    }
    for (const Rule &rule : std::as_const(learned)) {
        db.exec(statements::forgetRule(rule.kind, rule.ruleClass, rule.key));
        db.exec(statements::learnRule(rule.kind, rule.ruleClass, rule.key, rule.value));
    }
    store::Query totals(db);
    accounts::rebuildAccountTotals(totals);
    transaction.commit();
    return result;
}

qint64 addAccount(store::Connection &db, const QString &name)
{
    store::Transaction transaction(db);
    // Another member of a server book may have made it since the user was asked.
    if (const auto made = BookContext(db).accountNamed(name))
        return *made;
    db.exec(statements::addAccount(name));
    const qint64 id = db.lastInsertId();
    transaction.commit();
    return id;
}

} // namespace billimport
