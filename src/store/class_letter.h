#pragma once

#include <QChar>
#include <QString>

namespace store {

// The class of an entry or a category, stored as one letter in f_class.
enum class EntryClass : char16_t {
    Income = u'S',      // 收入
    Expenditure = u'Z', // 支出
};

// The class of a loan, stored as one letter in s_jie.j_class: 'S' is money the
// household borrowed (it adds to its account), 'Z' money it lent.
enum class LoanClass : char16_t {
    Borrowed = u'S', // 借入
    Lent = u'Z',     // 借出
};

// The stored letter, for binding and for comparing with a stored value.
inline QChar letterChar(EntryClass c)
{
    return QChar(static_cast<char16_t>(c));
}
inline QChar letterChar(LoanClass c)
{
    return QChar(static_cast<char16_t>(c));
}
inline QString letter(EntryClass c)
{
    return QString(letterChar(c));
}
inline QString letter(LoanClass c)
{
    return QString(letterChar(c));
}

// The class a stored letter names; anything but 'S' is expenditure, as the pages
// have always read it.
inline EntryClass entryClassFromLetter(QStringView text)
{
    return text == u"S" ? EntryClass::Income : EntryClass::Expenditure;
}

} // namespace store
