#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace billimport {

// The text of a bill file whatever its encoding: UTF-8 with or without a
// byte-order mark, else GBK (code page 936), the two the payment apps write.
// Empty optional when the bytes are neither.
std::optional<QString> decodeBillText(const QByteArray &bytes);

// Bytes of GBK text as a string; empty optional when they are not valid GBK.
std::optional<QString> decodeGbk(const QByteArray &bytes);

} // namespace billimport
