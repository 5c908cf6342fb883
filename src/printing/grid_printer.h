#pragma once

#include <QMarginsF>
#include <QObject>
#include <QVector>
#include <functional>

class QPagedPaintDevice;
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

    // How the rows fall on pages whose printable height is `heightMm`.
    QVector<PrintedPage> layout(double heightMm) const;
    // Paints the grid on the device's pages (a printer or a PDF writer). The number of
    // pages; throws std::runtime_error when the device cannot be painted.
    int print(QPagedPaintDevice &device) const;

    // Opens the print preview; throws when none can be made. The standard opener shows
    // a non-modal preview window in front of the others; tests put in their own.
    using PreviewOpener = std::function<void(GridPrinter &printer, QWidget *parent)>;
    void setPreviewOpener(PreviewOpener opener) { m_opener = std::move(opener); }
    void preview(QWidget *parent);
    static void openPreviewWindow(GridPrinter &printer, QWidget *parent);

private:
    widgets::DataGrid *m_grid;
    PreviewOpener m_opener;
};

} // namespace printing
