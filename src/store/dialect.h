#pragma once

#include <QString>

namespace store {

// Translates one statement of the Access/Jet dialect that the pages send into
// SQL the embedded engine accepts:
//   #2012-3-5#             -> '2012-03-05'
//   "text"                 -> 'text'          [name] -> "name"
//   select top 5 ...       -> select ... LIMIT 5
//   f_name + s_other       -> f_name || s_other   (text operands; NULL stays NULL)
//   format(d,'yyyy-mm')    -> substr(d,1,7)       (dates are ISO text)
//   year(d) = v            -> a sargable range on d;  year(d), month(d) otherwise
//   UPDATE a INNER JOIN b ON c SET a.x=b.y -> UPDATE a SET x=(SELECT ...) WHERE EXISTS(...)
//   a trailing ';'
// For a family server (PostgreSQL) the same statement becomes the server's SQL:
// [name] -> "name" in lower case, year ranges and IIF in the server's functions,
// UPDATE ... INNER JOIN -> UPDATE ... FROM, LIKE -> ILIKE (letters in either case, as
// on the file), and ORDER BY keeps NULLs first as the file does. Parameters stay
// ":name"; the connection numbers them.
// Throws StoreError(Kind::Syntax) for text it cannot make sense of (an unterminated
// string, a bad date literal, two statements in one text).
class Dialect
{
public:
    enum class Target { File, Server };
    static QString translate(const QString &statement, Target target = Target::File);
};

} // namespace store
