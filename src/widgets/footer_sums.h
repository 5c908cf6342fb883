#pragma once

#include "store/money.h"

#include <QVariant>
#include <QVector>
#include <functional>
#include <optional>

namespace widgets {

// Exact column sums for a grid footer, kept up to date row by row: one full pass
// after a load, then every change, insert or removal adjusts the total by that
// row's share. Empty cells (NULL, not a number) count for nothing. The running total
// is wider than Money, so the order of the changes never matters; a total (or a
// cell) that Money cannot hold has no figure, and the footer says so instead.
class FooterSums
{
public:
    using Reader = std::function<QVariant(int row, int column)>;

    void rebuild(const QVector<int> &columns, int rows, const Reader &value);
    void invalidate() { m_valid = false; }
    bool isValid() const { return m_valid; }
    bool covers(int column) const { return find(column) != nullptr; }
    // Empty for a column without a sum, and for one whose sum is beyond Money's range.
    std::optional<store::Money> total(int column) const;
    // The column has a sum, but it is beyond what Money holds.
    bool isBeyondRange(int column) const;

    void changed(int row, int column, const QVariant &value);
    void inserted(int first, int last, const Reader &value);
    void removed(int first, int last);

private:
    __extension__ typedef __int128 Wide;
    struct Cell
    {
        Wide units = 0;
        bool beyondRange = false; // a number too large for Money
    };
    struct Column
    {
        int column = -1;
        QVector<Cell> cells;
        Wide total = 0;
        int cellsBeyondRange = 0;
        void add(const Cell &cell, int sign);
    };
    static Cell cellOf(const QVariant &value);
    const Column *find(int column) const;

    QVector<Column> m_columns;
    bool m_valid = false;
};

} // namespace widgets
