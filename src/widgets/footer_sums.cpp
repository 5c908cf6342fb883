/*
 * Keeps, for each summed column, a wide running total in Money units and a cache of each row's
 * share. A later change then only subtracts the cached share and adds the new one. rebuild must
 * run first. After an update with a row outside a column's cache, the sums turn invalid and every
 * update is ignored until the next rebuild.
 */
#include "footer_sums.h"

#include <limits>

using store::Money;

namespace widgets {

// A value Money cannot read counts as zero units. It is flagged only when Money reports it beyond
// range, so NULL or text simply adds nothing.
FooterSums::Cell FooterSums::cellOf(const QVariant &value)
{
    if (const auto amount = Money::fromVariant(value))
        return {amount->units(), false};
    return {0, Money::isBeyondRange(value)};
}

// sign is +1 to add a cell and -1 to take it back. This keeps cellsBeyondRange equal to the number
// of flagged cells now cached.
void FooterSums::Column::add(const Cell &cell, int sign)
{
    total += sign * cell.units;
    if (cell.beyondRange)
        cellsBeyondRange += sign;
}

void FooterSums::rebuild(const QVector<int> &columns, int rows, const Reader &value)
{
    m_columns.clear();
    for (const int c : columns) {
        Column col;
        col.column = c;
        col.cells.resize(rows);
        for (int r = 0; r < rows; ++r) {
            col.cells[r] = cellOf(value(r, c));
            col.add(col.cells[r], 1);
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

bool FooterSums::isBeyondRange(int column) const
{
    const Column *c = find(column);
    // A column with no figure is one holding a flagged cell, or one whose total no longer fits the
    // int64 that Money is built from.
    return c
        && (c->cellsBeyondRange > 0 || c->total > std::numeric_limits<std::int64_t>::max()
            || c->total < std::numeric_limits<std::int64_t>::min());
}

std::optional<Money> FooterSums::total(int column) const
{
    const Column *c = find(column);
    if (!c || isBeyondRange(column))
        return std::nullopt;
    return Money::fromUnits(static_cast<std::int64_t>(c->total));
}

void FooterSums::changed(int row, int column, const QVariant &value)
{
    if (!m_valid)
        return;
    for (Column &c : m_columns) {
        if (c.column != column)
            continue;
        // Rather than touch a cell, the whole set is marked invalid.
        if (row < 0 || row >= c.cells.size()) {
            m_valid = false;
            return;
        }
        c.add(c.cells[row], -1);
        c.cells[row] = cellOf(value);
        c.add(c.cells[row], 1);
    }
}

void FooterSums::inserted(int first, int last, const Reader &value)
{
    if (!m_valid)
        return;
    for (Column &c : m_columns) {
        // first may equal the cache size, which appends rows. For example, with 3 cached rows,
        // inserted(3, 4) adds rows 3 and 4.
        if (first < 0 || first > c.cells.size()) {
            m_valid = false;
            return;
        }
        // Inserting in rising order at r puts each new row at its own index.
        for (int r = first; r <= last; ++r) {
            const Cell cell = cellOf(value(r, c.column));
            c.cells.insert(r, cell);
            c.add(cell, 1);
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
        // Each removed cell is subtracted before its range is dropped from the cache.
        for (int r = first; r <= last; ++r)
            c.add(c.cells[r], -1);
        c.cells.remove(first, last - first + 1);
    }
}

} // namespace widgets
