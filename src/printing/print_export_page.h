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
    // Opens the bill import; the import dialog unless a test hands in another.
    void setImportOpener(std::function<void()> opener) { m_openImport = std::move(opener); }

private:
    void buildBar();
    void buildGrid();
    void FormCreate();
    void Button58Click();
    void Button59Click();
    void Button61Click();

    widgets::PageContext m_context;
    FileChooser m_chooseFile;
    std::function<void()> m_openImport;

    store::Query *ADOQuery35; // the entries
    store::Query *m_members;  // the member names
    QWidget *Panel1 = nullptr;
    QDateEdit *DateTimePicker14 = nullptr;
    QDateEdit *DateTimePicker13 = nullptr;
    QComboBox *ComboBox3 = nullptr;
    QComboBox *ComboBox4 = nullptr;
    QPushButton *Button58 = nullptr;
    QPushButton *Button59 = nullptr;
    QPushButton *Button61 = nullptr;
    QPushButton *m_importBill = nullptr; // 导入账单
    QLabel *Label1 = nullptr;
    widgets::DataGrid *DBGridEh18 = nullptr;
    GridPrinter *PrintDBGridEh1 = nullptr;
};

} // namespace printing
