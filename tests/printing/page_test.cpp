// The print and export page: its bar, the query and the export to a worksheet file.
#include "page_fixture.h"
#include "sheet_records.h"

#include "printing/biff_writer.h"
#include "widgets/data_grid.h"
#include "widgets/query_model.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QTemporaryDir>

namespace {

using PrintPage = testsupport::OnBothEngines<PrintPageFixture>;

// Inserts five rows before open: both ends of March 2026, a day on each side of it and one
// expenditure, so each filter has something to leave out.
class PrintPageData : public testsupport::OnBothEngines<PrintPageFixture>
{
protected:
    PrintPageData()
    {
        entry(Income, 100, QDate(2026, 3, 1));       // first day of the range
        entry(Income, 412.5, QDate(2026, 3, 31), 2); // last day, the second member
        entry(Income, 7, QDate(2026, 2, 28));        // the day before
        entry(Income, 9, QDate(2026, 4, 1));         // the day after
        entry(Expenditure, 50, QDate(2026, 3, 15));  // the other class
        open();
    }

    // DateTimePicker14 is the start and DateTimePicker13 the end; member and class are picked by
    // their shown text.
    void choose(const QDate &from, const QDate &to, const QString &member, const QString &cls)
    {
        control<QDateEdit>("DateTimePicker14")->setDate(from);
        control<QDateEdit>("DateTimePicker13")->setDate(to);
        auto *members = control<QComboBox>("ComboBox3");
        members->setCurrentIndex(members->findText(member));
        auto *classes = control<QComboBox>("ComboBox4");
        classes->setCurrentIndex(classes->findText(cls));
    }

    widgets::DataGrid *grid() { return control<widgets::DataGrid>("DBGridEh18"); }

    // Reads each row through the grid, so it gets the displayed text, such as the date as
    // 2026-03-01.
    QStringList column(const QString &field)
    {
        QStringList cells;
        for (int row = 0; row < grid()->queryModel()->rowCount(); ++row)
            cells << grid()->cellText(row, field);
        return cells;
    }

    // Exports through the page with a save dialog that answers `chosen` with the
    // filter picked (the first, .xls, unless told).
    QByteArray exportAs(const QString &chosen, const QString &expectedFile,
                        const QString &filter = printing::PrintExportPage::xlsFilter())
    {
        // The chooser records the dialog's title and filter list and answers with chosen and
        // filter, captured by reference; click runs it before this call returns, and the next
        // exportAs replaces it.
        page->setFileChooser([&](QWidget *, const QString &title, const QString &filters) {
            asked << title << filters;
            return printing::PrintExportPage::ChosenFile {chosen, filter};
        });
        click("Button61");
        QFile file(expectedFile);
        // A file that was never written, after a cancel or a failed write, reads as empty.
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return file.readAll();
    }

