/*
 * Serves a sheet from public lists that tests fill directly; titles fix the column count, and
 * cells and footers are indexed unchecked, so each row and the footers need one cell per title.
 */
#pragma once

#include "printing/sheet_source.h"

#include <QStringList>
#include <QVector>

// A sheet held in memory.
class TableSheet final : public printing::SheetSource
{
public:
    QStringList titles;
    QVector<QVector<printing::SheetCell>> rows;
    QVector<printing::SheetCell> footers;
    // Zero or more overrides rows, and every cell then reads blank.
    int fakeRows = -1; // pretends to hold this many blank rows

    int columnCount() const override { return int(titles.size()); }
    int rowCount() const override { return fakeRows >= 0 ? fakeRows : int(rows.size()); }
    QString title(int column) const override { return titles[column]; }
    printing::SheetCell cell(int row, int column) const override
    {
        return fakeRows >= 0 ? printing::SheetCell::blank() : rows[row][column];
    }
    printing::SheetCell footer(int column) const override { return footers[column]; }
};
