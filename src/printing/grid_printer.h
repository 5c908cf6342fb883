#pragma once

#include <QFont>
#include <QMarginsF>
#include <QObject>
#include <QStringList>
#include <QVector>
#include <functional>

class QPagedPaintDevice;
class QPrinter;
class QPrintPreviewDialog;
class QWidget;

namespace widgets {
class DataGrid;
}

namespace printing {

// Which rows one printed page carries, and whether the footer row closes it.
// Every page starts with the title row.
struct PrintedPage
{
    int firstRow = 0;
    int rows = 0;
    bool footer = false;
    bool operator==(const PrintedPage &) const = default;
};

// What a grid shows, copied from it: a preview window keeps its own copy, so that it
// still prints after the page with the grid has gone.
struct PrintedGrid
{
    struct Column
    {
        QString title;
        double widthMm = 0;
    };
    QVector<Column> columns;          // the visible columns, left to right
    QVector<QStringList> rows;        // the texts shown, one per column
    QVector<QVector<int>> alignments; // Qt::Alignment of each cell
    bool hasFooter = false;
    QStringList footer;
    QVector<bool> footerSums; // a column whose footer is a sum (set right)
    double titleMm = 0;
    double rowMm = 0;
    QFont font;

    // How the rows fall on pages whose printable height is `heightMm`.
    QVector<PrintedPage> layout(double heightMm) const;
    // Paints the pages on the device (a printer or a PDF writer). The number of pages;
    // throws std::runtime_error when the device cannot be painted.
    int print(QPagedPaintDevice &device) const;
};

// Prints a grid as it shows it: the title row on every page, every row of its query
// and the footer row, laid out in millimetres from the grid's pixel sizes (one pixel
// a 96th of an inch). Nothing is fitted to the page: no scaling to the page width,
// no colours, no automatic row heights or column widths, no header or footer texts.
class GridPrinter final : public QObject
{
    Q_OBJECT
public:
    explicit GridPrinter(widgets::DataGrid *grid, QObject *parent = nullptr);

    // The page margins a new printer gets.
    static QMarginsF defaultMarginsMm() { return {10, 10, 10, 10}; }

    // What the grid shows now.
    PrintedGrid snapshot() const;
    // How the grid's rows fall on pages whose printable height is `heightMm`.
    QVector<PrintedPage> layout(double heightMm) const;
    // Paints the grid on the device's pages; see PrintedGrid::print.
    int print(QPagedPaintDevice &device) const;

    // Opens the print preview; throws when none can be made. The standard opener shows
    // a preview window of the grid on the default printer; tests put in their own.
    using PreviewOpener = std::function<void(GridPrinter &printer, QWidget *parent)>;
    void setPreviewOpener(PreviewOpener opener) { m_opener = std::move(opener); }
    void preview(QWidget *parent);
    static void openPreviewWindow(GridPrinter &printer, QWidget *parent);

    // The preview window of a copy of the grid, printing on `device` (which it takes
    // over): non-modal, in front of the others, closed and deleted with the top-level
    // window of `parent` (the main window, not the page: the user may go to another
    // page and come back to the preview).
    static QPrintPreviewDialog *showPreview(PrintedGrid grid, QPrinter *device, QWidget *parent);

private:
    widgets::DataGrid *m_grid;
    PreviewOpener m_opener;
};

} // namespace printing