    QTemporaryDir dir;
    // Title then filter list, two entries for each dialog shown.
    QStringList asked;
};

TEST_P(PrintPage, OpensOnTheFirstOfJanuaryToTodayForEveryMemberAndIncome)
{
    // Opened on 15 June 2026, the range runs from 2026-01-01 to that day.
    open(QDate(2026, 6, 15));
    EXPECT_EQ(control<QDateEdit>("DateTimePicker14")->date(), QDate(2026, 1, 1));
    EXPECT_EQ(control<QDateEdit>("DateTimePicker13")->date(), QDate(2026, 6, 15));
    auto *members = control<QComboBox>("ComboBox3");
    QStringList names;
    for (int i = 0; i < members->count(); ++i)
        names << members->itemText(i);
    EXPECT_EQ(names,
              (QStringList {QStringLiteral("全部用户"), QStringLiteral("管理员"),
                            QStringLiteral("小王")}));
    EXPECT_EQ(members->currentText(), QStringLiteral("全部用户"));
    auto *classes = control<QComboBox>("ComboBox4");
    EXPECT_EQ(classes->count(), 2);
    EXPECT_EQ(classes->currentText(), QStringLiteral("收入"));
    EXPECT_EQ(classes->itemText(1), QStringLiteral("支出"));
    auto *hint = control<QLabel>("Label1");
    EXPECT_EQ(hint->text(), QStringLiteral("先点查询"));
    EXPECT_TRUE(hint->font().bold());
    EXPECT_EQ(control<QPushButton>("Button61")->text(), QStringLiteral("导出Excel"));
    // The grid stays empty until the first query.
    EXPECT_EQ(control<widgets::DataGrid>("DBGridEh18")->queryModel()->rowCount(), 0);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_P(PrintPageData, QueryListsTheRangeWithBothEndsForAllOrOneMember)
{
    // Only the two March incomes match for everyone, as 2026-02-28 and 2026-04-01 fall outside:
    // 100 + 412.5 = 512.50; 小王 owns only the 412.5 and 管理员 the one expenditure of 50.
    struct Case
    {
        QString member;
        QString cls;
        QStringList dates;
        QString footer;
    } cases[] = {
        {QStringLiteral("全部用户"),
         QStringLiteral("收入"),
         {QStringLiteral("2026-03-01"), QStringLiteral("2026-03-31")},
         QStringLiteral("￥512.50")},
        {QStringLiteral("小王"),
         QStringLiteral("收入"),
         {QStringLiteral("2026-03-31")},
         QStringLiteral("￥412.50")},
        {QStringLiteral("管理员"),
         QStringLiteral("支出"),
         {QStringLiteral("2026-03-15")},
         QStringLiteral("￥50.00")},
    };
    for (const Case &c : cases) {
        choose(QDate(2026, 3, 1), QDate(2026, 3, 31), c.member, c.cls);
        click("Button58");
        EXPECT_EQ(column(QStringLiteral("日期")), c.dates) << c.member.toStdString();
        EXPECT_EQ(grid()->footerText(QStringLiteral("金额")), c.footer);
        EXPECT_EQ(grid()->footerText(QStringLiteral("日期")), QStringLiteral("合计:"));
    }
    // Five fields, one for each export title: 日期, 项目, 用户, 账户 and 金额.
    EXPECT_EQ(grid()->queryModel()->query().fieldCount(), 5);
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(grid()->columnWidth(c), 100);
    EXPECT_TRUE(grid()->isFooterVisible());
    EXPECT_EQ(grid()->horizontalHeader()->height(), 18);
    EXPECT_TRUE(messages.isEmpty()) << messages.texts().join(u'|').toStdString();
}

TEST_P(PrintPageData, AReversedRangeGivesAnEmptyGridWithAZeroTotal)
{
    choose(QDate(2026, 3, 31), QDate(2026, 3, 1), QStringLiteral("全部用户"),
           QStringLiteral("收入"));
    click("Button58");
    EXPECT_TRUE(column(QStringLiteral("日期")).isEmpty());
    // A reversed range matches nothing, and the zero total shows as ￥.00, with no digit before the
    // point.
    EXPECT_EQ(grid()->footerText(QStringLiteral("金额")), QStringLiteral("￥.00"));
}

TEST_P(PrintPageData, ExportWithoutAQueryWritesTheCurrentChoices)
{
    choose(QDate(2026, 3, 1), QDate(2026, 3, 31), QStringLiteral("全部用户"),
           QStringLiteral("收入"));
    // No 查询 is clicked first, so the export runs its own query on the choices; 三月 without an
    // extension gets .xls from the filter.
    const QByteArray bytes
        = exportAs(dir.filePath(QStringLiteral("三月")), dir.filePath(QStringLiteral("三月.xls")));
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[0], QStringLiteral("导出Excel"));
    // .xls first, so it stays the format picked unless the user changes it.
    EXPECT_EQ(
        asked[1].split(QStringLiteral(";;")),
        (QStringList {QStringLiteral("Excel表格 (*.xls)"), printing::PrintExportPage::xlsxFilter(),
                      printing::PrintExportPage::csvFilter()}));
    ASSERT_FALSE(bytes.isEmpty());
    const QVector<SheetRecord> r = readRecords(bytes);
    // BOF, the code page, five titles, two rows of five, the footer, EOF.
    ASSERT_EQ(r.size(), 2 + 5 + 10 + 5 + 1);
    EXPECT_EQ(r.first().type, 0x0809);
    EXPECT_EQ(r.last().type, 0x000A);
    EXPECT_EQ(r[2].text, printing::labelBytes(QStringLiteral("日期")));
    EXPECT_EQ(r[7].text, QByteArray("2026-03-01"));
    // 0x0203 is the NUMBER record; 0x0204 below is a LABEL, here the footer's empty text.
    EXPECT_EQ(r[11].type, 0x0203); // the amount is a number
    EXPECT_EQ(r[11].number, 100);
    EXPECT_EQ(r[14].text, printing::labelBytes(QStringLiteral("小王")));
    EXPECT_EQ(r[16].number, 412.5);
    EXPECT_EQ((std::pair {r[17].row, r[17].column}), (std::pair {3, 0}));
    EXPECT_EQ(r[17].text, printing::labelBytes(QStringLiteral("合计:")));
    EXPECT_EQ(r[18].type, 0x0204);
    EXPECT_TRUE(r[18].text.isEmpty());
    EXPECT_EQ(r[21].type, 0x0203);
    EXPECT_EQ(r[21].number, 512.5);
    // The export queried: the grid shows what the file holds.
    EXPECT_EQ(column(QStringLiteral("日期")).size(), 2);
    EXPECT_TRUE(messages.isEmpty()) << messages.texts().join(u'|').toStdString();
}

TEST_P(PrintPageData, AnEmptyResultExportsTitlesAndFooterOnly)
{
    // 2025 holds no entries, so only titles and footer are written: 2 + 5 + 5 + 1 records, with
    // the footer on row 1 and a zero total.
    choose(QDate(2025, 1, 1), QDate(2025, 12, 31), QStringLiteral("小王"), QStringLiteral("支出"));
    const QString path = dir.filePath(QStringLiteral("empty.xls"));
    const QVector<SheetRecord> r = readRecords(exportAs(path, path));
    ASSERT_EQ(r.size(), 2 + 5 + 5 + 1);
    EXPECT_EQ(r[7].row, 1);
    EXPECT_EQ(r[7].text, printing::labelBytes(QStringLiteral("合计:")));
    EXPECT_EQ(r[11].type, 0x0203);
    EXPECT_EQ(r[11].number, 0);
}

// The filter picks the format; a name without the filter's extension gets it.
TEST_P(PrintPageData, TheFilterPicksTheFormatAndItsEnding)
{
    using Page = printing::PrintExportPage;
    // The filter, not the name, picks the format: 六月.xlsx under the .xls filter becomes
    // 六月.xlsx.xls, while an ending that matches in any case is kept. With no choice made the range
    // is 2026-01-01 to 2026-06-15, so the CSV's first row is the 2026-02-28 income.
    struct Case
    {
        QString chosen;
        QString filter;
        QString written;
        QByteArray head;
    } cases[] = {
        {QStringLiteral("三月.xls"), Page::xlsFilter(), QStringLiteral("三月.xls"),
         QByteArray::fromHex("0908")},
        {QStringLiteral("四月.XLS"), Page::xlsFilter(), QStringLiteral("四月.XLS"),
         QByteArray::fromHex("0908")},
        {QStringLiteral("五月"), Page::xlsFilter(), QStringLiteral("五月.xls"),
         QByteArray::fromHex("0908")},
        {QStringLiteral("六月.xlsx"), Page::xlsFilter(), QStringLiteral("六月.xlsx.xls"),
         QByteArray::fromHex("0908")},
        {QStringLiteral("七月"), Page::xlsxFilter(), QStringLiteral("七月.xlsx"),
         QByteArrayLiteral("PK\x03\x04")},
        {QStringLiteral("八月.XLSX"), Page::xlsxFilter(), QStringLiteral("八月.XLSX"),
         QByteArrayLiteral("PK\x03\x04")},
        {QStringLiteral("九月"), Page::csvFilter(), QStringLiteral("九月.csv"),
         QByteArrayLiteral("\xEF\xBB\xBF日期,项目,用户,账户,金额\r\n2026-02-28,")},
        {QStringLiteral("十月.csv"), Page::csvFilter(), QStringLiteral("十月.csv"),
         QByteArrayLiteral("\xEF\xBB\xBF")},
    };
    for (const Case &c : cases) {
        EXPECT_TRUE(
            exportAs(dir.filePath(c.chosen), dir.filePath(c.written), c.filter).startsWith(c.head))
            << c.chosen.toStdString();
    }
    // A name that already had the filter's ending did not get it twice.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("三月.xls.xls"))));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("八月.XLSX.xlsx"))));
    EXPECT_TRUE(messages.isEmpty()) << messages.texts().join(u'|').toStdString();
}

// A name that code page 936 lacks is written as '?' in the .xls, and the user is
// told and pointed to the .xlsx, which keeps it.
TEST_P(PrintPageData, TheXlsSaysHowManyCellsLostCharacters)
{
    // Member 3's name holds an emoji that code page 936 lacks; two entries give two member cells
    // with a '?'.
    db.exec(QStringLiteral("insert into s_user (id, sys_name, sys_pwd) values (3, :n, '')"),
            {{QStringLiteral("n"), QStringLiteral("小😀")}});
    entry(Income, 1, QDate(2026, 3, 2), 3);
    entry(Income, 2, QDate(2026, 3, 3), 3);
    choose(QDate(2026, 3, 1), QDate(2026, 3, 31), QStringLiteral("全部用户"),
           QStringLiteral("收入"));
    const QString xls = dir.filePath(QStringLiteral("a.xls"));
    const QVector<SheetRecord> r = readRecords(exportAs(xls, xls));
    ASSERT_FALSE(r.isEmpty());
    // Index 14 is row 2's member column: rows run in date order, 2026-03-01 and then member 3's
    // 2026-03-02.
    EXPECT_EQ(r[14].text, printing::labelBytes(QStringLiteral("小?")));
    EXPECT_EQ(messages.messages(),
              (QVector<widgets::ScriptedMessageService::Message> {
                  {Kind::Notice,
                   QStringLiteral("有 2 个单元格含有 .xls 文件无法保存的字符，已替换为“?”。"
                                  "要保留这些字符，请导出为 .xlsx 文件。")}}));

    // The notice belongs to the .xls alone: the .csv keeps 小😀 whole and the .xlsx shows no
    // message.
    messages.clear();
    const QString csv = dir.filePath(QStringLiteral("a.csv"));
    EXPECT_TRUE(QString::fromUtf8(exportAs(csv, csv, printing::PrintExportPage::csvFilter()))
                    .contains(QStringLiteral(",小😀,")));
    const QString xlsx = dir.filePath(QStringLiteral("a.xlsx"));
    EXPECT_FALSE(exportAs(xlsx, xlsx, printing::PrintExportPage::xlsxFilter()).isEmpty());
    EXPECT_TRUE(messages.isEmpty()) << messages.texts().join(u'|').toStdString();
}

TEST_F(PrintPageData, CancellingTheSaveDialogWritesNothing)
{
    // An empty name answers as a cancelled dialog: nothing is written and nothing is said.
    exportAs(QString(), QString());
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(PrintPageData, AFileThatCannotBeWrittenIsReported)
{
    // The folder does not exist, so the write fails and exactly one GeneralError is shown.
    const QString path = dir.filePath(QStringLiteral("no-such-folder/x.xls"));
    exportAs(path, path);
    ASSERT_EQ(messages.messages().size(), 1);
    EXPECT_EQ(messages.messages()[0].kind, Kind::GeneralError);
}

TEST_P(PrintPage, AMemberNameWithAQuoteIsQueriedAndExported)
{
    // Both kinds of quote in a name must reach the query and the file unchanged.
    db.exec(QStringLiteral("insert into s_user (id, sys_name, sys_pwd) values (3, :n, '')"),
            {{QStringLiteral("n"), QStringLiteral("O'Neil \"小\"")}});
    entry(Income, 25, QDate(2026, 5, 1), 3);
    open();
    auto *members = control<QComboBox>("ComboBox3");
    members->setCurrentIndex(members->findText(QStringLiteral("O'Neil \"小\"")));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("q.xls"));
    page->setFileChooser([&](QWidget *, const QString &, const QString &) {
        return printing::PrintExportPage::ChosenFile {path, printing::PrintExportPage::xlsFilter()};
    });
    click("Button61");
    EXPECT_TRUE(messages.isEmpty()) << messages.texts().join(u'|').toStdString();
    const QVector<SheetRecord> r = [&] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? readRecords(file.readAll())
                                              : QVector<SheetRecord>();
    }();
    // Only member 3 is chosen, so one row: 2 + 5 titles + 5 + 5 footer + 1; index 9 is that row's
    // member column.
    ASSERT_EQ(r.size(), 2 + 5 + 5 + 5 + 1);
    EXPECT_EQ(r[9].text, printing::labelBytes(QStringLiteral("O'Neil \"小\"")));
}

