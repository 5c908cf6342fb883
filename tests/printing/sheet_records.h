/*
 * Splits a little-endian worksheet stream into records, each a four-byte header (type, then data
 * length) followed by that many bytes, and keeps row, column, text and number only for the few
 * types the checks compare; the defaulted equality and PrintTo let gtest compare and print whole
 * lists.
 */
#pragma once

#include <QByteArray>
#include <QVector>
#include <QtEndian>
#include <ostream>

// A worksheet stream read back into its records, for checks.
struct SheetRecord
{
    quint16 type = 0;
    int row = -1;
    int column = -1;
    QByteArray text;   // LABEL bytes as written
    double number = 0; // NUMBER value, or the CODEPAGE's code page
    bool operator==(const SheetRecord &) const = default;
};

inline void PrintTo(const SheetRecord &r, std::ostream *out)
{
    *out << std::hex << r.type << std::dec << " (" << r.row << ',' << r.column << ") "
         << r.text.toHex().toStdString() << ' ' << r.number;
}

inline QVector<SheetRecord> readRecords(const QByteArray &bytes)
{
    QVector<SheetRecord> records;
    const auto word
        = [&](qsizetype at) { return qFromLittleEndian<quint16>(bytes.constData() + at); };
    qsizetype at = 0;
    while (at + 4 <= bytes.size()) {
        SheetRecord r;
        r.type = word(at);
        const quint16 length = word(at + 2);
        const qsizetype data = at + 4;
        if (r.type == 0x0204 || r.type == 0x0203 || r.type == 0x0201) {
            r.row = word(data);
            r.column = word(data + 2);
        }
        if (r.type == 0x0204)
            r.text = bytes.mid(data + 8, word(data + 6));
        if (r.type == 0x0203)
            r.number = qFromLittleEndian<double>(bytes.constData() + data + 6);
        if (r.type == 0x0042)
            r.number = word(data);
        records.append(r);
        at = data + length;
    }
    return records;
}
