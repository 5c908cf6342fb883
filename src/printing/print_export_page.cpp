/*
 * Builds the print and export page: a bar with a date range, a member list, an income or
 * expenditure list and four buttons, above a read-only grid bound to the entries query. Each
 * button runs through connectGuarded with the page's message service. Query reopens the entries
 * for the bar's choices and sets the column widths and the footer total. Print hands the grid to a
 * GridPrinter preview, export queries again and writes the rows to a file in the format picked in
 * the save dialog, and import opens the shell's bill import and then lists again.
 */
#include "print_export_page.h"

#include "entry_sheet.h"
#include "grid_printer.h"
#include "printing_statements.h"

#include "store/clock.h"
#include "store/query.h"
#include "widgets/data_grid.h"
#include "widgets/guard.h"
#include "widgets/message_service.h"
#include "widgets/page_kit.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace printing {
namespace {

// The default FileChooser: a cancelled dialog leaves `name` empty, and `filter` receives the exact
// text of the filter the user picked, which exportWorksheet compares against the page's filter
// strings.
PrintExportPage::ChosenFile chooseWithDialog(QWidget *parent, const QString &title,
                                             const QString &filters)
{
    PrintExportPage::ChosenFile chosen;
    chosen.name = QFileDialog::getSaveFileName(parent, title, QString(), filters, &chosen.filter);
    return chosen;
}

// Not editable, so currentText is always one of the items that loadChoices adds.
QComboBox *pickList(const QString &name, int width, QWidget *parent)
{
    auto *list = new QComboBox(parent);
    list->setObjectName(name);
    list->setEditable(false);
    list->setMinimumWidth(width);
    return list;
}

} // namespace

