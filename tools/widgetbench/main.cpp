// pelora-widgetbench: times the data-aware grid over a large result, or shows a
// demo page of the widgets (--show [--tab N] [--shot file.png] [--popup what]).
#include "demo.h"
#include "sample_data.h"
#include "store/query.h"
#include "widgets/appearance.h"
#include "widgets/data_grid.h"
#include "widgets/message_service.h"
#include "widgets/query_model.h"
#include "widgets/skin.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>
#include <algorithm>
#include <cstdio>

namespace {

// Returns the milliseconds since the timer's last start or restart and restarts it, so each call
// measures the lap since the one before.
double ms(QElapsedTimer &t)
{
    const double v = double(t.nsecsElapsed()) / 1e6;
    t.restart();
    return v;
}

// Builds a sample database with the given number of entries and times five steps: opening the
// whole entry list, the grid's first paint, scrolling, footer sums and edits. It returns 1 when
// the worst of the 20 footer refreshes is above 50 ms, else 0, and main passes that on as the exit
// code.
int bench(int rows)
{
    QElapsedTimer t;
    t.start();
    SampleDatabase sample(rows);
    std::printf("database with %d entries made in %.0f ms\n", rows, ms(t));

    store::Query query(sample.db());
    query.setSql(entryListSql());
    // Dates far out on both sides of any sample date make between select every entry.
    query.setParameter(QStringLiteral("t1"), QDate(1900, 1, 1));
    query.setParameter(QStringLiteral("t2"), QDate(2999, 12, 31));
    query.open();
    std::printf("query open: %d rows in %.1f ms\n", query.recordCount(), ms(t));

    widgets::ScriptedMessageService messages;
    widgets::DataGrid grid(messages);
    grid.resize(900, 500);
    grid.setQuery(&query);
    grid.setRowNumbers(QStringLiteral("编号"));
    grid.setDisplayFormat(QStringLiteral("金额"), widgets::DisplayFormat::Money);
    grid.setFooterVisible(true);
    grid.setFooterText(QStringLiteral("编号"), QStringLiteral("合计:"));
    grid.setFooterSum(QStringLiteral("金额"));
    grid.show();
    // processEvents lets the grid lay itself out, and grab() then forces a full paint, so the lap
    // includes painting.
    QCoreApplication::processEvents();
    (void)grid.grab();
    std::printf("grid set up and first paint: %.1f ms\n", ms(t));

    // Scroll through the whole result a page at a time, painting each page.
    QScrollBar *bar = grid.verticalScrollBar();
    int pages = 0;
    // Each step moves 50 page steps, and max(1, …) keeps the loop moving if pageStep() is 0.
    // Example: pageStep 20 and maximum 5000 give steps of 1000, so values 0 to 5000 and six grabs.
    for (int v = 0; v <= bar->maximum(); v += std::max(1, bar->pageStep() * 50), ++pages) {
        bar->setValue(v);
        (void)grid.grab();
    }
    // The stride can step past the end without landing on it, so the last page is painted once
    // more and counted.
    bar->setValue(bar->maximum());
    (void)grid.grab();
    ++pages;
    const double scroll = ms(t);
    std::printf("scrolled and painted %d pages: %.1f ms (%.2f ms a page)\n", pages, scroll,
                scroll / pages);
    std::printf("child widgets of the grid: %d (no widgets per row)\n",
                int(grid.findChildren<QWidget *>().size()));

    // Twenty full recomputations of the footer; after sorting, element 10 is the median and the
    // last one the worst.
    std::vector<double> sums;
    for (int i = 0; i < 20; ++i) {
        t.restart();
        grid.queryModel()->refreshFooter();
        sums.push_back(ms(t));
    }
    std::sort(sums.begin(), sums.end());
    std::printf("footer sum over %d rows: median %.2f ms, worst %.2f ms -> %s\n",
                query.recordCount(), sums[sums.size() / 2], sums.back(),
                qPrintable(grid.footerText(QStringLiteral("金额"))));

    // Edits: the footer follows each at once, without a pass over every row.
    std::vector<double> edits;
    for (int i = 0; i < 20; ++i) {
        // Multiplying by 4999 spreads the edited rows over the result: with 100000 rows, i = 3
        // edits row 14997. The row is taken modulo the count, so the result needs at least one
        // row.
        const int row = (i * 4999) % query.recordCount();
        t.restart();
        // Writes i + 1 as text into column 4 of the grid's model; reading the footer text right
        // after it puts the footer update inside the timed lap.
        grid.queryModel()->setData(grid.queryModel()->index(row, 4), QString::number(i + 1));
        (void)grid.footerText(QStringLiteral("金额"));
        edits.push_back(ms(t));
    }
    std::sort(edits.begin(), edits.end());
    std::printf("an edit and the footer after it: median %.3f ms, worst %.3f ms -> %s\n",
                edits[edits.size() / 2], edits.back(),
                qPrintable(grid.footerText(QStringLiteral("金额"))));
    // The exit code depends only on the full footer sums, not on the edit times.
    return sums.back() <= 50 ? 0 : 1;
}

// A click on a date box's drop-down arrow.
void pressArrow(QWidget *date)
{
    // Six pixels in from the right edge at mid height, where the drop-down button sits; only a
    // press is sent, no release.
    const QPointF at(date->width() - 6, date->height() / 2);
    QMouseEvent press(QEvent::MouseButtonPress, at, date->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(date, &press);
}

// Opens a pop-up of the demo page to look at: "member" (a lookup list), "date" (a
// date box's calendar), "lookup" or "griddate" (a cell editor of the transfer grid).
void openPopup(QWidget *page, const QString &what)
{
    if (what == u"member") {
        if (auto *combo = page->findChild<QComboBox *>(QStringLiteral("member")))
            combo->showPopup();
        return;
    }
    if (what == u"date") {
        if (auto *date = page->findChild<QDateEdit *>(QStringLiteral("from")))
            pressArrow(date);
        return;
    }
    // Any value other than the two above goes to the transfer grid, and every value except lookup
    // opens the date column 转账时间.
    auto *grid = page->findChild<widgets::DataGrid *>(QStringLiteral("transfers"));
    if (!grid)
        return;
    const int column = grid->queryModel()->columnOf(what == u"lookup" ? QStringLiteral("转出账户")
                                                                      : QStringLiteral("转账时间"));
    const QModelIndex index = grid->model()->index(1, column);
    grid->setCurrentIndex(index);
    // The cell editor is searched for among the viewport's children: a combo box opens its list,
    // otherwise a date box gets the arrow click.
    grid->edit(index);
    if (auto *combo = grid->viewport()->findChild<QComboBox *>()) {
        combo->showPopup();
    } else if (auto *date = grid->viewport()->findChild<QDateEdit *>()) {
        pressArrow(date);
    }
}

int show(int tab, const QString &shot, const QString &popup)
{
    // 400 entries make ten days of data at the sample's 40 entries a day.
    widgets::BoxMessageService messages;
    SampleDatabase sample(400);
    QWidget *page = makeDemoPage(sample.db(), messages);
    if (auto *tabs = page->findChild<QTabWidget *>())
        tabs->setCurrentIndex(tab);
    page->show();
    // The grid of the chosen tab takes the focus, as after a click.
    QTimer::singleShot(200, page, [page, popup] {
        page->activateWindow();
        for (auto *grid : page->findChildren<widgets::DataGrid *>()) {
            if (grid->isVisible())
                grid->setFocus();
        }
        if (!popup.isEmpty())
            openPopup(page, popup);
    });
    if (!shot.isEmpty()) {
        // 800 ms comes after the 200 ms step, so the picture includes the focus and any pop-up.
        // Without --shot the page stays until the window is closed.
        QTimer::singleShot(800, page, [page, shot] {
            page->grab().save(shot);
            QCoreApplication::quit();
        });
    }
    const int rc = QApplication::exec();
    // The page has no parent, so it is deleted here, together with its queries and widgets, before
    // sample and its connection go at the end of the function.
    delete page;
    return rc;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    app.setApplicationDisplayName(QStringLiteral("Pelora家庭记账本软件"));
    widgets::applyAppearance(app);
    const QStringList args = app.arguments();
    const qsizetype showAt = args.indexOf(QStringLiteral("--show"));
    // Without --show the tool runs the benchmark. The index must be above 0 because index 0 is the
    // program name, and a missing count after --rows reads as 0.
    if (showAt < 0) {
        const qsizetype rowsAt = args.indexOf(QStringLiteral("--rows"));
        return bench(rowsAt > 0 ? args.value(rowsAt + 1).toInt() : 100000);
    }
    widgets::BoxMessageService messages;
    widgets::loadSkin(app, messages);
    // --box is looked for only in --show mode; when present it takes over from the --tab, --shot
    // and --popup handling below.
    if (const qsizetype boxAt = args.indexOf(QStringLiteral("--box")); boxAt > 0) {
        // One question box over the demo page, to look at the message boxes
        // (--box [text]: the text of the box).
        const QString text = args.value(boxAt + 1, QStringLiteral("是否确定保存数据？"));
        SampleDatabase sample(40);
        QWidget *page = makeDemoPage(sample.db(), messages);
        page->show();
        // After 300 ms the page is on screen; the box is then asked, and the event loop is ended
        // once question() returns.
        QTimer::singleShot(300, page, [&messages, text] {
            messages.question(text);
            QCoreApplication::quit();
        });
        const int rc = QApplication::exec();
        delete page;
        return rc;
    }
    const qsizetype tabAt = args.indexOf(QStringLiteral("--tab"));
    const qsizetype shotAt = args.indexOf(QStringLiteral("--shot"));
    const qsizetype popupAt = args.indexOf(QStringLiteral("--popup"));
    return show(tabAt > 0 ? args.value(tabAt + 1).toInt() : 0,
                shotAt > 0 ? args.value(shotAt + 1) : QString(),
                popupAt > 0 ? args.value(popupAt + 1) : QString());
}
