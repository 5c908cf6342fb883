#include "footer_sums.h"

using store::Money;

namespace widgets {

void FooterSums::rebuild(const QVector<int> &columns, int rows, const Reader &value)
{
    m_columns.clear();
    for (const int c : columns) {
        Column col;
        col.column = c;
        col.cells.resize(rows);
        for (int r = 0; r < rows; ++r) {
            col.cells[r] = Money::fromVariant(value(r, c));
            if (col.cells[r])
                col.total += *col.cells[r];
        }
        m_columns.push_back(std::move(col));
    }
    m_valid = true;
}

const FooterSums::Column *FooterSums::find(int column) const
{
    for (const Column &c : m_columns) {
        if (c.column == column)
            return &c;
    }
    return nullptr;
}

std::optional<Money> FooterSums::total(int column) const
{
    const Column *c = find(column);
    return c ? std::optional<Money>(c->total) : std::nullopt;
}

void FooterSums::changed(int row, int column, const QVariant &value)
{
    if (!m_valid)
        return;
    for (Column &c : m_columns) {
        if (c.column != column)
            continue;
        if (row < 0 || row >= c.cells.size()) {
            m_valid = false;
            return;
        }
        const auto now = Money::fromVariant(value);
        c.total -= c.cells[row].value_or(Money());
        c.total += now.value_or(Money());
        c.cells[row] = now;
    }
}

void FooterSums::inserted(int first, int last, const Reader &value)
{
    if (!m_valid)
        return;
    for (Column &c : m_columns) {
        if (first < 0 || first > c.cells.size()) {
            m_valid = false;
            return;
        }
        for (int r = first; r <= last; ++r) {
            const auto cell = Money::fromVariant(value(r, c.column));
            c.cells.insert(r, cell);
            c.total += cell.value_or(Money());
        }
    }
}

void FooterSums::removed(int first, int last)
{
    if (!m_valid)
        return;
    for (Column &c : m_columns) {
        if (first < 0 || last >= c.cells.size()) {
            m_valid = false;
            return;
        }
        for (int r = first; r <= last; ++r)
            c.total -= c.cells[r].value_or(Money());
        c.cells.remove(first, last - first + 1);
    }
}

} // namespace widgets
