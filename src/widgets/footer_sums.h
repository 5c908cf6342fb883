#pragma once

#include "store/money.h"

#include <QVariant>
#include <QVector>
#include <functional>
#include <optional>

namespace widgets {

// Exact column sums for a grid footer, kept up to date row by row: one full pass
// after a load, then every change, insert or removal adjusts the total by that
// row's share. Empty cells (NULL, not a number) count for nothing.
class FooterSums
{
public:
    using Reader = std::function<QVariant(int row, int column)>;

    void rebuild(const QVector<int> &columns, int rows, const Reader &value);
    void invalidate() { m_valid = false; }
    bool isValid() const { return m_valid; }
    bool covers(int column) const { return find(column) != nullptr; }
    std::optional<store::Money> total(int column) const;

    void changed(int row, int column, const QVariant &value);
    void inserted(int first, int last, const Reader &value);
    void removed(int first, int last);

private:
    struct Column
    {
        int column = -1;
        QVector<std::optional<store::Money>> cells;
        store::Money total;
    };
    const Column *find(int column) const;

    QVector<Column> m_columns;
    bool m_valid = false;
};

} // namespace widgets
