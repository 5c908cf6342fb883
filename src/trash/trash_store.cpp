/*
 * Reads the trash tables into Batch values with a description and an amount, and restores, purges
 * or expires batches. batches() runs one aggregate query per kind of row over all batches at once
 * and folds the results into a Contents per batch id; describe() and amountOf() then turn each
 * Contents into text and a sum. restore() runs refuseWhereBlocked inside its transaction before
 * writing anything, copies the rows back, then removes the batch with removeBatchRows, which purge
 * and expire also use.
 */
#include "trash_store.h"

#include "trash_statements.h"

#include "store/class_letter.h"
#include "store/clock.h"
#include "store/connection.h"
#include "store/transaction.h"
#include "store/trash_context.h"

#include <QHash>
#include <QSet>
#include <QStringList>

namespace trash {

using namespace Qt::StringLiterals;

namespace {

// What one batch holds, gathered for its description.
struct Contents
{
    QStringList members;
    struct Category
    {
        qint64 id;
        qint64 parent;
        QString name;
    };
    QVector<Category> categories;
    // Keyed by the class letter that store::letter gives; entrySums uses the same keys.
    QHash<QString, int> entries; // per class letter
    QHash<QString, store::Money> entrySums;
    int transfers = 0;
    store::Money transferSum;
    QHash<QString, int> loans; // per class letter
    int notes = 0;
    int budgets = 0;
};

// Runs the statement and passes each result row to row, in order; no rows means no calls.
template<typename Row>
void eachRow(store::Connection &db, const store::Statement &statement, Row row)
{
    store::PreparedStatement rows(db, statement);
    while (rows.step())
        row(rows);
}

store::Money moneyOf(const QVariant &value)
{
    // An invalid value gives a default Money instead of being converted.
    return value.isValid() ? store::Money::fromSum(value) : store::Money();
}

int entryCount(const Contents &c)
{
    int n = 0;
    for (int count : c.entries)
        n += count;
    return n;
}

QString withEntries(const QString &head, const Contents &c)
{
    const int n = entryCount(c);
    return n > 0 ? u"%1 及其 %2 条账目"_s.arg(head).arg(n) : head;
}

QString describe(const Contents &c)
{
    // Members come first, then categories, then a count per kind. A batch that removed a member is
    // described by that member even when it also holds categories and entries.
    if (!c.members.isEmpty())
        return withEntries(u"成员 "_s + c.members.join(u"、"_s), c);
    if (!c.categories.isEmpty()) {
        QSet<qint64> ids;
        for (const auto &category : c.categories)
            ids.insert(category.id);
        QStringList roots;
        for (const auto &category : c.categories) {
            // A root is a category whose parent is not in the same batch. Example: 餐饮 (id 3,
            // parent 0) and 早餐 (id 5, parent 3) give the single root 餐饮, and with 12 entries the
            // text is 分类 餐饮 及其 12 条账目. Two roots give 分类 A 等 2 个.
            if (!ids.contains(category.parent))
                roots << category.name;
        }
        QString head = u"分类 "_s + roots.value(0);
        if (roots.size() > 1)
            head += u" 等 %1 个"_s.arg(roots.size());
        return withEntries(head, c);
    }
    QStringList parts;
    const auto part = [&parts](const QString &name, int count) {
        if (count > 0)
            parts << u"%1 %2 条"_s.arg(name).arg(count);
    };
    part(u"收入"_s, c.entries.value(store::letter(store::EntryClass::Income)));
    // Every entry that is not income is counted as expense here.
    part(u"支出"_s, entryCount(c) - c.entries.value(store::letter(store::EntryClass::Income)));
    part(u"转账"_s, c.transfers);
    part(u"借入"_s, c.loans.value(store::letter(store::LoanClass::Borrowed)));
    part(u"借出"_s, c.loans.value(store::letter(store::LoanClass::Lent)));
    part(u"日记"_s, c.notes);
    part(u"预算"_s, c.budgets);
    // A batch holding none of these kinds gets an empty description.
    return parts.join(u"、"_s);
}

std::optional<store::Money> amountOf(const Contents &c)
{
    int loans = 0;
    for (int count : c.loans)
        loans += count;
    // There is an amount only when the batch is all entries of one class (one key in entries) or
    // all transfers; mixed batches show none. Example: three expense entries give their sum, while
    // one income and one expense give none.
    if (c.entries.size() == 1 && c.transfers == 0 && loans == 0)
        return c.entrySums.cbegin().value();
    if (c.entries.isEmpty() && c.transfers > 0 && loans == 0)
        return c.transferSum;
    return std::nullopt;
}

QVariant firstValue(store::Connection &db, const store::Statement &statement)
{
    store::PreparedStatement rows(db, statement);
    return rows.step() ? rows.value(0) : QVariant();
}

QString kindOf(const QString &table)
{
    static const QHash<QString, QString> kinds {
        {u"s_user"_s, u"成员"_s},   {u"s_fenlei"_s, u"分类"_s},       {u"s_yushuan"_s, u"预算"_s},
        {u"s_shouru"_s, u"账目"_s}, {u"s_zhanghistory"_s, u"转账"_s}, {u"s_jie"_s, u"借贷"_s},
        {u"notebook"_s, u"日记"_s}};
    // Unknown tables are shown by their own name.
    return kinds.value(table, table);
}

// A category or member that is gone, by the name it had when the trash holds it.
QString goneName(store::Connection &db, const QString &target, const QVariant &id)
{
    // Any target other than s_fenlei is treated as the member table.
    const bool category = target == u"s_fenlei"_s;
    const QVariant name = firstValue(
        db, category ? statements::trashedCategoryName(id) : statements::trashedMemberName(id));
    const QString kind = category ? u"分类"_s : u"成员"_s;
    // When the trash holds no name for the id, the message says it no longer exists. Otherwise the
    // message asks for that item to be restored first.
    if (!name.isValid())
        return u"%1（编号 %2）已经不存在"_s.arg(kind, id.toString());
    return u"%1“%2”已经删除，它还在回收站里，请先恢复它"_s.arg(kind, name.toString());
}

struct Reference
{
    const char16_t *table;
    const char16_t *column;
    const char16_t *target;
    const char16_t *what; // whose reference, for the message
};

// Each entry names rows of table whose column holds an id of target; what is how the message names
// the referring row.
constexpr Reference References[] = {
    {u"s_fenlei", u"f_id", u"s_fenlei", u"分类的上级"},
    {u"s_yushuan", u"f_id", u"s_fenlei", u"预算"},
    {u"s_shouru", u"f_fenleiid", u"s_fenlei", u"账目"},
    {u"s_shouru", u"s_userid", u"s_user", u"账目"},
    {u"s_shouru", u"s_zhanghuid", u"z_zhanghu", u"账目"},
    {u"s_zhanghistory", u"zh1", u"z_zhanghu", u"转账"},
    {u"s_zhanghistory", u"zh2", u"z_zhanghu", u"转账"},
    {u"s_jie", u"z_id", u"z_zhanghu", u"借贷"},
};

// Throws RestoreRefused at the first obstacle found, checked in this order: the batch is gone, an
// id is taken, a category or member name is taken, a reference is missing. It only reads, so a
// refusal comes before anything is written.
void refuseWhereBlocked(store::Connection &db, qint64 batch)
{
    const QString head = u"无法恢复："_s;
    if (firstValue(db, statements::batchExists(batch)).toInt() == 0)
        throw RestoreRefused(head + u"这一项已经不在回收站里了。"_s);
    for (const QString &table : store::trashedTables()) {
        const QVariant id = firstValue(db, statements::takenId(table, batch));
        if (id.isValid())
            throw RestoreRefused(
                head + u"%1 编号 %2 已经被另一条记录占用。"_s.arg(kindOf(table), id.toString()));
    }
    const QVariant category = firstValue(db, statements::takenCategoryName(batch));
    if (category.isValid())
        throw RestoreRefused(
            head + u"已经有一个名为“%1”的分类，请先把它改名。"_s.arg(category.toString()));
    const QVariant member = firstValue(db, statements::takenMemberName(batch));
    if (member.isValid())
        throw RestoreRefused(
            head + u"已经有一个名为“%1”的成员，请先把它改名。"_s.arg(member.toString()));
    for (const Reference &r : References) {
        const QString target = QString::fromUtf16(r.target);
        const bool trashed = store::trashedTables().contains(target);
        const QVariant id = firstValue(db,
                                       statements::missingTarget(QString::fromUtf16(r.table),
                                                                 QString::fromUtf16(r.column),
                                                                 target, trashed, batch));
        if (!id.isValid())
            continue;
        const QString what = QString::fromUtf16(r.what);
        if (trashed)
            throw RestoreRefused(head + u"%1所用的%2。"_s.arg(what, goneName(db, target, id)));
        throw RestoreRefused(head
                             + u"%1所用的账户（编号 %2）已经删除。"_s.arg(what, id.toString()));
    }
}

void removeBatchRows(store::Connection &db, qint64 batch)
{
    // The batch's rows are removed from every trash table before the batch row itself.
    for (const QString &table : store::trashedTables())
        db.exec(statements::removeRows(table, batch));
    db.exec(statements::removeBatch(batch));
}

} // namespace

QVector<Batch> batches(store::Connection &db)
{
    QVector<Batch> list;
    // A database without trash tables has nothing to list.
    if (!store::hasTrashTables(db))
        return list;
    QHash<qint64, Contents> contents;
    eachRow(db, statements::batches(), [&](store::PreparedStatement &row) {
        Batch batch;
        batch.id = row.value(0).toLongLong();
        batch.when = row.value(1).toDateTime();
        batch.member = row.value(2).toString();
        list << batch;
    });
    const auto of = [&contents](store::PreparedStatement &row) -> Contents & {
        // contents[] creates an empty Contents the first time a batch id is seen.
        return contents[row.value(0).toLongLong()];
    };
    eachRow(db, statements::memberNames(),
            [&](store::PreparedStatement &row) { of(row).members << row.value(1).toString(); });
    eachRow(db, statements::categoryRows(), [&](store::PreparedStatement &row) {
        of(row).categories.push_back(
            {row.value(1).toLongLong(), row.value(2).toLongLong(), row.value(3).toString()});
    });
    eachRow(db, statements::entrySums(), [&](store::PreparedStatement &row) {
        // The letter is turned into an entry class and back, so letters that map to the same class
        // add up under one key.
        const QString letter = store::letter(store::entryClassFromLetter(row.value(1).toString()));
        Contents &c = of(row);
        c.entries[letter] += row.value(2).toInt();
        c.entrySums[letter] += moneyOf(row.value(3));
    });
    eachRow(db, statements::transferSums(), [&](store::PreparedStatement &row) {
        of(row).transfers = row.value(1).toInt();
        of(row).transferSum = moneyOf(row.value(2));
    });
    eachRow(db, statements::loanCounts(), [&](store::PreparedStatement &row) {
        // Any j_class other than the borrowed letter is counted as lent.
        const QString letter = row.value(1).toString() == store::letter(store::LoanClass::Borrowed)
            ? store::letter(store::LoanClass::Borrowed)
            : store::letter(store::LoanClass::Lent);
        of(row).loans[letter] += row.value(2).toInt();
    });
    eachRow(db, statements::rowCounts(u"notebook"_s),
            [&](store::PreparedStatement &row) { of(row).notes = row.value(1).toInt(); });
    eachRow(db, statements::rowCounts(u"s_yushuan"_s),
            [&](store::PreparedStatement &row) { of(row).budgets = row.value(1).toInt(); });
    for (Batch &batch : list) {
        // A batch for which no query found rows gets a default Contents.
        const Contents c = contents.value(batch.id);
        batch.what = describe(c);
        batch.amount = amountOf(c);
    }
    return list;
}

void restore(store::Connection &db, qint64 batch)
{
    store::Transaction transaction(db);
    // The checks run inside the transaction, so they and the writes that follow see the same
    // state.
    refuseWhereBlocked(db, batch);
    // Members and categories first: the entries' sums kept by the file's own
    // triggers may look them up.
    for (const QString &table : store::trashedTables())
        db.exec(statements::restoreRows(table, store::trashedColumns(db, table), batch));
    // The batch is removed in the same transaction, so a committed restore never leaves its rows
    // in the trash as well.
    removeBatchRows(db, batch);
    transaction.commit();
}

void purge(store::Connection &db, qint64 batch)
{
    store::Transaction transaction(db);
    removeBatchRows(db, batch);
    transaction.commit();
}

void purgeAll(store::Connection &db)
{
    store::emptyTrash(db);
}

int expire(store::Connection &db, const QDateTime &now, int keepDays)
{
    if (!store::hasTrashTables(db))
        return 0;
    QVector<qint64> old;
    // The cutoff is now minus keepDays. With keepDays 30, a batch stamped 31 days before now goes,
    // while one stamped exactly 30 days before stays because the comparison is strict.
    eachRow(db, statements::batchesBefore(now.addDays(-keepDays)),
            [&](store::PreparedStatement &row) { old << row.value(0).toLongLong(); });
    // When nothing is old enough, no transaction is opened.
    if (old.isEmpty())
        return 0;
    store::Transaction transaction(db);
    // All old batches go in one transaction. The count returned is how many batches were removed,
    // not how many rows.
    for (qint64 batch : std::as_const(old))
        removeBatchRows(db, batch);
    transaction.commit();
    return int(old.size());
}

void startSession(store::Connection &db, qint64 memberId, const store::Clock &clock, int keepDays)
{
    // The member's name is looked up first so that deletes from now on go to the trash under it;
    // expiry then runs against clock.now().
    const QString member = firstValue(db, statements::memberName(memberId)).toString();
    store::startTrashing(db, member, clock);
    expire(db, clock.now(), keepDays);
}

} // namespace trash
