#include "biff_writer.h"

#include <QHash>
#include <QIODevice>
#include <QtEndian>
#include <cstring>
#include <memory>
#include <unicode/ucnv.h>

namespace printing {
namespace {

enum : quint16 {
    Bof = 0x0809,
    CodePage = 0x0042,
    Label = 0x0204,
    Number = 0x0203,
    Blank = 0x0201,
    Eof = 0x000A,
};

constexpr int MaxLabelBytes = 255;

// Unicode to code page 936 through ICU; one converter serves a whole sheet.
class Cp936
{
public:
    Cp936()
    {
        UErrorCode status = U_ZERO_ERROR;
        m_converter.reset(ucnv_open("windows-936", &status));
        if (U_FAILURE(status) || !m_converter)
            throw SheetError("code page 936 is not available");
        status = U_ZERO_ERROR;
        ucnv_setSubstChars(m_converter.get(), "?", 1, &status);
    }

    struct Text
    {
        QByteArray bytes;
        bool replaced = false; // a character the code page lacks became '?'
    };

    // At most MaxLabelBytes bytes, cut before a character that does not fit whole.
    Text encode(const QString &text)
    {
        bool ascii = true;
        for (QChar c : text) {
            if (c.unicode() >= 0x80) {
                ascii = false;
                break;
            }
        }
        if (ascii)
            return {text.left(MaxLabelBytes).toLatin1(), false};
        // Names, categories and accounts repeat from row to row: convert each once.
        if (const auto known = m_known.constFind(text); known != m_known.cend())
            return known.value();
        // Every character takes at least one byte: no more than 255 of them can fit.
        qsizetype units = qMin(text.size(), qsizetype(MaxLabelBytes) + 1);
        if (units < text.size() && text.at(units - 1).isHighSurrogate())
            ++units;
        char buffer[2 * (MaxLabelBytes + 2)];
        UErrorCode status = U_ZERO_ERROR;
        const int32_t length = ucnv_fromUChars(m_converter.get(), buffer, sizeof buffer,
                                               reinterpret_cast<const UChar *>(text.utf16()),
                                               int32_t(units), &status);
        if (U_FAILURE(status))
            throw SheetError("a text cannot be written in code page 936");
        // Lead bytes 0x81-0xFE open a two-byte character; keep whole characters only.
        // Each character of the text gives one character here (a lacking one a '?'),
        // so the question marks kept beyond those of the text were put in for others.
        int kept = 0;
        int keptCharacters = 0;
        int questionMarks = 0;
        while (kept < length) {
            const auto lead = static_cast<unsigned char>(buffer[kept]);
            const int size = lead >= 0x81 && lead <= 0xFE ? 2 : 1;
            if (kept + size > MaxLabelBytes)
                break;
            questionMarks += lead == '?';
            kept += size;
            ++keptCharacters;
        }
        int typed = 0;
        for (qsizetype i = 0; i < text.size() && keptCharacters > 0; ++i) {
            if (text.at(i).isHighSurrogate() && i + 1 < text.size()
                && text.at(i + 1).isLowSurrogate())
                ++i;
            typed += text.at(i) == u'?';
            --keptCharacters;
        }
        Text out {QByteArray(buffer, kept), questionMarks > typed};
        if (m_known.size() < MaxKnown)
            m_known.insert(text, out);
        return out;
    }

private:
    struct Closer
    {
        void operator()(UConverter *c) const { ucnv_close(c); }
    };
    static constexpr qsizetype MaxKnown = 4096;
    std::unique_ptr<UConverter, Closer> m_converter;
    QHash<QString, Text> m_known;
};

// Little-endian records into one buffer.
class Stream
{
public:
    explicit Stream(QByteArray &out) : m_out(out) { }

    void record(quint16 type, quint16 length)
    {
        word(type);
        word(length);
    }
    void word(quint16 value)
    {
        char bytes[2];
        qToLittleEndian(value, bytes);
        m_out.append(bytes, 2);
    }
    void real(double value)
    {
        char bytes[8];
        qToLittleEndian(value, bytes);
        m_out.append(bytes, 8);
    }
    void bytes(const QByteArray &data) { m_out.append(data); }

private:
    QByteArray &m_out;
};

class SheetWriter
{
public:
    explicit SheetWriter(QByteArray &out) : m_stream(out) { }

    void begin()
    {
        m_stream.record(Bof, 8);
        for (quint16 word : {0, 0x0010, 0, 0})
            m_stream.word(word);
        // Names the texts' code page; without it a reader takes its own locale's.
        m_stream.record(CodePage, 2);
        m_stream.word(936);
    }

    // The next cell: the column advances, and the row after the last column.
    void cell(const SheetCell &cell, int columns)
    {
        switch (cell.kind) {
        case SheetCell::Kind::Blank:
            m_stream.record(Blank, 6);
            address();
            break;
        case SheetCell::Kind::Number:
            number(cell.number);
            break;
        case SheetCell::Kind::Money:
            number(cell.amount.toDouble());
            break;
        case SheetCell::Kind::Date:
            label(sheetDateText(cell.day));
            break;
        case SheetCell::Kind::Label:
            label(cell.text);
            break;
        }
        if (++m_column == columns) {
            m_column = 0;
            ++m_row;
        }
    }

    void end() { m_stream.record(Eof, 0); }

    int replacedCells() const { return m_replaced; }

private:
    void label(const QString &text)
    {
        const Cp936::Text encoded = m_cp936.encode(text);
        m_replaced += encoded.replaced;
        m_stream.record(Label, quint16(8 + encoded.bytes.size()));
        address();
        m_stream.word(quint16(encoded.bytes.size()));
        m_stream.bytes(encoded.bytes);
    }

    void number(double value)
    {
        m_stream.record(Number, 14);
        address();
        m_stream.real(value);
    }

    void address()
    {
        m_stream.word(m_row);
        m_stream.word(m_column);
        m_stream.word(0); // format index
    }

    Stream m_stream;
    Cp936 m_cp936;
    quint16 m_row = 0;
    quint16 m_column = 0;
    int m_replaced = 0;
};

} // namespace

QByteArray labelBytes(const QString &text, bool *replaced)
{
    const Cp936::Text encoded = Cp936().encode(text);
    if (replaced)
        *replaced = encoded.replaced;
    return encoded.bytes;
}

QByteArray worksheet(const SheetSource &sheet, int *changedCells)
{
    const int columns = sheet.columnCount();
    const int rows = sheet.rowCount();
    if (rows > MaxSheetRows)
        throw SheetError(
            QStringLiteral("共有%1行记录，Excel工作表最多只能容纳%2行，请缩小查询范围。")
                .arg(rows)
                .arg(MaxSheetRows)
                .toStdString());
    QByteArray out;
    // Most cells are short: reserve about what a row of dates, names and an amount takes.
    out.reserve(64 + qsizetype(rows + 2) * columns * 20);
    SheetWriter writer(out);
    writer.begin();
    if (columns > 0) {
        for (int c = 0; c < columns; ++c)
            writer.cell(SheetCell::label(sheet.title(c)), columns);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
                writer.cell(sheet.cell(r, c), columns);
        for (int c = 0; c < columns; ++c)
            writer.cell(sheet.footer(c), columns);
    }
    writer.end();
    if (changedCells)
        *changedCells = writer.replacedCells();
    return out;
}

void writeWorksheet(const SheetSource &sheet, QIODevice &out)
{
    const QByteArray bytes = worksheet(sheet);
    if (out.write(bytes) != bytes.size())
        throw SheetError(out.errorString().toStdString());
}

} // namespace printing
