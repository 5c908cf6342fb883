#include "xlsx_sheet.h"

#include "bill_error.h"

#include <QDateTime>
#include <QXmlStreamReader>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace billimport {

using namespace Qt::StringLiterals;

namespace {

// One part of the workbook, inflated as it is parsed. What it inflates to is charged
// to the workbook's budget, and reading stops one byte past it whatever the zip's
// directory claims, so a small file that inflates to gigabytes is refused before it
// fills the memory.
class Part final : public QIODevice
{
public:
    Part(QuaZip &zip, const QString &name, qint64 &budget)
        : m_file(&zip), m_name(name), m_budget(budget)
    {
        if (!zip.setCurrentFile(name))
            return;
        m_exists = true;
        if (!m_file.open(QIODevice::ReadOnly))
            throw BillError(u"无法读取工作簿的 %1，文件可能已损坏"_s.arg(name));
        if (m_file.usize() > m_budget)
            throw tooLarge();
        open(QIODevice::ReadOnly);
    }
    ~Part() override { close(); }

    bool exists() const { return m_exists; }
    bool isSequential() const override { return true; }

    // Throws when the part passed the budget, is damaged or is not XML.
    void finish(const QXmlStreamReader &xml)
    {
        if (m_read > m_budget)
            throw tooLarge();
        m_budget -= m_read;
        m_file.close();
        if (m_failed || m_file.getZipError() != UNZ_OK)
            throw BillError(u"工作簿的 %1 已损坏"_s.arg(m_name));
        if (xml.hasError())
            throw BillError(u"工作簿的 %1 不是有效的 XML：%2"_s.arg(m_name, xml.errorString()));
    }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        // One byte past the budget tells a part that is too large from one that fits.
        const qint64 room = m_budget + 1 - m_read;
        if (room <= 0)
            return -1;
        const qint64 got = m_file.read(data, std::min(maxSize, room));
        if (got < 0)
            m_failed = true;
        else
            m_read += got;
        return got;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    BillError tooLarge() const
    {
        return BillError(u"工作簿的 %1 解压后过大，不是支付宝或微信导出的账单"_s.arg(m_name));
    }

    QuaZipFile m_file;
    QString m_name;
    qint64 &m_budget;
    qint64 m_read = 0;
    bool m_exists = false;
    bool m_failed = false;
};

// The most texts a workbook's shared-string table may hold. A bill's sheet shares a
// few texts per row, and no bill has more rows than its size allows; an empty text
// is a few bytes in the file but a slot in memory, so the count is bounded too.
constexpr qsizetype MaxSharedStrings = 2000000;

// The texts of the shared-string table; rich text runs joined.
QStringList sharedStrings(QuaZip &zip, qint64 &budget)
{
    QStringList strings;
    Part part(zip, u"xl/sharedStrings.xml"_s, budget);
    if (!part.exists())
        return strings;
    QXmlStreamReader xml(&part);
    QString current;
    bool inItem = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (xml.name() == u"si") {
                inItem = true;
                current.clear();
            } else if (inItem && xml.name() == u"t") {
                current += xml.readElementText();
            } else if (xml.name() == u"rPh") {
                xml.skipCurrentElement(); // phonetic hints are not part of the text
            }
        } else if (xml.isEndElement() && xml.name() == u"si") {
            if (strings.size() == MaxSharedStrings)
                throw BillError(u"工作簿的文字表超过 %1 条，不是支付宝或微信导出的账单"_s.arg(
                    MaxSharedStrings));
            strings.push_back(current);
            inItem = false;
        }
    }
    part.finish(xml);
    return strings;
}

// A part the workbook cannot be read without.
void requirePart(const Part &part, const QString &name)
{
    if (!part.exists())
        throw BillError(u"工作簿缺少 %1，文件可能已损坏"_s.arg(name));
}

