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

constexpr double MmPerPixel = 25.4 / 96.0; // the grid's pixel sizes, at 96 dots per inch
constexpr double PaddingMm = 0.8;          // between a cell's line and its text
constexpr double LineMm = 0.15;

struct Column
{
    int logical;
    double left;  // mm
    double width; // mm
};

} // namespace

GridPrinter::GridPrinter(widgets::DataGrid *grid, QObject *parent)
    : QObject(parent), m_grid(grid), m_opener(&GridPrinter::openPreviewWindow)
{
}

QVector<PrintedPage> GridPrinter::layout(double heightMm) const
{
    const double title = m_grid->horizontalHeader()->height() * MmPerPixel;
    const double row = m_grid->rowHeight() * MmPerPixel;
    const int rows = m_grid->queryModel() ? m_grid->queryModel()->rowCount() : 0;
    const bool footer = m_grid->isFooterVisible();
    // At least one row on a page, however small the paper.
    const int perPage = qMax(1, int((heightMm - title) / row));

    QVector<PrintedPage> pages;
    int next = 0;
    do {
        PrintedPage page {next, qMin(perPage, rows - next), false};
        next += page.rows;
        pages.append(page);
    } while (next < rows);
    if (footer) {
        if (pages.last().rows < perPage)
            pages.last().footer = true;
        else
            pages.append(PrintedPage {rows, 0, true});
    }
    return pages;
}

int GridPrinter::print(QPagedPaintDevice &device) const
{
    const widgets::QueryModel *model = m_grid->queryModel();
    const QHeaderView *header = m_grid->horizontalHeader();
    const double dpiX = device.logicalDpiX();
    const double dpiY = device.logicalDpiY();
    const auto x = [dpiX](double mm) { return mm * dpiX / 25.4; };
    const auto y = [dpiY](double mm) { return mm * dpiY / 25.4; };

    QVector<Column> columns;
    double right = 0;
    for (int visual = 0; model && visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (header->isSectionHidden(logical))
            continue;
        const double width = header->sectionSize(logical) * MmPerPixel;
        columns.append({logical, right, width});
        right += width;
    }
    const double titleMm = header->height() * MmPerPixel;
    const double rowMm = m_grid->rowHeight() * MmPerPixel;
    const QVector<PrintedPage> pages = layout(device.height() * 25.4 / dpiY);

    QPainter painter;
    if (!painter.begin(&device))
        throw std::runtime_error("the printer cannot be painted on");
    QFont font = m_grid->font();
    if (font.pixelSize() > 0)
        font.setPointSizeF(font.pixelSize() * 72.0 / 96.0);
    painter.setFont(font);
    QPen pen(Qt::black);
    pen.setWidthF(x(LineMm));
    painter.setPen(pen);

    const auto line = [&](double top, double height, auto text, auto alignment) {
        for (const Column &c : columns) {
            const QRectF cell(x(c.left), y(top), x(c.width), y(height));
            painter.drawRect(cell);
            painter.drawText(cell.adjusted(x(PaddingMm), 0, -x(PaddingMm), 0),
                             int(alignment(c.logical)) | Qt::TextSingleLine, text(c.logical));
        }
    };
    const auto centred = [](int) { return Qt::AlignCenter; };
    const auto leftAligned = [](int) { return Qt::AlignLeft | Qt::AlignVCenter; };

    for (int p = 0; p < pages.size(); ++p) {
        if (p > 0 && !device.newPage())
            throw std::runtime_error("the printer refused a new page");
        const PrintedPage &page = pages[p];
        line(
            0, titleMm, [&](int c) { return model->headerData(c, Qt::Horizontal).toString(); },
            centred);
        double top = titleMm;
        for (int r = page.firstRow; r < page.firstRow + page.rows; ++r, top += rowMm) {
            line(
                top, rowMm, [&](int c) { return model->displayText(r, c); },
                [&](int c) {
                    const QVariant a = model->data(model->index(r, c), Qt::TextAlignmentRole);
                    return a.isValid() ? Qt::Alignment(a.toInt())
                                       : Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter);
                });
        }
        if (page.footer && model)
            line(
                top, rowMm, [&](int c) { return model->footerText(c); },
                [&](int c) {
                    return model->footerSum(c) ? Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter)
                                               : leftAligned(c);
                });
    }
    painter.end();
    return int(pages.size());
}

void GridPrinter::preview(QWidget *parent)
{
    m_opener(*this, parent);
}

void GridPrinter::openPreviewWindow(GridPrinter &printer, QWidget *parent)
{
    // The preview window owns nothing of the printer's; the printer goes with the window.
    auto *device = new QPrinter(QPrinter::HighResolution);
    if (!device->isValid()) {
        delete device;
        throw std::runtime_error("no printer");
    }
    device->setPageMargins(defaultMarginsMm(), QPageLayout::Millimeter);
    auto *window = new QPrintPreviewDialog(device, parent);
    QObject::connect(window, &QObject::destroyed, qApp, [device] { delete device; });
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowModality(Qt::NonModal);
    window->setWindowTitle(QStringLiteral("打印预览"));
    QObject::connect(window, &QPrintPreviewDialog::paintRequested, &printer,
                     [&printer](QPrinter *target) {
                         // A page that cannot be painted stays empty in the preview.
                         try {
                             printer.print(*target);
                         } catch (...) {
                         }
                     });
    if (const QScreen *screen = parent ? parent->screen() : QApplication::primaryScreen())
        window->resize(screen->availableSize() * 0.8);
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace printing
