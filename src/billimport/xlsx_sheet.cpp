#include "xlsx_sheet.h"

#include "bill_error.h"

#include <QDateTime>
#include <QHash>
#include <QXmlStreamReader>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

#include <cmath>

namespace billimport {

using namespace Qt::StringLiterals;

namespace {

// Workbooks from a damaged or hostile file must not eat the memory.
constexpr qint64 MaxPartSize = 64 * 1024 * 1024;

QByteArray readPart(QuaZip &zip, const QString &name, bool required)
{
    if (!zip.setCurrentFile(name)) {
        if (required)
            throw BillError(u"工作簿缺少 %1，文件可能已损坏"_s.arg(name));
        return {};
    }
    QuaZipFile file(&zip);
    if (!file.open(QIODevice::ReadOnly))
        throw BillError(u"无法读取工作簿的 %1，文件可能已损坏"_s.arg(name));
    if (file.usize() > MaxPartSize)
        throw BillError(u"工作簿的 %1 过大"_s.arg(name));
    QByteArray bytes = file.readAll();
    file.close();
    if (file.getZipError() != UNZ_OK)
        throw BillError(u"工作簿的 %1 已损坏"_s.arg(name));
    return bytes;
}

void checkXml(const QXmlStreamReader &xml, const QString &part)
{
    if (xml.hasError())
        throw BillError(u"工作簿的 %1 不是有效的 XML：%2"_s.arg(part, xml.errorString()));
}

// The texts of the shared-string table; rich text runs joined.
QStringList sharedStrings(const QByteArray &bytes)
{
    QStringList strings;
    QXmlStreamReader xml(bytes);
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
            strings.push_back(current);
            inItem = false;
        }
    }
    checkXml(xml, u"xl/sharedStrings.xml"_s);
    return strings;
}

// The part that holds the first sheet, from the workbook and its relations.
QString firstSheetPart(QuaZip &zip)
{
    QXmlStreamReader workbook(readPart(zip, u"xl/workbook.xml"_s, true));
    QString relation;
    while (!workbook.atEnd() && relation.isEmpty()) {
        workbook.readNext();
        if (workbook.isStartElement() && workbook.name() == u"sheet") {
            for (const auto &attribute : workbook.attributes()) {
                if (attribute.name() == u"id")
                    relation = attribute.value().toString();
            }
        }
    }
    checkXml(workbook, u"xl/workbook.xml"_s);
    if (relation.isEmpty())
        throw BillError(u"工作簿里没有工作表"_s);

    QXmlStreamReader rels(readPart(zip, u"xl/_rels/workbook.xml.rels"_s, true));
    while (!rels.atEnd()) {
        rels.readNext();
        if (rels.isStartElement() && rels.name() == u"Relationship"
            && rels.attributes().value(QLatin1StringView("Id")) == relation) {
            QString target = rels.attributes().value(QLatin1StringView("Target")).toString();
            if (target.startsWith(u'/'))
                return target.mid(1);
            return u"xl/"_s + target;
        }
    }
    checkXml(rels, u"xl/_rels/workbook.xml.rels"_s);
    throw BillError(u"工作簿的第一张工作表找不到"_s);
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

CsvText readFirstSheet(const QString &path)
{
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdUnzip))
        throw BillError(u"文件不是有效的 Excel 工作簿（.xlsx）"_s);
    const QStringList strings = sharedStrings(readPart(zip, u"xl/sharedStrings.xml"_s, false));
    const QString sheetPart = firstSheetPart(zip);
    QXmlStreamReader xml(readPart(zip, sheetPart, true));

    CsvText sheet;
    CsvRow row;
    int nextColumn = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"row") {
            row = {};
            row.line = xml.attributes().value(QLatin1StringView("r")).toInt();
            if (row.line <= 0)
                row.line = sheet.rows.isEmpty() ? 1 : sheet.rows.last().line + 1;
            nextColumn = 0;
        } else if (xml.isEndElement() && xml.name() == u"row") {
            sheet.rows.push_back(row);
        } else if (xml.isStartElement() && xml.name() == u"c") {
            const auto attributes = xml.attributes();
            const QString type = attributes.value(QLatin1StringView("t")).toString();
            int column = columnOf(attributes.value(QLatin1StringView("r")));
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
            QString text;
            if (type == u"s") {
                bool ok = false;
                const int index = value.toInt(&ok);
                if (!ok || index < 0 || index >= strings.size())
                    throw BillError(u"工作簿的单元格 %1 指向不存在的文字"_s.arg(
                        attributes.value(QLatin1StringView("r")).toString()));
                text = strings.at(index);
            } else if (type == u"inlineStr") {
                text = inlineText;
            } else {
                text = value;
            }
            if (column > 16383)
                continue;
            while (row.fields.size() <= column)
                row.fields.push_back(QString());
            row.fields[column] = text;
        }
    }
    checkXml(xml, sheetPart);
    return sheet;
}

} // namespace billimport
