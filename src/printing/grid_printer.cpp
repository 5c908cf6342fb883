/*
 * Prints a DataGrid as ruled cells. snapshot copies the visible columns in header order, along
 * with their texts, alignments and footer, into a PrintedGrid, and turns the grid's pixel sizes
 * into millimetres at 96 dpi. The preview therefore repaints from that copy and never from the
 * live grid. pagesFor splits the rows into pages, and print paints each page with its own title
 * line in device units. GridPrinter::layout makes the same split from the live grid without
 * copying it. preview calls m_opener, which the constructor sets to openPreviewWindow.
 */
#include "grid_printer.h"

#include "widgets/data_grid.h"
#include "widgets/query_model.h"

#include <QApplication>
#include <QHeaderView>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScreen>
#include <stdexcept>

namespace printing {
namespace {

// At 96 dpi one pixel is about 0.265 mm, so a 20-pixel row prints 5.29 mm high.
constexpr double MmPerPixel = 25.4 / 96.0; // the grid's pixel sizes, at 96 dots per inch
constexpr double PaddingMm = 0.8;          // between a cell's line and its text
constexpr double LineMm = 0.15;

// At least one row on a page, however small the paper.
QVector<PrintedPage> pagesFor(double titleMm, double rowMm, int rows, bool footer, double heightMm)
{
    // For example, 250 mm of paper with a 6 mm title and 5 mm rows gives int(244/5) = 48 rows a
    // page. When the title alone is taller than the page, qMax still keeps one row.
    const int perPage = qMax(1, int((heightMm - titleMm) / rowMm));
    QVector<PrintedPage> pages;
    int next = 0;
    // The do-while makes at least one page, so zero rows still print a title line.
    do {
        PrintedPage page {next, qMin(perPage, rows - next), false};
        next += page.rows;
        pages.append(page);
    } while (next < rows);
    // The footer goes under the last rows when that page has room for one more line. Otherwise it
    // gets a page of its own: 96 rows at 48 a page fill two pages, and a third page holds the
    // title and the footer.
    if (footer) {
        if (pages.last().rows < perPage)
            pages.last().footer = true;
        else
            pages.append(PrintedPage {rows, 0, true});
    }
    return pages;
}

} // namespace

GridPrinter::GridPrinter(widgets::DataGrid *grid, QObject *parent)
    : QObject(parent), m_grid(grid), m_opener(&GridPrinter::openPreviewWindow)
{
}

QVector<PrintedPage> PrintedGrid::layout(double heightMm) const
{
    return pagesFor(titleMm, rowMm, int(rows.size()), hasFooter, heightMm);
}

int PrintedGrid::print(QPagedPaintDevice &device) const
{
    const double dpiX = device.logicalDpiX();
    const double dpiY = device.logicalDpiY();
    const auto x = [dpiX](double mm) { return mm * dpiX / 25.4; };
    const auto y = [dpiY](double mm) { return mm * dpiY / 25.4; };
    // The device height is in device pixels and is turned into millimetres with the vertical dpi.
    const QVector<PrintedPage> pages = layout(device.height() * 25.4 / dpiY);

    QPainter painter;
    if (!painter.begin(&device))
        throw std::runtime_error("the printer cannot be painted on");
    QFont printed = font;
    // A pixel-sized grid font is turned into points at 96 dpi (16 px is 12 pt). This keeps the
    // text in scale with the millimetre cells on any printer resolution.
    if (printed.pixelSize() > 0)
        printed.setPointSizeF(printed.pixelSize() * 72.0 / 96.0);
    painter.setFont(printed);
    QPen pen(Qt::black);
    pen.setWidthF(x(LineMm));
    painter.setPen(pen);

    // Columns are laid left to right by adding up their widths. Each cell gets its own rectangle,
    // and the text is inset by the padding on both sides.
    const auto line = [&](double top, double height, auto text, auto alignment) {
        double left = 0;
        for (int c = 0; c < columns.size(); ++c) {
            const QRectF cell(x(left), y(top), x(columns[c].widthMm), y(height));
            painter.drawRect(cell);
            painter.drawText(cell.adjusted(x(PaddingMm), 0, -x(PaddingMm), 0),
                             alignment(c) | Qt::TextSingleLine, text(c));
            left += columns[c].widthMm;
        }
    };

    for (int p = 0; p < pages.size(); ++p) {
        // Every page after the first needs newPage; a refusal stops the whole print.
        if (p > 0 && !device.newPage())
            throw std::runtime_error("the printer refused a new page");
        const PrintedPage &page = pages[p];
        line(
            0, titleMm, [&](int c) { return columns[c].title; },
            [](int) { return int(Qt::AlignCenter); });
        double top = titleMm;
        for (int r = page.firstRow; r < page.firstRow + page.rows; ++r, top += rowMm)
            line(
                top, rowMm, [&](int c) { return rows[r][c]; },
                [&](int c) { return alignments[r][c]; });
        // top is just below the page's last row, or below the title on a footer-only page.
        if (page.footer)
            line(
                top, rowMm, [&](int c) { return footer[c]; },
                [&](int c) {
                    // Footer cells that hold a sum are right-aligned like amounts; the other
                    // footer texts are left-aligned.
                    return int(footerSums[c] ? Qt::AlignRight | Qt::AlignVCenter
                                             : Qt::AlignLeft | Qt::AlignVCenter);
                });
    }
    painter.end();
    // The page count returned matches the split from layout for the same height.
    return int(pages.size());
}

PrintedGrid GridPrinter::snapshot() const
{
    const widgets::QueryModel *model = m_grid->queryModel();
    const QHeaderView *header = m_grid->horizontalHeader();
    PrintedGrid grid;
    grid.titleMm = header->height() * MmPerPixel;
    grid.rowMm = m_grid->rowHeight() * MmPerPixel;
    grid.font = m_grid->font();
    grid.hasFooter = m_grid->isFooterVisible();
    // Without a model the grid has no columns, so printing it gives one page with nothing drawn on
    // it.
    if (!model)
        return grid;
    QVector<int> shown;
    // Columns follow the visual order, so a column the user dragged prints where it is shown.
    // shown keeps the model's index for each printed column, and the rows below read their cells
    // in that same order.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (header->isSectionHidden(logical))
            continue;
        shown.append(logical);
        grid.columns.append({model->headerData(logical, Qt::Horizontal).toString(),
                             header->sectionSize(logical) * MmPerPixel});
        grid.footer.append(model->footerText(logical));
        grid.footerSums.append(model->footerSum(logical).has_value());
    }
    const int rows = model->rowCount();
    grid.rows.reserve(rows);
    grid.alignments.reserve(rows);
    for (int r = 0; r < rows; ++r) {
        QStringList texts;
        QVector<int> alignments;
        for (int c : shown) {
            texts.append(model->displayText(r, c));
            const QVariant a = model->data(model->index(r, c), Qt::TextAlignmentRole);
            // A cell with no alignment of its own prints left-aligned and vertically centred.
            alignments.append(a.isValid() ? a.toInt() : int(Qt::AlignLeft | Qt::AlignVCenter));
        }
        grid.rows.append(texts);
        grid.alignments.append(alignments);
    }
    return grid;
}

