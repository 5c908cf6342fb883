#pragma once

#include "biff_writer.h"
#include "store/class_letter.h"
#include "store/money.h"
#include "store/statement.h"

#include <QDate>
#include <QString>
#include <QVector>
#include <optional>

namespace store {
class Query;
}

// The entry list of the print and export page, as a statement and as a worksheet.
// The page and the command-line exporter share it, so both write the same file.
namespace printing {

// The member list's first item: every member.
inline const QString AllMembers = QStringLiteral("全部用户");
inline const QString IncomeText = QStringLiteral("收入");
inline const QString ExpenditureText = QStringLiteral("支出");
// The first column's footer, and the column whose sum the footer shows.
inline const QString FooterLabel = QStringLiteral("合计:");
inline const QString AmountField = QStringLiteral("金额");

// What the page's bar says: a date range, a class and a member list text.
struct EntryChoice
{
    QDate from;
    QDate to;
    store::EntryClass entryClass = store::EntryClass::Income;
    QString memberText; // "全部用户" gives every member
};

// The class a class list text names: expenditure for "支出", income for anything else.
store::EntryClass entryClassOf(const QString &classText);
store::Statement entryStatement(const EntryChoice &choice);

// A query's rows as a worksheet: the field names as titles; empty values blank,
// numeric fields as numbers, everything else as the text it shows (dates yyyy-MM-dd);
// a footer of texts with the sum of one column.
class QuerySheet final : public SheetSource
{
public:
    QuerySheet(const store::Query &query, const QString &firstColumnFooter,
               const QString &sumField);

    int columnCount() const override;
    int rowCount() const override;
    QString title(int column) const override;
    SheetCell cell(int row, int column) const override;
    SheetCell footer(int column) const override;

private:
    const store::Query &m_query;
    QString m_firstFooter;
    int m_sumColumn;
    store::Money m_sum;
};

// The entry list's worksheet: "合计:" under the first column, the amount sum under 金额.
QuerySheet entrySheet(const store::Query &query);

// The file formats of the export.
enum class SheetFormat {
    Xls,  // the old Excel stream: texts in code page 936
    Xlsx, // Office Open XML workbook: any text
    Csv,  // UTF-8 comma-separated text
};

// The format a file name's extension names (any case); empty for any other name.
std::optional<SheetFormat> formatOfFileName(const QString &path);
// The extension of a format, with its dot: ".xls", ".xlsx", ".csv".
QString extensionOf(SheetFormat format);

// What an export did beyond writing the file.
struct ExportReport
{
    int changedCells = 0; // .xls only: texts with characters written as '?'
};

// Writes the entry list to the file in the format, replacing the file only once it
// is complete. Throws SheetError when the rows do not fit or the file cannot be written.
ExportReport exportEntries(const store::Query &query, const QString &path,
                           SheetFormat format = SheetFormat::Xls);

// The file name to write for a name chosen in a save dialog: the format's extension
// is added unless the name already ends in it (in any case).
QString exportFileName(const QString &chosen, SheetFormat format = SheetFormat::Xls);

} // namespace printing
