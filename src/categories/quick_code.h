#pragma once

#include <QString>
#include <optional>

namespace categories {

// The initial letter of a character from its two-byte GBK code, for the common
// characters (B0A1..D7F9), which the character set orders by reading.
std::optional<char> quickCodeLetter(quint16 code);

// The quick code of a category name: one lowercase letter per common Chinese
// character, in order; characters without a two-byte code give nothing.
QString makeQuickCode(const QString &name);

} // namespace categories
