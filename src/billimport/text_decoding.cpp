/*
 * Turns the raw bytes of a bill file into text. A UTF-8 byte-order mark is stripped and the rest
 * read as UTF-8; otherwise a UTF-8 read is tried, and only when it reports an error are the bytes
 * read as GBK through ICU.
 */
#include "text_decoding.h"

#include <QStringDecoder>
#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include <memory>

namespace billimport {

std::optional<QString> decodeGbk(const QByteArray &bytes)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UConverter, decltype(&ucnv_close)> converter(ucnv_open("GBK", &status),
                                                                 &ucnv_close);
    if (U_FAILURE(status))
        return std::nullopt;
    // Refuse bytes that are not GBK instead of turning them into replacement marks.
    ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                        &status);
    if (U_FAILURE(status))
        return std::nullopt;
    // Each input byte yields at most one UTF-16 unit, so bytes.size() units always suffice; the
    // extra one leaves room for the terminator ICU writes.
    QString text(bytes.size() + 1, Qt::Uninitialized);
    const int length
        = ucnv_toUChars(converter.get(), reinterpret_cast<UChar *>(text.data()), int(text.size()),
                        bytes.constData(), int(bytes.size()), &status);
    if (U_FAILURE(status))
        return std::nullopt;
    // length counts the units written, so this drops the unused tail of the buffer.
    text.truncate(length);
    return text;
}

std::optional<QString> decodeBillText(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(QByteArrayView(bytes).sliced(3));
    {
        // The failed reading is let go before the second one is made.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = utf8.decode(bytes);
        if (!utf8.hasError())
            return text;
    }
    return decodeGbk(bytes);
}

} // namespace billimport
