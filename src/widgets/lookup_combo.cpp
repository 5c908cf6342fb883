/*
 * LookupComboBox keeps its own chosen row and key (m_row, m_key), separate from QComboBox's
 * current index. Typed text through match, setKeyValue, selectRow and refill all end in choose,
 * which emits keyChanged when the row or key changes. m_filling mutes match while the code itself
 * clears or fills the box. PickList is a plain list that cannot be typed into, filled from fixed
 * items and one query field.
 */
#include "lookup_combo.h"

#include "store/query.h"

#include <QLineEdit>

namespace widgets {
namespace {

bool sameKey(const QVariant &a, const QVariant &b)
{
    // An invalid or null key never matches, not even another empty one, so an empty key selects no
    // row. Keys are compared as strings ignoring case, so 5 and "5" are the same key.
    if (!a.isValid() || a.isNull() || !b.isValid() || b.isNull())
        return false;
    return a.toString().compare(b.toString(), Qt::CaseInsensitive) == 0;
}

} // namespace

LookupComboBox::LookupComboBox(QWidget *parent) : QComboBox(parent)
{
    setEditable(true);
    // Typed text never adds items; only the query fills the list.
    setInsertPolicy(QComboBox::NoInsert);
    connect(this, &QComboBox::editTextChanged, this, &LookupComboBox::match);
}

void LookupComboBox::setSource(const store::Query *query, const QString &keyField,
                               const QString &listField)
{
    if (m_query)
        disconnect(m_query, nullptr, this, nullptr);
    m_query = query;
    m_keyField = keyField;
    m_listField = listField;
    if (m_query) {
        connect(m_query, &store::Query::resetDone, this, &LookupComboBox::refill);
        connect(m_query, &store::Query::rowsInserted, this, &LookupComboBox::refill);
        connect(m_query, &store::Query::rowsRemoved, this, &LookupComboBox::refill);
        connect(m_query, &store::Query::valueChanged, this, &LookupComboBox::refill);
        // When the query is destroyed the pointer is dropped and the list empties.
        connect(m_query, &QObject::destroyed, this, [this] {
            m_query = nullptr;
            refill();
        });
    }
    refill();
}

void LookupComboBox::refill()
{
    // The key is saved before the list is rebuilt. Resetting m_row and m_key before setKeyValue
    // makes the selection be reported afresh through keyChanged after each refill.
    const QVariant key = m_key;
    m_filling = true;
    clear();
    if (m_query) {
        const int k = m_query->fieldIndex(m_keyField);
        const int shown = m_query->fieldIndex(m_listField);
        // A missing list field adds no rows. A missing key field gives items with no data, which
        // sameKey never matches.
        for (int r = 0; shown >= 0 && r < m_query->recordCount(); ++r)
            addItem(m_query->value(r, shown).toString(),
                    k >= 0 ? m_query->value(r, k) : QVariant());
    }
    m_filling = false;
    // The chosen key survives a reload when its row is still there.
    m_row = -1;
    m_key = QVariant();
    setKeyValue(key);
}

void LookupComboBox::setKeyValue(const QVariant &key)
{
    for (int i = 0; i < count(); ++i) {
        if (sameKey(itemData(i), key)) {
            selectRow(i);
            return;
        }
    }
    selectRow(-1);
}

void LookupComboBox::selectRow(int row)
{
    if (row < 0 || row >= count()) {
        m_filling = true;
        // Clearing happens with m_filling set so that match stays out; choose(-1) is then called
        // directly.
        setCurrentIndex(-1);
        setEditText(QString());
        m_filling = false;
        choose(-1);
        return;
    }
    setCurrentIndex(row); // sets the text, which chooses the row
    // When setting the index changed no text, or match chose an earlier row with the same name,
    // this call settles on the requested row.
    if (m_row != row)
        choose(row);
}

void LookupComboBox::match(const QString &text)
{
    if (m_filling)
        return;
    // Matching trims the text and ignores case, and the first equal item wins, so duplicate names
    // resolve to the earliest row; empty text chooses no row.
    const QString wanted = text.trimmed();
    int found = -1;
    for (int i = 0; i < count() && !wanted.isEmpty(); ++i) {
        if (itemText(i).compare(wanted, Qt::CaseInsensitive) == 0) {
            found = i;
            break;
        }
    }
    choose(found);
}

void LookupComboBox::choose(int row)
{
    const QVariant key = row >= 0 ? itemData(row) : QVariant();
    // Because sameKey never matches invalid keys, choosing no row emits keyChanged every time.
    const bool changed = row != m_row || !sameKey(key, m_key);
    m_row = row;
    m_key = key;
    if (changed)
        Q_EMIT keyChanged(m_key);
}

PickList::PickList(QWidget *parent) : QComboBox(parent)
{
    setEditable(false);
}

void PickList::setItems(const QStringList &items)
{
    clear();
    addItems(items);
    // The first item is selected, or none when the list is empty.
    setCurrentIndex(items.isEmpty() ? -1 : 0);
}

void PickList::fill(const store::Query &query, const QString &field, const QStringList &leading)
{
    // The leading items come before the query's values; when the field is missing only the leading
    // items remain.
    QStringList items = leading;
    const int column = query.fieldIndex(field);
    for (int r = 0; column >= 0 && r < query.recordCount(); ++r)
        items << query.value(r, column).toString();
    setItems(items);
}

} // namespace widgets