// Names often hold characters that GBK has and the older GB2312 lacks; the file
// must carry their two bytes, not a question mark.
TEST_P(PrintPageData, NamesWithGbkOnlyCharactersAreWrittenWhole)
{
    const struct
    {
        QString member;
        QDate day;
        QByteArray bytes;
    } cases[] = {
        {QStringLiteral("王喆"), QDate(2026, 5, 1), QByteArray::fromHex("cdf586b4")},
        {QStringLiteral("朱镕基"), QDate(2026, 5, 2), QByteArray::fromHex("d6ece946bbf9")},
        {QStringLiteral("李堃"), QDate(2026, 5, 3), QByteArray::fromHex("c0ee88d2")},
    };
    // Ids from 10 keep clear of members 1 and 2, and each case's day sets its row in date order.
    int id = 10;
    for (const auto &c : cases) {
        db.exec(QStringLiteral("insert into s_user (id, sys_name, sys_pwd) values (:i, :n, '')"),
                {{QStringLiteral("i"), id}, {QStringLiteral("n"), c.member}});
        entry(Income, 1, c.day, id++);
    }
    choose(QDate(2026, 5, 1), QDate(2026, 5, 31), QStringLiteral("全部用户"),
           QStringLiteral("收入"));
    const QString path = dir.filePath(QStringLiteral("names.xls"));
    const QVector<SheetRecord> r = readRecords(exportAs(path, path));
    EXPECT_TRUE(messages.isEmpty()) << messages.texts().join(u'|').toStdString();

    // The member column (用户, the third) of the rows, in date order.
    const auto cellAt = [&](int row, int column) {
        for (const SheetRecord &record : r)
            if (record.row == row && record.column == column)
                return record;
        // A cell not found gives a default SheetRecord for the checks below to reject.
        return SheetRecord {};
    };
    // The title in code page 936, showing the member column is the third before its rows are read.
    ASSERT_EQ(cellAt(0, 2).text, QByteArray::fromHex("d3c3bba7")); // 用户
    int row = 1;
    for (const auto &c : cases) {
        const SheetRecord cell = cellAt(row++, 2);
        EXPECT_EQ(cell.type, 0x0204) << c.member.toStdString();
        EXPECT_EQ(cell.text, c.bytes) << c.member.toStdString();
    }
}

} // namespace