// The part that holds the first sheet, from the workbook and its relations.
QString firstSheetPart(QuaZip &zip, qint64 &budget)
{
    QString relation;
    {
        const QString name = u"xl/workbook.xml"_s;
        Part part(zip, name, budget);
        requirePart(part, name);
        QXmlStreamReader workbook(&part);
        while (!workbook.atEnd() && relation.isEmpty()) {
            workbook.readNext();
            if (workbook.isStartElement() && workbook.name() == u"sheet") {
                for (const auto &attribute : workbook.attributes()) {
                    if (attribute.name() == u"id")
                        relation = attribute.value().toString();
                }
            }
        }
        part.finish(workbook);
    }
    if (relation.isEmpty())
        throw BillError(u"工作簿里没有工作表"_s);

    const QString name = u"xl/_rels/workbook.xml.rels"_s;
    Part part(zip, name, budget);
    requirePart(part, name);
    QXmlStreamReader rels(&part);
    QString target;
    while (!rels.atEnd() && target.isEmpty()) {
        rels.readNext();
        if (rels.isStartElement() && rels.name() == u"Relationship"
            && rels.attributes().value(QLatin1StringView("Id")) == relation)
            target = rels.attributes().value(QLatin1StringView("Target")).toString();
    }
    part.finish(rels);
    if (target.isEmpty())
        throw BillError(u"工作簿的第一张工作表找不到"_s);
    if (target.startsWith(u'/'))
        return target.mid(1);
    return u"xl/"_s + target;
}

// "AB12" -> column 27 (0-based), or -1.
int columnOf(QStringView reference)
{
    int column = 0;
    int letters = 0;
    for (const QChar letter : reference) {
        if (letter < u'A' || letter > u'Z')
            break;
        column = column * 26 + (letter.unicode() - u'A' + 1);
        ++letters;
    }
    return letters == 0 || letters > 3 ? -1 : column - 1;
}

} // namespace

QDateTime fromSpreadsheetDay(double days)
{
    const qint64 seconds = qint64(std::llround(days * 86400.0));
    return QDateTime(QDate(1899, 12, 30), QTime(0, 0)).addSecs(seconds);
}

void readFirstSheet(const QString &path, qint64 maxSize, const std::function<void(CsvRow &&)> &take)
{
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdUnzip))
        throw BillError(u"文件不是有效的 Excel 工作簿（.xlsx）"_s);
    qint64 budget = maxSize;
    const QStringList strings = sharedStrings(zip, budget);
    const QString sheetPart = firstSheetPart(zip, budget);
    Part part(zip, sheetPart, budget);
    requirePart(part, sheetPart);
    QXmlStreamReader xml(&part);

    // Only the row being read is held; each goes to `take` at its end.
    CsvRow row;
    int lastLine = 0;
    int nextColumn = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"row") {
            row = {};
            row.line = xml.attributes().value(QLatin1StringView("r")).toInt();
            if (row.line <= 0) // a row without its number follows the one before
                row.line = lastLine < std::numeric_limits<int>::max() ? lastLine + 1 : lastLine;
            nextColumn = 0;
        } else if (xml.isEndElement() && xml.name() == u"row") {
            lastLine = row.line;
            take(std::move(row));
            row = {};
        } else if (xml.isStartElement() && xml.name() == u"c") {
            const auto attributes = xml.attributes();
            const QString type = attributes.value(QLatin1StringView("t")).toString();
            const QString reference = attributes.value(QLatin1StringView("r")).toString();
            int column = columnOf(reference);
            if (column < 0)
                column = nextColumn;
            nextColumn = column + 1;
            QString value;
            QString inlineText;
            while (!(xml.isEndElement() && xml.name() == u"c") && !xml.atEnd()) {
                xml.readNext();
                if (xml.isStartElement() && xml.name() == u"v")
                    value = xml.readElementText();
                else if (xml.isStartElement() && xml.name() == u"t")
                    inlineText += xml.readElementText();
            }
            // Cells stand where they name, so a row that names column XFD costs
            // nothing for the empty ones before it; past MaxFields, none is kept.
            if (column >= MaxFields)
                continue;
            QString text;
            if (type == u"s") {
                bool ok = false;
                const int index = value.toInt(&ok);
                if (!ok || index < 0 || index >= strings.size())
                    throw BillError(u"工作簿的单元格 %1 指向不存在的文字"_s.arg(reference));
                text = strings.at(index);
            } else if (type == u"inlineStr") {
                text = inlineText;
            } else {
                text = value;
            }
            if (row.fields.size() <= column)
                row.fields.resize(column + 1);
            row.fields[column] = text;
        }
    }
    part.finish(xml);
}

} // namespace billimport
