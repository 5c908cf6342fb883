/*
 * Turns the print page's choice into a statement, and a query's rows into a SheetSource that is
 * written as .xls, .xlsx or .csv. QuerySheet keeps a reference to the query, so the query must
 * outlive the sheet. The sum of one column is taken once, in the constructor, and footer shows it.
 * exportEntries builds all the bytes in memory before it opens the file, and QSaveFile replaces
 * the target only on commit.
 */
#include "entry_sheet.h"

#include "printing_statements.h"
#include "store/query.h"

#include "csv_writer.h"
#include "xlsx_writer.h"

#include <QFileInfo>
#include <QSaveFile>

namespace printing {

store::EntryClass entryClassOf(const QString &classText)
{
    // Only the exact text "支出" gives expenditure; an empty or unknown text gives income.
    return classText == ExpenditureText ? store::EntryClass::Expenditure
                                        : store::EntryClass::Income;
}

store::Statement entryStatement(const EntryChoice &choice)
{
    // The member text is compared exactly with "全部用户"; any other text is passed on as one member's
    // name.
    if (choice.memberText == AllMembers)
        return sql::entriesOfAll(choice.from, choice.to, choice.entryClass);
    return sql::entriesOfMember(choice.from, choice.to, choice.entryClass, choice.memberText);
}

QuerySheet::QuerySheet(const store::Query &query, const QString &firstColumnFooter,
                       const QString &sumField)
    : m_query(query), m_firstFooter(firstColumnFooter), m_sumColumn(query.fieldIndex(sumField))
{
    // When the sum field is absent, m_sumColumn is -1, the sum stays unset and no footer column
    // matches it.
    if (m_sumColumn < 0)
        return;
    // Summed exactly, as the grid's footer sums.
    for (int row = 0; row < query.recordCount(); ++row)
        m_sum += store::Money::fromVariant(query.value(row, m_sumColumn)).value_or(store::Money());
}

int QuerySheet::columnCount() const
{
    return m_query.fieldCount();
}

int QuerySheet::rowCount() const
{
    return m_query.recordCount();
}

QString QuerySheet::title(int column) const
{
    return m_query.fieldInfo(column).name;
}

SheetCell QuerySheet::cell(int row, int column) const
{
    const QVariant value = m_query.value(row, column);
    // Both invalid and null values become blank cells before the kind is looked at.
    if (!value.isValid() || value.isNull())
        return SheetCell::blank();
    switch (m_query.fieldInfo(column).kind) {
    case store::FieldKind::Integer:
    case store::FieldKind::Number: {
        bool ok = false;
        const double number = value.toDouble(&ok);
        // A numeric field whose value does not convert falls through to the text case at the end.
        if (ok)
            return SheetCell::value(number);
        break;
    }
    case store::FieldKind::Money:
        if (const auto amount = store::Money::fromVariant(value))
            return SheetCell::money(*amount);
        break;
    case store::FieldKind::Date: {
        if (value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QDateTime)
            return SheetCell::date(value.toDate());
        // A date kept as text is cut to its first ten characters, which drops a time after the
        // day. When that cut text is not an ISO date, it becomes a label.
        const QString text = value.toString().left(10);
        const QDate day = QDate::fromString(text, Qt::ISODate);
        return day.isValid() ? SheetCell::date(day) : SheetCell::label(text);
    }
    default:
        break;
    }
    const QString text = value.toString();
    // An empty text also gives a blank rather than an empty label.
    return text.isEmpty() ? SheetCell::blank() : SheetCell::label(text);
}

SheetCell QuerySheet::footer(int column) const
{
    // This test runs first, so when the sum field is column 0 that column shows the sum, not the
    // footer label.
    if (column == m_sumColumn)
        return SheetCell::money(m_sum);
    return SheetCell::label(column == 0 ? m_firstFooter : QString());
}

QuerySheet entrySheet(const store::Query &query)
{
    return QuerySheet(query, FooterLabel, AmountField);
}

std::optional<SheetFormat> formatOfFileName(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    // The suffix is lowercased before the compare, so "a.XLSX" gives Xlsx. A name with no suffix
    // compares "." and gives nullopt.
    for (SheetFormat format : {SheetFormat::Xls, SheetFormat::Xlsx, SheetFormat::Csv}) {
        if (u'.' + suffix == extensionOf(format))
            return format;
    }
    return std::nullopt;
}

QString extensionOf(SheetFormat format)
{
    switch (format) {
    case SheetFormat::Xlsx:
        return QStringLiteral(".xlsx");
    case SheetFormat::Csv:
        return QStringLiteral(".csv");
    case SheetFormat::Xls:
        break;
    }
    return QStringLiteral(".xls");
}

ExportReport exportEntries(const store::Query &query, const QString &path, SheetFormat format)
{
    const QuerySheet sheet = entrySheet(query);
    ExportReport report;
    QByteArray bytes;
    switch (format) {
    case SheetFormat::Xls:
        // Only the .xls writer counts replaced texts; for the other formats changedCells stays 0.
        bytes = worksheet(sheet, &report.changedCells);
        break;
    case SheetFormat::Xlsx:
        bytes = workbook(sheet);
        break;
    case SheetFormat::Csv:
        bytes = csvText(sheet);
        break;
    }
    QSaveFile file(path);
    // Any failed step throws. The file is then never committed, so an existing file at the path is
    // left as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw SheetError(
            QStringLiteral("无法写入文件%1：%2").arg(path, file.errorString()).toStdString());
    return report;
}

QString exportFileName(const QString &chosen, SheetFormat format)
{
    const QString extension = extensionOf(format);
    // "a.XLS" stays as it is for Xls, while "a.csv" chosen with Xls becomes "a.csv.xls".
    if (chosen.endsWith(extension, Qt::CaseInsensitive))
        return chosen;
    return chosen + extension;
}

} // namespace printing
