/*
 * Presents planned import rows as a twelve-column table and checks every edit against the
 * BookContext given with the rows. The model owns the rows but only points at the books, which
 * setRows replaces together with the rows in one reset. The names shown for category, account and
 * member are looked up by id in the books on each data call, so an id the books lack shows as
 * empty, or for a ticked row's category or account as a prompt to choose. A category or account
 * chosen in the grid is copied at once to comparable rows, as fillSameCounterparty and
 * fillSameMethod describe.
 */
#include "import_model.h"

#include <QBrush>
#include <QColor>

namespace billimport {

using namespace Qt::StringLiterals;

namespace {

// Neutral trades, and any kind the switch does not name, fall through to the not-counted text.
QString kindText(TradeKind kind)
{
    switch (kind) {
    case TradeKind::Income:
        return u"收入"_s;
    case TradeKind::Expenditure:
        return u"支出"_s;
    case TradeKind::Neutral:
        break;
    }
    return u"不计收支"_s;
}

// An empty result tells callers the id is not among the choices; data turns that into a prompt or
// red text.
QString textOf(const QVector<Choice> &choices, qint64 id)
{
    for (const Choice &choice : choices) {
        if (choice.id == id)
            return choice.text;
    }
    return {};
}

} // namespace

ImportModel::ImportModel(QObject *parent) : QAbstractTableModel(parent) { }

void ImportModel::setRows(const BookContext *books, QVector<ImportRow> rows)
{
    // A full reset because both the rows and the books behind every name change at once.
    beginResetModel();
    m_books = books;
    m_rows = std::move(rows);
    endResetModel();
}

QVector<Choice> ImportModel::choices(int row, int column) const
{
    // No books or a row out of range gives no choices, and the delegate then offers an empty box.
    if (!m_books || row < 0 || row >= m_rows.size())
        return {};
    switch (column) {
    case Category:
        // A neutral row has no class and so no categories to choose from.
        if (const auto entryClass = m_rows[row].entryClass())
            return m_books->categories(*entryClass);
        return {};
    case Account:
        return m_books->accounts();
    case Member:
        return m_books->members();
    default:
        return {};
    }
}

int ImportModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ImportModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString ImportModel::choiceText(int column, std::optional<store::EntryClass> entryClass,
                                std::optional<qint64> id) const
{
    // No books or no id gives empty text, which the callers treat as not chosen.
    if (!m_books || !id)
        return {};
    switch (column) {
    case Category:
        // A category needs the row's class, since income and expenditure categories are separate
        // lists.
        return entryClass ? textOf(m_books->categories(*entryClass), *id) : QString();
    case Account:
        return textOf(m_books->accounts(), *id);
    default:
        return textOf(m_books->members(), *id);
    }
}

QVariant ImportModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const ImportRow &row = m_rows[index.row()];
    const BillRecord &record = row.record;
    // The tick is shown only as a check state; the tick column has no text.
    if (role == Qt::CheckStateRole && index.column() == Tick)
        return row.ticked ? Qt::Checked : Qt::Unchecked;
    if (role == IdRole) {
        switch (index.column()) {
        case Category:
            // An unset id gives an invalid QVariant, which the delegate's findData matches to no
            // item.
            return row.categoryId ? QVariant(*row.categoryId) : QVariant();
        case Account:
            return row.accountId ? QVariant(*row.accountId) : QVariant();
        case Member:
            return row.memberId;
        default:
            return {};
        }
    }
    if (role == Qt::ForegroundRole) {
        // An unticked row is greyed in every column, since it will not be booked.
        if (!row.ticked)
            return QBrush(QColor(0x80, 0x80, 0x80));
        // For a ticked row, a category (only when the row has a class) or an account whose id does
        // not name a choice is drawn red, matching what showMissing counts.
        const bool unchosen = (index.column() == Category && row.entryClass()
                               && choiceText(Category, row.entryClass(), row.categoryId).isEmpty())
            || (index.column() == Account && choiceText(Account, {}, row.accountId).isEmpty());
        return unchosen ? QVariant(QBrush(QColor(0xc0, 0x20, 0x20))) : QVariant();
    }
    if (role == Qt::TextAlignmentRole && index.column() == Amount)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    // These columns can hold text wider than their cells, so the tooltip repeats the full text.
    if (role == Qt::ToolTipRole
        && (index.column() == Goods || index.column() == Reason || index.column() == Counterparty))
        return data(index, Qt::DisplayRole);
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    switch (index.column()) {
    case Date:
        return record.time.toString(u"yyyy-MM-dd"_s);
    case Kind:
        return kindText(record.kind);
    case Amount:
        return record.amount.toFixed(2);
    case Counterparty:
        return record.counterparty;
    case Goods:
        return record.goods;
    case Method:
        return record.method;
    case Status:
        return record.status;
    case Category: {
        if (!row.entryClass())
            return QString();
        const QString text = choiceText(Category, row.entryClass(), row.categoryId);
        // The prompt appears only on ticked rows; an unticked row with no category simply shows
        // empty.
        return text.isEmpty() && row.ticked ? u"（请选择）"_s : text;
    }
    case Account: {
        const QString text = choiceText(Account, {}, row.accountId);
        return text.isEmpty() && row.ticked ? u"（请选择）"_s : text;
    }
    case Member:
        return choiceText(Member, {}, row.memberId);
    case Reason:
        return row.reason;
    default:
        return {};
    }
}

