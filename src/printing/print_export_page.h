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

    // The save dialog: returns the chosen file name, or "" when cancelled. Tests put
    // in their own so that no real dialog opens.
    using FileChooser
        = std::function<QString(QWidget *parent, const QString &title, const QString &filter)>;
    void setFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }
    static QString dialogTitle() { return QStringLiteral("导出Excel"); }
    static QString dialogFilter() { return QStringLiteral("Excel表格 (*.xls)"); }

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