// Both queries are children of the page and are deleted with it. The bar and the grid must exist
// before the layout adds them and before the buttons are connected.
PrintExportPage::PrintExportPage(const widgets::PageContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_chooseFile(&chooseWithDialog)
    , m_entries(new store::Query(context.db, this))
    , m_members(new store::Query(context.db, this))
{
    setObjectName(QStringLiteral("f_dayin"));
    m_entries->setObjectName(QStringLiteral("ADOQuery35"));
    resize(773, 486);
    buildBar();
    buildGrid();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addWidget(m_bar);
    layout->addWidget(m_entryGrid);

    widgets::MessageService &messages = m_context.messages;
    widgets::connectGuarded(m_queryButton, &QPushButton::clicked, this, messages,
                            [this] { listEntries(); });
    widgets::connectGuarded(m_printButton, &QPushButton::clicked, this, messages,
                            [this] { previewPrint(); });
    widgets::connectGuarded(m_exportButton, &QPushButton::clicked, this, messages,
                            [this] { exportWorksheet(); });
    widgets::connectGuarded(m_importButton, &QPushButton::clicked, this, messages,
                            [this] { importBill(); });

    // Runs last, once the lists and date pickers it fills exist.
    widgets::runGuarded(messages, [this] { loadChoices(); });
}

PrintExportPage::~PrintExportPage() = default;

void PrintExportPage::buildBar()
{
    m_bar = new QWidget(this);
    m_bar->setObjectName(QStringLiteral("Panel1"));
    m_fromDate = widgets::makeDatePicker(QStringLiteral("DateTimePicker14"), m_bar);
    m_toDate = widgets::makeDatePicker(QStringLiteral("DateTimePicker13"), m_bar);
    m_memberList = pickList(QStringLiteral("ComboBox3"), 96, m_bar);
    m_classList = pickList(QStringLiteral("ComboBox4"), 64, m_bar);
    m_queryButton = widgets::toolButton(QStringLiteral("Button58"), QStringLiteral("查询"), m_bar);
    m_printButton = widgets::toolButton(QStringLiteral("Button59"), QStringLiteral("打印"), m_bar);
    m_exportButton
        = widgets::toolButton(QStringLiteral("Button61"), QStringLiteral("导出Excel"), m_bar);
    m_importButton
        = widgets::toolButton(QStringLiteral("btnImportBill"), QStringLiteral("导入账单"), m_bar);
    m_hintLabel = new QLabel(QStringLiteral("先点查询"), m_bar);
    m_hintLabel->setObjectName(QStringLiteral("Label1"));
    QFont bold = m_hintLabel->font();
    bold.setBold(true);
    m_hintLabel->setFont(bold);

    // The buttons sit in a row of their own, so another one joins them at the end.
    auto *row = new QHBoxLayout(m_bar);
    row->setContentsMargins(4, 4, 4, 2);
    row->setSpacing(6);
    row->addWidget(new QLabel(QStringLiteral("从"), m_bar));
    row->addWidget(m_fromDate);
    row->addWidget(new QLabel(QStringLiteral("到"), m_bar));
    row->addWidget(m_toDate);
    row->addWidget(m_memberList);
    row->addWidget(m_classList);
    row->addWidget(m_queryButton);
    row->addWidget(m_printButton);
    row->addWidget(m_exportButton);
    row->addWidget(m_importButton);
    row->addStretch();
    row->addWidget(m_hintLabel);
}

void PrintExportPage::buildGrid()
{
    // The printer takes the grid only after setQuery, and it reads the grid's rows when it prints,
    // so it always prints what the last listEntries showed.
    m_entryGrid = new widgets::DataGrid(m_context.messages, this);
    m_entryGrid->setObjectName(QStringLiteral("DBGridEh18"));
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(13);
    m_entryGrid->setFont(font);
    m_entryGrid->setReadOnly(true);
    m_entryGrid->setRowIndicator(true);
    m_entryGrid->horizontalHeader()->setFixedHeight(18);
    m_entryGrid->setShowGrid(true);
    m_entryGrid->setQuery(m_entries);
    m_printer = new GridPrinter(m_entryGrid, this);
    m_printer->setObjectName(QStringLiteral("PrintDBGridEh1"));
}

void PrintExportPage::loadChoices()
{
    // The "all members" item comes first and is selected, so by default a query covers every
    // member. The member names follow in the order the query returns them.
    m_members->open(sql::memberNames());
    m_memberList->addItem(AllMembers);
    for (int row = 0; row < m_members->recordCount(); ++row)
        m_memberList->addItem(m_members->value(row, 0).toString());
    m_memberList->setCurrentIndex(0);
    m_classList->addItems({IncomeText, ExpenditureText});
    m_classList->setCurrentIndex(0);
    // The range starts at January 1 of the clock's current year and ends on the clock's today, so
    // on a first query it covers the current year up to now.
    const QDate today = m_context.clock.today();
    m_fromDate->setDate(QDate(today.year(), 1, 1));
    m_toDate->setDate(today);
}

// Lists the entries of the bar's choices, with the total under the amounts.
void PrintExportPage::listEntries()
{
    // Closed before it is reopened, so a second query replaces the rows instead of adding to them.
    m_entries->close();
    m_entries->open(
        entryStatement({m_fromDate->date(), m_toDate->date(),
                        entryClassOf(m_classList->currentText()), m_memberList->currentText()}));
    // Every field is given a width of 100 on each query, and applyColumns then applies those
    // widths to the grid.
    for (int c = 0; c < m_entries->fieldCount(); ++c)
        m_entryGrid->column(m_entries->fieldInfo(c).name).width = 100;
    m_entryGrid->applyColumns();
    m_entryGrid->setFooterColor(widgets::colors::FooterYellow);
    m_entryGrid->setFooterVisible(true);
    // With no fields there is no first column to carry the label; the sum is still requested for
    // the amount field.
    if (m_entries->fieldCount() > 0)
        m_entryGrid->setFooterText(m_entries->fieldInfo(0).name, FooterLabel);
    m_entryGrid->setFooterSum(AmountField, widgets::DisplayFormat::Money);
}

// The frame opens the import; the list then shows what it booked.
void PrintExportPage::importBill()
{
    // Lists again with the bar's current choices, so any booked entries that fall outside that
    // range stay hidden.
    m_context.shell.openBillImport(this);
    listEntries();
}

void PrintExportPage::previewPrint()
{
    // Every page is laid out before the preview shows: long lists take a moment.
    const bool shown = widgets::runSilently([this] {
        const widgets::BusyCursor busy;
        m_printer->preview(this);
    });
    if (!shown)
        m_context.messages.notice(QStringLiteral("请先设置默认打印机!"));
}

QString PrintExportPage::dialogFilters()
{
    // Joined with ";;", the separator the save dialog expects. The .xls filter comes first, so it
    // is selected unless the user changes it.
    return xlsFilter() + QStringLiteral(";;") + xlsxFilter() + QStringLiteral(";;") + csvFilter();
}

// Queries first, so the file always holds what the bar now says. The dialog's filter
// picks the format; a name without its extension gets it.
void PrintExportPage::exportWorksheet()
{
    // If the query throws, the guard reports it and no dialog opens.
    listEntries();
    const ChosenFile chosen = m_chooseFile(this, dialogTitle(), dialogFilters());
    if (chosen.name.isEmpty())
        return;
    // The filter is matched by its exact text. Anything else, including an empty filter, falls
    // through to .xls.
    const SheetFormat format = chosen.filter == xlsxFilter() ? SheetFormat::Xlsx
        : chosen.filter == csvFilter()                       ? SheetFormat::Csv
                                                             : SheetFormat::Xls;
    const ExportReport report
        = exportEntries(*m_entries, exportFileName(chosen.name, format), format);
    // Only the .xls path reports replaced characters; a count of 0 means every cell was kept as it
    // was.
    if (report.changedCells > 0)
        m_context.messages.notice(
            QStringLiteral("有 %1 个单元格含有 .xls 文件无法保存的字符，已替换为“?”。"
                           "要保留这些字符，请导出为 .xlsx 文件。")
                .arg(report.changedCells));
}

} // namespace printing