QVector<PrintedPage> GridPrinter::layout(double heightMm) const
{
    // This counts the rows on the live model rather than copying them, so its split can differ
    // from a snapshot taken at another time.
    const int rows = m_grid->queryModel() ? m_grid->queryModel()->rowCount() : 0;
    return pagesFor(m_grid->horizontalHeader()->height() * MmPerPixel,
                    m_grid->rowHeight() * MmPerPixel, rows, m_grid->isFooterVisible(), heightMm);
}

int GridPrinter::print(QPagedPaintDevice &device) const
{
    // A fresh snapshot is taken on each call, so every print shows the grid as it is now.
    return snapshot().print(device);
}

void GridPrinter::preview(QWidget *parent)
{
    m_opener(*this, parent);
}

void GridPrinter::openPreviewWindow(GridPrinter &printer, QWidget *parent)
{
    auto *device = new QPrinter(QPrinter::HighResolution);
    // An invalid printer is deleted here, because no window owns it yet.
    if (!device->isValid()) {
        delete device;
        throw std::runtime_error("no printer");
    }
    device->setPageMargins(defaultMarginsMm(), QPageLayout::Millimeter);
    showPreview(printer.snapshot(), device, parent);
}

QPrintPreviewDialog *GridPrinter::showPreview(PrintedGrid grid, QPrinter *device, QWidget *parent)
{
    // The preview is parented to the caller's top-level window, or to no window when there is no
    // parent.
    QWidget *owner = parent ? parent->window() : nullptr;
    auto *window = new QPrintPreviewDialog(device, owner);
    // The window owns nothing of the device's; the device goes with the window.
    QObject::connect(window, &QObject::destroyed, qApp, [device] { delete device; });
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowModality(Qt::NonModal);
    window->setWindowTitle(QStringLiteral("打印预览"));
    // The grid is moved into the slot, and each repaint of the preview prints from that copy.
    QObject::connect(window, &QPrintPreviewDialog::paintRequested, window,
                     [grid = std::move(grid)](QPrinter *target) {
                         // A page that cannot be painted stays empty in the preview.
                         try {
                             grid.print(*target);
                         } catch (...) {
                         }
                     });
    // The window takes 80% of the available size of the owner's screen, or of the primary screen
    // when there is no owner.
    if (const QScreen *screen = owner ? owner->screen() : QApplication::primaryScreen())
        window->resize(screen->availableSize() * 0.8);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

} // namespace printing
