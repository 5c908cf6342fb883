// Printing the page's grid: how rows fall on pages, and the preview behind "打印".
#include "page_fixture.h"

#include "printing/grid_printer.h"
#include "store/transaction.h"

#include <QComboBox>
#include <QDateEdit>
#include <QPdfWriter>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTemporaryDir>

namespace {

class Printing : public PrintPageFixture
{
protected:
    // `count` income entries in March 2026, listed.
    void listEntries(int count)
    {
        store::Transaction transaction(db);
        for (int i = 0; i < count; ++i)
            entry(Income, 1 + i, QDate(2026, 3, 1 + i % 28));
        transaction.commit();
        open();
        control<QDateEdit>("DateTimePicker14")->setDate(QDate(2026, 3, 1));
        control<QDateEdit>("DateTimePicker13")->setDate(QDate(2026, 3, 31));
        click("Button58");
    }

    printing::GridPrinter *printer() { return control<printing::GridPrinter>("PrintDBGridEh1"); }
};

// Title 18 px = 4.7625 mm; rows 22 px = 5.82 mm.
TEST_F(Printing, RowsFillThePagesUnderTheTitlesAndTheFooterCloses)
{
    listEntries(10);
    struct Case
    {
        double heightMm;
        QVector<printing::PrintedPage> pages;
    } cases[] = {
        {200, {{0, 10, true}}},
        // Four rows a page: the footer fits under the last two.
        {4.77 + 4 * 5.83, {{0, 4, false}, {4, 4, false}, {8, 2, true}}},
        // Five rows a page: the last page is full, the footer gets one of its own.
        {4.77 + 5 * 5.83, {{0, 5, false}, {5, 5, false}, {10, 0, true}}},
        // Paper smaller than a row still carries one row a page.
        {3,
         {{0, 1, false},
          {1, 1, false},
          {2, 1, false},
          {3, 1, false},
          {4, 1, false},
          {5, 1, false},
          {6, 1, false},
          {7, 1, false},
          {8, 1, false},
          {9, 1, false},
          {10, 0, true}}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(printer()->layout(c.heightMm), c.pages) << c.heightMm;
}

TEST_F(Printing, AnEmptyGridPrintsTitlesAndFooterOnOnePage)
{
    listEntries(0);
    EXPECT_EQ(printer()->layout(250), (QVector<printing::PrintedPage> {{0, 0, true}}));
}

TEST_F(Printing, PrintButtonLaysTheGridOnPagesOfThePrinter)
{
    listEntries(120);
    QTemporaryDir dir;
    int pages = 0;
    int expected = 0;
    printer()->setPreviewOpener([&](printing::GridPrinter &p, QWidget *parent) {
        EXPECT_EQ(parent, page.get());
        QPdfWriter pdf(dir.filePath(QStringLiteral("preview.pdf")));
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setPageMargins(printing::GridPrinter::defaultMarginsMm(), QPageLayout::Millimeter);
        expected = int(p.layout(297 - 20).size());
        pages = p.print(pdf);
    });
    click("Button59");
    // 277 mm hold 46 rows under the titles: 120 rows and the footer take three pages.
    EXPECT_EQ(expected, 3);
    EXPECT_EQ(pages, expected);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_GT(QFileInfo(dir.filePath(QStringLiteral("preview.pdf"))).size(), 1000);
}

TEST_F(Printing, APreviewThatCannotBeMadeAsksForAPrinter)
{
    listEntries(1);
    printer()->setPreviewOpener(
        [](printing::GridPrinter &, QWidget *) { throw std::runtime_error("no printer"); });
    click("Button59");
    EXPECT_EQ(messages.texts(), QStringList {QStringLiteral("请先设置默认打印机!")});
}

// The preview belongs to the main window: the user may go to another page (which
// deletes this one) and still page through and print it; it goes with the program.
TEST_F(Printing, ThePreviewOutlivesThePageAndGoesWithTheMainWindow)
{
    listEntries(120);
    auto main = std::make_unique<QWidget>();
    page->setParent(main.get());
    page->show();
    main->show();
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("printed.pdf"));
    QPointer<QPrintPreviewDialog> window;
    printer()->setPreviewOpener([&](printing::GridPrinter &p, QWidget *parent) {
        auto *device = new QPrinter(QPrinter::HighResolution);
        device->setOutputFormat(QPrinter::PdfFormat);
        device->setOutputFileName(pdf);
        device->setPageSize(QPageSize(QPageSize::A4));
        device->setPageMargins(printing::GridPrinter::defaultMarginsMm(), QPageLayout::Millimeter);
        window = printing::GridPrinter::showPreview(p.snapshot(), device, parent);
    });
    click("Button59");
    ASSERT_TRUE(window);
    EXPECT_EQ(window->parentWidget(), main.get());
    EXPECT_TRUE(window->isWindow());
    EXPECT_FALSE(window->isModal());
    EXPECT_TRUE(window->isVisible());

    page.reset(); // another page takes its place
    QCoreApplication::processEvents();
    ASSERT_TRUE(window);
    auto *preview = window->findChild<QPrintPreviewWidget *>();
    ASSERT_NE(preview, nullptr);
    preview->updatePreview(); // as a change of the page set-up does
    QCoreApplication::processEvents();
    EXPECT_EQ(preview->pageCount(), 3);
    preview->print();
    EXPECT_GT(QFileInfo(pdf).size(), 1000);

    main.reset();
    EXPECT_FALSE(window);
}

// Closing the preview deletes it, and the page stays.
TEST_F(Printing, AClosedPreviewIsDeleted)
{
    listEntries(1);
    QPointer<QPrintPreviewDialog> window;
    printer()->setPreviewOpener([&](printing::GridPrinter &p, QWidget *parent) {
        auto *device = new QPrinter(QPrinter::HighResolution);
        device->setOutputFormat(QPrinter::PdfFormat);
        window = printing::GridPrinter::showPreview(p.snapshot(), device, parent);
    });
    click("Button59");
    ASSERT_TRUE(window);
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window);
    EXPECT_NE(page, nullptr);
}

} // namespace
