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

#include "billimport/import_dialog.h"
#include <QVBoxLayout>

namespace printing {
namespace {

QString chooseWithDialog(QWidget *parent, const QString &title, const QString &filter)
{
    return QFileDialog::getSaveFileName(parent, title, QString(), filter);
}

QComboBox *pickList(const QString &name, int width, QWidget *parent)
{
    auto *list = new QComboBox(parent);
    list->setObjectName(name);
    list->setEditable(false);
    list->setMinimumWidth(width);
    return list;
}

} // namespace

PrintExportPage::PrintExportPage(const widgets::PageContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_chooseFile(&chooseWithDialog)
    , ADOQuery35(new store::Query(context.db, this))
    , m_members(new store::Query(context.db, this))
{
    setObjectName(QStringLiteral("f_dayin"));
    ADOQuery35->setObjectName(QStringLiteral("ADOQuery35"));
    resize(773, 486);
    buildBar();
    buildGrid();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addWidget(Panel1);
    layout->addWidget(DBGridEh18);

    widgets::MessageService &messages = m_context.messages;
    widgets::connectGuarded(Button58, &QPushButton::clicked, this, messages,
                            [this] { Button58Click(); });
    widgets::connectGuarded(Button59, &QPushButton::clicked, this, messages,
                            [this] { Button59Click(); });
    widgets::connectGuarded(Button61, &QPushButton::clicked, this, messages,
                            [this] { Button61Click(); });
    m_openImport = [this] {
        billimport::BillImportDialog dialog(m_context, this);
        dialog.exec();
        // The list shows what the import booked.
        Button58Click();
    };
    widgets::connectGuarded(m_importBill, &QPushButton::clicked, this, messages,
                            [this] { m_openImport(); });

    widgets::runGuarded(messages, [this] { FormCreate(); });
}

PrintExportPage::~PrintExportPage() = default;

void PrintExportPage::buildBar()
{
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    DateTimePicker14 = widgets::makeDatePicker(QStringLiteral("DateTimePicker14"), Panel1);
    DateTimePicker13 = widgets::makeDatePicker(QStringLiteral("DateTimePicker13"), Panel1);
    ComboBox3 = pickList(QStringLiteral("ComboBox3"), 96, Panel1);
    ComboBox4 = pickList(QStringLiteral("ComboBox4"), 64, Panel1);
    Button58 = widgets::toolButton(QStringLiteral("Button58"), QStringLiteral("查询"), Panel1);
    Button59 = widgets::toolButton(QStringLiteral("Button59"), QStringLiteral("打印"), Panel1);
    Button61 = widgets::toolButton(QStringLiteral("Button61"), QStringLiteral("导出Excel"), Panel1);
    m_importBill
        = widgets::toolButton(QStringLiteral("btnImportBill"), QStringLiteral("导入账单"), Panel1);
    Label1 = new QLabel(QStringLiteral("先点查询"), Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);

    // The buttons sit in a row of their own, so another one joins them at the end.
    auto *row = new QHBoxLayout(Panel1);
    row->setContentsMargins(4, 4, 4, 2);
    row->setSpacing(6);
    row->addWidget(new QLabel(QStringLiteral("从"), Panel1));
    row->addWidget(DateTimePicker14);
    row->addWidget(new QLabel(QStringLiteral("到"), Panel1));
    row->addWidget(DateTimePicker13);
    row->addWidget(ComboBox3);
    row->addWidget(ComboBox4);
    row->addWidget(Button58);
    row->addWidget(Button59);
    row->addWidget(Button61);
    row->addWidget(m_importBill);
    row->addStretch();
    row->addWidget(Label1);
}

void PrintExportPage::buildGrid()
{
    DBGridEh18 = new widgets::DataGrid(m_context.messages, this);
    DBGridEh18->setObjectName(QStringLiteral("DBGridEh18"));
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(13);
    DBGridEh18->setFont(font);
    DBGridEh18->setReadOnly(true);
    DBGridEh18->setRowIndicator(true);
    DBGridEh18->horizontalHeader()->setFixedHeight(18);
    DBGridEh18->setShowGrid(true);
    DBGridEh18->setQuery(ADOQuery35);
    PrintDBGridEh1 = new GridPrinter(DBGridEh18, this);
    PrintDBGridEh1->setObjectName(QStringLiteral("PrintDBGridEh1"));
}

void PrintExportPage::FormCreate()
{
    m_members->open(sql::memberNames());
    ComboBox3->addItem(AllMembers);
    for (int row = 0; row < m_members->recordCount(); ++row)
        ComboBox3->addItem(m_members->value(row, 0).toString());
    ComboBox3->setCurrentIndex(0);
    ComboBox4->addItems({IncomeText, ExpenditureText});
    ComboBox4->setCurrentIndex(0);
    const QDate today = m_context.clock.today();
    DateTimePicker14->setDate(QDate(today.year(), 1, 1));
    DateTimePicker13->setDate(today);
}

// Lists the entries of the bar's choices, with the total under the amounts.
void PrintExportPage::Button58Click()
{
    ADOQuery35->close();
    ADOQuery35->open(entryStatement({DateTimePicker14->date(), DateTimePicker13->date(),
                                     ComboBox4->currentText(), ComboBox3->currentText()}));
    for (int c = 0; c < ADOQuery35->fieldCount(); ++c)
        DBGridEh18->column(ADOQuery35->fieldInfo(c).name).width = 100;
    DBGridEh18->applyColumns();
    DBGridEh18->setFooterColor(widgets::colors::FooterYellow);
    DBGridEh18->setFooterVisible(true);
    if (ADOQuery35->fieldCount() > 0)
        DBGridEh18->setFooterText(ADOQuery35->fieldInfo(0).name, FooterLabel);
    DBGridEh18->setFooterSum(AmountField, widgets::DisplayFormat::Money);
}

void PrintExportPage::Button59Click()
{
    // Every page is laid out before the preview shows: long lists take a moment.
    const bool shown = widgets::runSilently([this] {
        const widgets::BusyCursor busy;
        PrintDBGridEh1->preview(this);
    });
    if (!shown)
        m_context.messages.notice(QStringLiteral("请先设置默认打印机!"));
}

// Queries first, so the file always holds what the bar now says.
void PrintExportPage::Button61Click()
{
    Button58Click();
    const QString chosen = m_chooseFile(this, dialogTitle(), dialogFilter());
    if (chosen.isEmpty())
        return;
    exportEntries(*ADOQuery35, worksheetFileName(chosen));
}

} // namespace printing
