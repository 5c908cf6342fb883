#pragma once

#include "widgets/page_context.h"

#include <QWidget>
#include <functional>

class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;

namespace store {
class Query;
}
namespace widgets {
class DataGrid;
}

namespace printing {

class GridPrinter;

// The print and export page: the income or expenditure entries of a date range, for
// every member or one, in a grid with a total; printed through a preview window or
// written as an Excel worksheet.
class PrintExportPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PrintExportPage)
public:
    PrintExportPage(const widgets::PageContext &context, QWidget *parent = nullptr);
    ~PrintExportPage() override;

    // The save dialog: the chosen file name ("" when cancelled) and the filter picked
    // from `filters` (";;" between them). Tests put in their own so that no real
    // dialog opens.
    struct ChosenFile
    {
        QString name;
        QString filter;
    };
    using FileChooser
        = std::function<ChosenFile(QWidget *parent, const QString &title, const QString &filters)>;
    void setFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }
    static QString dialogTitle() { return QStringLiteral("导出Excel"); }
    // The formats offered, .xls first: it is the one picked unless the user changes it.
    static QString xlsFilter() { return QStringLiteral("Excel表格 (*.xls)"); }
    static QString xlsxFilter() { return QStringLiteral("Excel工作簿，可保存任何文字 (*.xlsx)"); }
    static QString csvFilter() { return QStringLiteral("CSV文件，UTF-8 (*.csv)"); }
    static QString dialogFilters();

private:
    void buildBar();
    void buildGrid();
    void loadChoices();
    void listEntries();
    void previewPrint();
    void exportWorksheet();
    void importBill();

    widgets::PageContext m_context;
    FileChooser m_chooseFile;

    store::Query *m_entries;
    store::Query *m_members; // the member names
    QWidget *m_bar = nullptr;
    QDateEdit *m_fromDate = nullptr;
    QDateEdit *m_toDate = nullptr;
    QComboBox *m_memberList = nullptr;
    QComboBox *m_classList = nullptr;
    QPushButton *m_queryButton = nullptr;
    QPushButton *m_printButton = nullptr;
    QPushButton *m_exportButton = nullptr;
    QPushButton *m_importButton = nullptr;
    QLabel *m_hintLabel = nullptr;
    widgets::DataGrid *m_entryGrid = nullptr;
    GridPrinter *m_printer = nullptr;
};

} // namespace printing