bool ImportModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return false;
    ImportRow &row = m_rows[index.row()];
    // A tick change is checked before the role filter below, since it arrives as CheckStateRole.
    if (index.column() == Tick && role == Qt::CheckStateRole) {
        // A trade with no class (neutral) cannot become an entry.
        if (!row.entryClass())
            return false;
        row.ticked = value.value<Qt::CheckState>() == Qt::Checked;
        // The whole row is redrawn because the tick decides the grey colour, the red marks and the
        // prompts in several columns.
        Q_EMIT dataChanged(this->index(index.row(), 0), this->index(index.row(), ColumnCount - 1));
        return true;
    }
    // The delegate writes through IdRole; EditRole is also taken so the value is read as an id
    // either way.
    if (role != IdRole && role != Qt::EditRole)
        return false;
    const qint64 id = value.toLongLong();
    switch (index.column()) {
    case Category:
        // An id must be a category of the row's own class; an expenditure category is refused on
        // an income row.
        if (!m_books || !row.entryClass() || !m_books->isCategoryOf(id, *row.entryClass()))
            return false;
        row.categoryId = id;
        // The neighbours are filled after this row's own id is set, since they copy it.
        fillSameCounterparty(index.row());
        break;
    case Account:
        if (!m_books || !m_books->isAccount(id))
            return false;
        row.accountId = id;
        fillSameMethod(index.row());
        break;
    case Member:
        if (!m_books || !m_books->isMember(id))
            return false;
        row.memberId = id;
        break;
    default:
        return false;
    }
    // Only the edited cell is announced here; the fill methods announce the cells they change
    // themselves.
    Q_EMIT dataChanged(index, index);
    return true;
}

// A category chosen for a trade is what its counterparty's other trades of the same
// class get too, where they have none yet: the rule the import will learn from it,
// applied at once instead of at the next bill.
void ImportModel::fillSameCounterparty(int chosenRow)
{
    const ImportRow &chosen = m_rows[chosenRow];
    // With no counterparty, no other trade can be matched to this one, so nothing is copied.
    if (chosen.record.counterparty.isEmpty())
        return;
    for (int rowIndex = 0; rowIndex < m_rows.size(); ++rowIndex) {
        ImportRow &other = m_rows[rowIndex];
        // Only rows still without a category, with the same counterparty and the same class take
        // it; ticked or not makes no difference.
        if (rowIndex == chosenRow || other.categoryId
            || other.record.counterparty != chosen.record.counterparty
            || other.entryClass() != chosen.entryClass())
            continue;
        other.categoryId = chosen.categoryId;
        Q_EMIT dataChanged(index(rowIndex, Category), index(rowIndex, Category));
    }
}

// An account chosen for a trade is what the other trades paid the same way get too,
// where they still have only their default account (or none): the rule the import will
// learn, applied at once.
void ImportModel::fillSameMethod(int chosenRow)
{
    const ImportRow &chosen = m_rows[chosenRow];
    // With no payment method there is nothing to match on.
    if (chosen.record.method.isEmpty())
        return;
    for (int rowIndex = 0; rowIndex < m_rows.size(); ++rowIndex) {
        ImportRow &other = m_rows[rowIndex];
        // A row is passed over when it holds an account other than its default: one learned by
        // rule (which has no default) or one chosen by hand. For example, if rows A, B and C share
        // a method and A is set to X, B still on its default becomes X while C with a learned
        // account keeps it.
        if (rowIndex == chosenRow || other.record.method != chosen.record.method
            || (other.accountId && other.accountId != other.defaultAccount))
            continue;
        other.accountId = chosen.accountId;
        Q_EMIT dataChanged(index(rowIndex, Account), index(rowIndex, Account));
    }
}

int ImportModel::setForTicked(int column, qint64 id)
{
    if (!m_books)
        return 0;
    int changed = 0;
    for (ImportRow &row : m_rows) {
        if (!row.ticked)
            continue;
        switch (column) {
        case Category:
            // A ticked row of the other class, or a neutral one, is passed over rather than ending
            // the loop.
            if (!row.entryClass() || !m_books->isCategoryOf(id, *row.entryClass()))
                continue;
            row.categoryId = id;
            break;
        case Account:
            // The id does not depend on the row, so a refused account or member id returns 0 on
            // the first ticked row, before any row has changed.
            if (!m_books->isAccount(id))
                return 0;
            row.accountId = id;
            break;
        case Member:
            if (!m_books->isMember(id))
                return 0;
            row.memberId = id;
            break;
        default:
            return 0;
        }
        ++changed;
    }
    // One signal covers the whole column from the first row to the last, ticked or not.
    if (changed > 0 && !m_rows.isEmpty())
        Q_EMIT dataChanged(index(0, column), index(int(m_rows.size()) - 1, column));
    return changed;
}

Qt::ItemFlags ImportModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags itemFlags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (!index.isValid() || index.row() >= m_rows.size())
        return itemFlags;
    const bool hasClass = m_rows[index.row()].entryClass().has_value();
    // Only rows with a class can be ticked, matching the refusal in setData.
    if (index.column() == Tick && hasClass)
        itemFlags |= Qt::ItemIsUserCheckable;
    // Account and member stay editable on every row, even unticked or neutral ones; a category
    // only where the row has a class.
    if ((index.column() == Category && hasClass) || index.column() == Account
        || index.column() == Member)
        itemFlags |= Qt::ItemIsEditable;
    return itemFlags;
}

QVariant ImportModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // Titles follow the order of the Column enum; QStringList::value gives an empty string for a
    // section beyond them.
    static const QStringList titles {u"导入"_s,     u"日期"_s, u"收/支"_s,    u"金额"_s,
                                     u"交易对方"_s, u"商品"_s, u"支付方式"_s, u"状态"_s,
                                     u"类别"_s,     u"账户"_s, u"人员"_s,     u"说明"_s};
    return titles.value(section);
}

} // namespace billimport
