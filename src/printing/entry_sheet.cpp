#include "entry_sheet.h"

#include "printing_statements.h"
#include "store/query.h"

#include <QSaveFile>
#include <cstdio>

namespace printing {
namespace {

// yyyy-MM-dd, without parsing a format for every cell.
QString isoDate(const QDate &date)
{
    if (!date.isValid())
        return {};
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year(), date.month(), date.day());
    return QString::fromLatin1(text);
}

} // namespace

store::EntryClass entryClassOf(const QString &classText)
{
    return classText == ExpenditureText ? store::EntryClass::Expenditure
                                        : store::EntryClass::Income;
}

store::Statement entryStatement(const EntryChoice &choice)
{
    if (choice.memberText == AllMembers)
        return sql::entriesOfAll(choice.from, choice.to, choice.entryClass);
    return sql::entriesOfMember(choice.from, choice.to, choice.entryClass, choice.memberText);
}

QuerySheet::QuerySheet(const store::Query &query, const QString &firstColumnFooter,
                       const QString &sumField)
    : m_query(query), m_firstFooter(firstColumnFooter), m_sumColumn(query.fieldIndex(sumField))
{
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
    if (!value.isValid() || value.isNull())
        return SheetCell::blank();
    switch (m_query.fieldInfo(column).kind) {
    case store::FieldKind::Integer:
    case store::FieldKind::Number: {
        bool ok = false;
        const double number = value.toDouble(&ok);
        if (ok)
            return SheetCell::value(number);
        break;
    }
    case store::FieldKind::Money:
        if (const auto amount = store::Money::fromVariant(value))
            return SheetCell::money(*amount);
        break;
    case store::FieldKind::Date:
        if (value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QDateTime)
            return SheetCell::label(isoDate(value.toDate()));
        return SheetCell::label(value.toString().left(10));
    default:
        break;
    }
    const QString text = value.toString();
    return text.isEmpty() ? SheetCell::blank() : SheetCell::label(text);
}

SheetCell QuerySheet::footer(int column) const
{
    if (column == m_sumColumn)
        return SheetCell::money(m_sum);
    return SheetCell::label(column == 0 ? m_firstFooter : QString());
}

QuerySheet entrySheet(const store::Query &query)
{
    return QuerySheet(query, FooterLabel, AmountField);
}

void exportEntries(const store::Query &query, const QString &path)
{
    const QByteArray bytes = worksheet(entrySheet(query));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw SheetError(
            QStringLiteral("无法写入文件%1：%2").arg(path, file.errorString()).toStdString());
}

QString worksheetFileName(const QString &chosen)
{
    if (chosen.endsWith(QStringLiteral(".xls"), Qt::CaseInsensitive))
        return chosen;
    return chosen + QStringLiteral(".xls");
}

} // namespace printing