namespace {

// The frame's side of the import button: it records the call and books what a bill
// would have brought in.
class ImportingShell final : public widgets::ShellServices
{
public:
    // Run by openBillImport, standing in for what a bill import books.
    std::function<void()> book;
    QList<QWidget *> parents;

    // Records the parent first, then books, so the test sees both the call and its effect.
    void openBillImport(QWidget *parent) override
    {
        parents << parent;
        if (book)
            book();
    }
};

class PrintPageImport : public testsupport::OnBothEngines<PrintPageFixture>
{
protected:
    ImportingShell frame;
};

TEST_P(PrintPageImport, TheImportButtonAsksTheFrameThenListsWhatWasBooked)
{
    // The booked entry falls on 2026-02-01, inside the default range up to 2026-06-15, so the
    // listing after the import shows it.
    frame.book = [this] { entry(Income, 30, QDate(2026, 2, 1)); };
    // Installed before open, so the opened page has this frame to call.
    shell = &frame;
    open();
    click("btnImportBill");
    EXPECT_EQ(frame.parents, QList<QWidget *> {page.get()});
    auto *grid = control<widgets::DataGrid>("DBGridEh18");
    ASSERT_EQ(grid->queryModel()->rowCount(), 1);
    EXPECT_EQ(grid->cellText(0, QStringLiteral("日期")), QStringLiteral("2026-02-01"));
    EXPECT_EQ(grid->footerText(QStringLiteral("金额")), QStringLiteral("￥30.00"));
    EXPECT_TRUE(messages.isEmpty()) << messages.texts().join(u'|').toStdString();
}

// Each fixture runs once for each engine from bothEngines, named by engineTestName.
INSTANTIATE_TEST_SUITE_P(Engines, PrintPage, testsupport::bothEngines(),
                         testsupport::engineTestName);
INSTANTIATE_TEST_SUITE_P(Engines, PrintPageData, testsupport::bothEngines(),
                         testsupport::engineTestName);
INSTANTIATE_TEST_SUITE_P(Engines, PrintPageImport, testsupport::bothEngines(),
                         testsupport::engineTestName);

} // namespace
