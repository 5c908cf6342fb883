/*
 * Turns a category name into its quick code: each non-ASCII character is converted to GBK through
 * one iconv handle opened per call, and its two-byte code is matched against a sorted table of
 * block starts to get a letter. ASCII, one-byte and unmapped characters, and codes outside the
 * table's range, add nothing.
 */
#include "quick_code.h"

#include <QList>
#include <cstring>
#include <iconv.h>

namespace categories {
namespace {

struct Block
{
    quint16 from;
    char letter;
};

// First code of each letter's block; each block runs up to the next one's start.
constexpr Block Blocks[]
    = {{0xB0A1, 'a'}, {0xB0C5, 'b'}, {0xB2C1, 'c'}, {0xB4EE, 'd'}, {0xB6EA, 'e'}, {0xB7A2, 'f'},
       {0xB8C1, 'g'}, {0xB9FE, 'h'}, {0xBBF7, 'j'}, {0xBFA6, 'k'}, {0xC0AC, 'l'}, {0xC2E8, 'm'},
       {0xC4C3, 'n'}, {0xC5B6, 'o'}, {0xC5BE, 'p'}, {0xC6DA, 'q'}, {0xC8BB, 'r'}, {0xC8F6, 's'},
       {0xCBFA, 't'}, {0xCDDA, 'w'}, {0xCEF4, 'x'}, {0xD1B9, 'y'}, {0xD4D1, 'z'}};
constexpr quint16 LastCode = 0xD7F9;

// The GBK code of one character, or nothing for one-byte and unmapped characters.
std::optional<quint16> gbkCode(iconv_t toGbk, char32_t ch)
{
    char in[4];
    std::memcpy(in, &ch, 4);
    char out[8];
    char *inPtr = in;
    char *outPtr = out;
    size_t inLeft = 4, outLeft = sizeof out;
    // Resets the conversion state, so one handle converts each character on its own.
    iconv(toGbk, nullptr, nullptr, nullptr, nullptr);
    if (iconv(toGbk, &inPtr, &inLeft, &outPtr, &outLeft) == size_t(-1))
        return std::nullopt;
    if (outPtr - out != 2)
        return std::nullopt;
    return quint16((quint8(out[0]) << 8) | quint8(out[1]));
}

} // namespace

std::optional<char> quickCodeLetter(quint16 code)
{
    // Codes below the first block or past LastCode give nothing; above that, the last block whose
    // start is not past the code wins, e.g. 0xB0C4 stops at the 'b' block and keeps 'a'.
    if (code < Blocks[0].from || code > LastCode)
        return std::nullopt;
    char letter = Blocks[0].letter;
    for (const Block &b : Blocks) {
        if (code < b.from)
            break;
        letter = b.letter;
    }
    return letter;
}

QString makeQuickCode(const QString &name)
{
    // Blanks and control characters around the name do not count.
    const auto isBlank
        = [](QChar c) { return c.isSpace() || c.category() == QChar::Other_Control; };
    qsizetype first = 0, end = name.size();
    while (first < end && isBlank(name[first]))
        ++first;
    while (end > first && isBlank(name[end - 1]))
        --end;
    const QString trimmed = name.mid(first, end - first);

    iconv_t toGbk = iconv_open("GBK", "UTF-32LE");
    // A missing converter gives an empty code.
    if (toGbk == iconv_t(-1))
        return {};
    QString code;
    for (const char32_t ch : trimmed.toUcs4()) {
        if (ch < 0x80)
            continue;
        if (const auto gbk = gbkCode(toGbk, ch)) {
            if (const auto letter = quickCodeLetter(*gbk))
                code += QLatin1Char(*letter);
        }
    }
    iconv_close(toGbk);
    return code;
}

} // namespace categories
