#pragma once

#include <QString>

namespace calendar {

// Historical eras from AD 1, each row "start,years,-,dynasty,title,personal name,era";
// the last row (1949) only closes the one before it.
inline constexpr int kEraRowCount = 394;
extern const char16_t *const kEraRows[kEraRowCount];

// "[dynasty]title name eraN年" for a Gregorian year before 1949, else empty.
QString eraText(int year);

} // namespace calendar
