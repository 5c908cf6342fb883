#pragma once

#include <QString>

namespace store {

// True for the text and memo columns of the data model and the text columns the
// stored queries and views expose. The dialect translator needs it to tell a
// text '+' (concatenation) from a numeric one.
bool isTextColumn(const QString &name);

} // namespace store
