/*
 * Turns one statement of the program's SQL dialect into text that either the file's engine or the
 * server runs. tokenize splits the statement into typed tokens and unfolds string, bracketed-name
 * and #date# literals as it goes. translate refuses empty or multi-statement input, maps true,
 * false and distinctrow, then passes the list through rewriteFunctions, rewriteTop,
 * rewriteConcatenation and rewriteUpdate, and for the server also through nameSubqueries,
 * rewriteNullOrder and the LIKE rewrite. Later passes see the tokens that earlier ones made, such
 * as a CASE, a range or a LIMIT. emit joins the tokens into text again, quoting strings and names
 * anew, and every refusal is a StoreError of kind Syntax.
 */
#include "dialect.h"

#include "schema_names.h"
#include "store_error.h"

#include <QDate>
#include <QRegularExpression>
#include <QSet>
#include <vector>

namespace store {
namespace {

// One lexical unit. Word covers keywords and plain names alike, Param keeps its leading colon, and
// Punct is one character or one of the two-character operators that tokenize knows.
struct Token
{
    enum Type { Word, QuotedWord, Number, String, Param, Punct };
    Type type;
    QString text; // for String: the unquoted value; for QuotedWord: the bare name
};
using Tokens = std::vector<Token>;

// Every failure to translate leaves through here, so callers only need to catch one StoreError
// kind; the message carries a fixed prefix.
[[noreturn]] void refuse(const QString &why)
{
    throw StoreError(StoreError::Kind::Syntax, QStringLiteral("SQL 语法错误：") + why);
}

bool isWordStart(QChar c)
{
    // Any code unit of 0x80 or above starts a word, so non-ASCII names are read as words without
    // quotes.
    return c.isLetter() || c == u'_' || c.unicode() >= 0x80;
}

bool isWordChar(QChar c)
{
    // '$' and digits may continue a word but never start one.
    return isWordStart(c) || c.isDigit() || c == u'$';
}

bool isAsciiSpace(QChar c)
{
    // Only ASCII blanks separate tokens; any space character from 0x80 up is taken by isWordStart
    // as part of a word.
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u'\v';
}

// A date literal's body: "yyyy-m-d" with an optional time.
QString normaliseDateLiteral(const QString &body)
{
    // A four-digit year, a month and a day of one or two digits, '-' or '/' between them, then
    // optionally whitespace and hh:mm with an optional :ss. For example '2024/3/5 7:05' matches
    // with hours 7, minutes 5 and the seconds group empty.
    static const QRegularExpression form(QStringLiteral(
        R"(^\s*(\d{4})[-/](\d{1,2})[-/](\d{1,2})(?:\s+(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?)?\s*$)"));
    const auto m = form.match(body);
    if (!m.hasMatch())
        refuse(QStringLiteral("日期 #%1# 的格式不对").arg(body));
    // QDate refuses a day past the end of its month, so #2023-2-30# passes the pattern but is
    // refused here.
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!date.isValid())
        refuse(QStringLiteral("日期 #%1# 不存在").arg(body));
    // The output is always zero-padded ISO text, so it compares as text with stored dates:
    // #2024/3/5# becomes '2024-03-05'.
    QString out = date.toString(QStringLiteral("yyyy-MM-dd"));
    if (m.capturedLength(4) > 0) {
        // An absent seconds group gives an empty capture, whose toInt() is 0.
        const int h = m.captured(4).toInt(), mi = m.captured(5).toInt(), s = m.captured(6).toInt();
        if (h > 23 || mi > 59 || s > 59)
            refuse(QStringLiteral("日期 #%1# 的时间不对").arg(body));
        // A time of 00:00:00 is dropped, so #2024-3-5 0:00# yields the same text as the bare date;
        // any other time is appended as ' HH:MM:SS', e.g. ' 07:05:00'.
        if (h || mi || s)
            out += QStringLiteral(" %1:%2:%3")
                       .arg(h, 2, 10, QChar(u'0'))
                       .arg(mi, 2, 10, QChar(u'0'))
                       .arg(s, 2, 10, QChar(u'0'));
    }
    return out;
}

// Called with i on the opening quote; returns the body with each doubled quote made single and
// leaves i just past the closing quote, so 'it''s' gives it's. Text that ends before a closing
// quote is refused.
QString readQuoted(const QString &s, qsizetype &i, QChar quote)
{
    QString value;
    ++i;
    while (true) {
        if (i >= s.size())
            refuse(QStringLiteral("字符串没有结束"));
        if (s[i] == quote) {
            if (i + 1 < s.size() && s[i + 1] == quote) {
                value += quote;
                i += 2;
                continue;
            }
            ++i;
            return value;
        }
        value += s[i++];
    }
}

// One pass from left to right, where the order of branches matters: a '.' followed by a digit is
// read as a number and a ':' followed by a word character as a parameter before either can become
// punctuation. Double-quoted text is a String here, not a name.
Tokens tokenize(const QString &s)
{
    Tokens out;
    qsizetype i = 0;
    while (i < s.size()) {
        const QChar c = s[i];
        if (isAsciiSpace(c)) {
            ++i;
        } else if (c == u'\'') {
            out.push_back({Token::String, readQuoted(s, i, u'\'')});
        } else if (c == u'"') {
            out.push_back({Token::String, readQuoted(s, i, u'"')});
        } else if (c == u'[') {
            // A bracketed name ends at the first ']', with no escape for it, and its inside is
            // kept verbatim, spaces included.
            const qsizetype end = s.indexOf(u']', i + 1);
            if (end < 0)
                refuse(QStringLiteral("方括号没有结束"));
            out.push_back({Token::QuotedWord, s.mid(i + 1, end - i - 1)});
            i = end + 1;
        } else if (c == u'#') {
            const qsizetype end = s.indexOf(u'#', i + 1);
            if (end < 0)
                refuse(QStringLiteral("日期没有结束"));
            // The date literal becomes an ordinary string token, so later passes and emit treat it
            // as quoted text.
            out.push_back({Token::String, normaliseDateLiteral(s.mid(i + 1, end - i - 1))});
            i = end + 1;
        } else if (c.isDigit() || (c == u'.' && i + 1 < s.size() && s[i + 1].isDigit())) {
            const qsizetype start = i;
            // Digits and dots are taken together with no count of the dots, so '1.2.3' is one
            // Number token.
            while (i < s.size() && (s[i].isDigit() || s[i] == u'.'))
                ++i;
            // An exponent is taken only when a digit follows the 'e' and its optional sign; in
            // '2e' or '2e+' the 'e' is left to start a Word token.
            if (i < s.size() && (s[i] == u'e' || s[i] == u'E')) {
                qsizetype j = i + 1;
                if (j < s.size() && (s[j] == u'+' || s[j] == u'-'))
                    ++j;
                if (j < s.size() && s[j].isDigit()) {
                    i = j;
                    while (i < s.size() && s[i].isDigit())
                        ++i;
                }
            }
            out.push_back({Token::Number, s.mid(start, i - start)});
        } else if (c == u':' && i + 1 < s.size() && isWordChar(s[i + 1])) {
            const qsizetype start = i++;
            while (i < s.size() && isWordChar(s[i]))
                ++i;
            out.push_back({Token::Param, s.mid(start, i - start)});
        } else if (isWordStart(c)) {
            const qsizetype start = i;
            while (i < s.size() && isWordChar(s[i]))
                ++i;
            out.push_back({Token::Word, s.mid(start, i - start)});
        } else {
            // Only these pairs are joined into one token; '< >' with a space between stays two
            // separate tokens.
            static const QStringList twoChar
                = {QStringLiteral("<>"), QStringLiteral("<="), QStringLiteral(">="),
                   QStringLiteral("!="), QStringLiteral("||"), QStringLiteral("==")};
            const QString two = s.mid(i, 2);
            if (twoChar.contains(two)) {
                out.push_back({Token::Punct, two});
                i += 2;
            } else {
                out.push_back({Token::Punct, QString(c)});
                ++i;
            }
        }
    }
    return out;
}

// Ignores letter case and matches Word tokens only, so a bracketed [select] or a string 'and'
// never counts as a keyword.
bool isWord(const Token &t, QStringView word)
{
    return t.type == Token::Word && t.text.compare(word, Qt::CaseInsensitive) == 0;
}

bool isPunct(const Token &t, QStringView p)
{
    return t.type == Token::Punct && t.text == p;
}

// Index of the ')' matching the '(' at open, or -1.
qsizetype matchingParen(const Tokens &t, qsizetype open)
{
    // Expects open to index a '('; its own count takes depth to 1, and the ')' that brings it back
    // to 0 is the match. Unbalanced input gives -1, which each caller turns into a refusal or a
    // stop.
    int depth = 0;
    for (qsizetype i = open; i < qsizetype(t.size()); ++i) {
        if (isPunct(t[i], u"("))
            ++depth;
        else if (isPunct(t[i], u")") && --depth == 0)
            return i;
    }
    return -1;
}

// Splits t[from, to) at commas of depth 0.
std::vector<Tokens> splitArgs(const Tokens &t, qsizetype from, qsizetype to)
{
    // Starts with one empty argument, so an empty range yields one empty Tokens and not none: f()
    // gives args.size() == 1. Commas inside nested parentheses stay with their argument, while
    // those at depth 0 are dropped.
    std::vector<Tokens> args(1);
    int depth = 0;
    for (qsizetype i = from; i < to; ++i) {
        if (isPunct(t[i], u"("))
            ++depth;
        else if (isPunct(t[i], u")"))
            --depth;
        if (depth == 0 && isPunct(t[i], u",")) {
            args.emplace_back();
            continue;
        }
        args.back().push_back(t[i]);
    }
    return args;
}

// Builders for made-up tokens; emit writes their text unchanged, so it must be spelled as it
// should appear.
Token word(const QString &w)
{
    return {Token::Word, w};
}
Token punct(const QString &p)
{
    return {Token::Punct, p};
}
Token number(int n)
{
    return {Token::Number, QString::number(n)};
}

void append(Tokens &out, const Tokens &more)
{
    out.insert(out.end(), more.begin(), more.end());
}

// Wrapping an operand keeps its own operators from binding with those put around it, so year(a+b)
// reads (a+b) whole.
Tokens parenthesised(const Tokens &inner)
{
    Tokens out {punct(QStringLiteral("("))};
    append(out, inner);
    out.push_back(punct(QStringLiteral(")")));
    return out;
}

// substr(x, from, length)
Tokens substrOf(const Tokens &x, int from, int length)
{
    // Positions count from 1, so in ISO text 'yyyy-mm-dd' the year is at 1..4, the month at 6..7
    // and the day at 9..10.
    Tokens out {word(QStringLiteral("substr")), punct(QStringLiteral("("))};
    append(out, x);
    append(out,
           {punct(QStringLiteral(",")), number(from), punct(QStringLiteral(",")), number(length),
            punct(QStringLiteral(")"))});
    return out;
}

Tokens castInteger(const Tokens &x)
{
    // substr gives text; the cast makes the results of year() and month() numbers, so '03'
    // compares equal to 3.
    Tokens out {word(QStringLiteral("CAST")), punct(QStringLiteral("("))};
    append(out, x);
    append(
        out,
        {word(QStringLiteral("AS")), word(QStringLiteral("INTEGER")), punct(QStringLiteral(")"))});
    return out;
}

// to_char(make_date(v + offset, 1, 1), 'YYYY-MM-DD') on the server
Tokens serverDay(const Tokens &y, const Tokens &m, int yearOffset, bool nextMonth)
{
    // Gives the first day of year y plus yearOffset and of month m, or of January when m is empty,
    // as 'YYYY-MM-DD' text so it compares with stored date text; nextMonth adds one month before
    // the formatting. Example: y = 2024, m = 12 with nextMonth gives the text for 2025-01-01.
    Tokens out {word(QStringLiteral("to_char")), punct(QStringLiteral("(")),
                word(QStringLiteral("make_date")), punct(QStringLiteral("("))};
    // The year is cast first, so the offset is added to an integer whatever the operand is: text,
    // a number or a parameter.
    append(out, castInteger(parenthesised(y)));
    if (yearOffset)
        append(out, {punct(QStringLiteral("+")), number(yearOffset)});
    out.push_back(punct(QStringLiteral(",")));
    if (m.empty())
        out.push_back(number(1));
    else
        append(out, castInteger(parenthesised(m)));
    append(out, {punct(QStringLiteral(",")), number(1), punct(QStringLiteral(")"))});
    if (nextMonth)
        append(out,
               {punct(QStringLiteral("+")),
                word(QStringLiteral("INTERVAL")),
                {Token::String, QStringLiteral("1 month")}});
    append(out,
           {punct(QStringLiteral(",")),
            {Token::String, QStringLiteral("YYYY-MM-DD")},
            punct(QStringLiteral(")"))});
    return out;
}

// printf('%04d-01-01', v + offset)
Tokens yearStart(const Tokens &v, int offset, bool server)
{
    // With offset 1 this is the start of the following year, the exclusive end of the year's
    // range: v = 2023 gives '2023-01-01' and, with offset 1, '2024-01-01'.
    if (server)
        return serverDay(v, {}, offset, false);
    Tokens out {word(QStringLiteral("printf")),
                punct(QStringLiteral("(")),
                {Token::String, QStringLiteral("%04d-01-01")},
                punct(QStringLiteral(","))};
    // v is wrapped so that an operand such as a sum stays one term before '+ offset'.
    append(out, parenthesised(v));
    if (offset)
        append(out, {punct(QStringLiteral("+")), number(offset)});
    out.push_back(punct(QStringLiteral(")")));
    return out;
}

Tokens slice(const Tokens &t, qsizetype from, qsizetype to)
{
    return Tokens(t.begin() + from, t.begin() + to);
}

bool sameTokens(const Tokens &a, const Tokens &b)
{
    // Compares type and text while ignoring letter case, so year(Date) and month(date) count as
    // reading the same column.
    if (a.size() != b.size())
        return false;
    for (size_t k = 0; k < a.size(); ++k) {
        if (a[k].type != b[k].type || a[k].text.compare(b[k].text, Qt::CaseInsensitive) != 0)
            return false;
    }
    return true;
}

// Where the right side of a comparison (or a LIKE's pattern) ends: at the next AND,
// OR, operator word or clause word, or a closing parenthesis or comma of this depth.
qsizetype operandEnd(const Tokens &t, qsizetype from)
{
    static const char16_t *const stops[]
        = {u"and",     u"or",     u"not",   u"then",  u"else",   u"end",    u"when", u"order",
           u"group",   u"having", u"union", u"limit", u"offset", u"escape", u"is",   u"in",
           u"between", u"like",   u"ilike", u"as",    u"from",   u"where",  u"on",   u"join",
           u"inner",   u"left",   u"right", u"full",  u"cross",  u"asc",    u"desc", u"collate"};
    // Stops only at depth 0. A ')' that closes a parenthesis opened before from ends the operand,
    // since depth falls below zero, and with no stop the operand runs to the end. In year(d) = :y
    // and month(d) = :m, starting after '=' returns the index of 'and', so the operand is :y.
    int depth = 0;
    for (qsizetype i = from; i < qsizetype(t.size()); ++i) {
        if (isPunct(t[i], u"(")) {
            ++depth;
        } else if (isPunct(t[i], u")")) {
            if (depth-- == 0)
                return i;
        } else if (depth == 0) {
            if (isPunct(t[i], u","))
                return i;
            for (const char16_t *stop : stops) {
                if (isWord(t[i], stop))
                    return i;
            }
        }
    }
    return qsizetype(t.size());
}

// printf('%04d-%02d-01', y, m), and the first day of the month after it.
Tokens monthStart(const Tokens &y, const Tokens &m, bool server)
{
    // printf pads the month to two digits, so month 3 of 2024 gives '2024-03-01'.
    if (server)
        return serverDay(y, m, 0, false);
    Tokens out {word(QStringLiteral("printf")),
                punct(QStringLiteral("(")),
                {Token::String, QStringLiteral("%04d-%02d-01")},
                punct(QStringLiteral(","))};
    append(out, parenthesised(y));
    out.push_back(punct(QStringLiteral(",")));
    append(out, parenthesised(m));
    out.push_back(punct(QStringLiteral(")")));
    return out;
}

Tokens monthAfter(const Tokens &y, const Tokens &m, bool server)
{
    if (server)
        return serverDay(y, m, 0, true);
    // date(…, '+1 month') rolls over into the next year: 2024 and 12 give '2025-01-01'.
    Tokens out {word(QStringLiteral("date")), punct(QStringLiteral("("))};
    append(out, monthStart(y, m, false));
    append(out,
           {punct(QStringLiteral(",")),
            {Token::String, QStringLiteral("+1 month")},
            punct(QStringLiteral(")"))});
    return out;
}

// (x >= from AND x < to)
Tokens dateRange(const Tokens &x, const Tokens &from, const Tokens &to)
{
    // The range is half-open, so a stored value with a time on the last day stays inside it:
    // '2024-12-31 10:00:00' < '2025-01-01'.
    Tokens range {punct(QStringLiteral("("))};
    append(range, x);
    range.push_back(punct(QStringLiteral(">=")));
    append(range, from);
    range.push_back(word(QStringLiteral("AND")));
    append(range, x);
    range.push_back(punct(QStringLiteral("<")));
    append(range, to);
    range.push_back(punct(QStringLiteral(")")));
    return range;
}

// Declared ahead, since rewriteFunctions calls itself on each argument and on compared values.
Tokens rewriteFunctions(const Tokens &in, bool server);

// The server's names for the file engine's own functions.
const char16_t *serverFunction(const Token &t)
{
    // Only the name token is replaced; the arguments follow through the usual loop unchanged, so
    // both functions must take them in the same order.
    if (isWord(t, u"ifnull"))
        return u"coalesce";
    if (isWord(t, u"instr"))
        return u"strpos";
    return nullptr;
}

// iif(c, a, b) -> CASE WHEN c THEN a ELSE b END
Tokens caseOf(const std::vector<Tokens> &args)
{
    // The whole CASE is parenthesised so it stays one operand wherever iif() stood; the arguments
    // arrive already rewritten.
    if (args.size() != 3)
        refuse(QStringLiteral("iif() 需要三个参数"));
    Tokens out {punct(QStringLiteral("(")), word(QStringLiteral("CASE")),
                word(QStringLiteral("WHEN"))};
    append(out, args[0]);
    out.push_back(word(QStringLiteral("THEN")));
    append(out, args[1]);
    out.push_back(word(QStringLiteral("ELSE")));
    append(out, args[2]);
    append(out, {word(QStringLiteral("END")), punct(QStringLiteral(")"))});
    return out;
}

// format(), year() and month() over ISO date text; everything else is copied.
Tokens rewriteFunctions(const Tokens &in, bool server)
{
    Tokens out;
    const qsizetype n = qsizetype(in.size());
    for (qsizetype i = 0; i < n; ++i) {
        const Token &t = in[i];
        // A word followed by '(' is a call unless a '.' comes before it, where it is part of a
        // qualified name. Keywords such as IN or EXISTS before '(' also count here, but they match
        // none of the names handled below.
        const bool call = t.type == Token::Word && i + 1 < n && isPunct(in[i + 1], u"(")
            && !(i > 0 && isPunct(in[i - 1], u"."));
        // On the server the name is swapped and the loop goes on with the '(' next, so the
        // arguments are still rewritten token by token.
        if (call && server && serverFunction(t)) {
            out.push_back(word(QString::fromUtf16(serverFunction(t))));
            continue;
        }
        // The file's engine may predate its own iif(): CASE on both.
        const bool iif = call && isWord(t, u"iif");
        if (!call || !(iif || isWord(t, u"format") || isWord(t, u"year") || isWord(t, u"month"))) {
            out.push_back(t);
            continue;
        }
        // close indexes the call's ')'; setting i to close after a rewrite skips the arguments
        // already handled.
        const qsizetype close = matchingParen(in, i + 1);
        if (close < 0)
            refuse(QStringLiteral("括号不配对"));
        std::vector<Tokens> args = splitArgs(in, i + 2, close);
        // Arguments are rewritten before use, so nested calls such as format(iif(...), 'yyyy')
        // come out fully translated.
        for (Tokens &a : args)
            a = rewriteFunctions(a, server);
        if (iif) {
            append(out, caseOf(args));
            i = close;
            continue;
        }

        if (isWord(t, u"format")) {
            // With other than two arguments, or a second argument that is not one literal string,
            // the call is passed on as jet_format with all its arguments, whatever the target.
            if (args.size() != 2 || args[1].size() != 1 || args[1][0].type != Token::String) {
                out.push_back(word(QStringLiteral("jet_format")));
                out.push_back(punct(QStringLiteral("(")));
                for (size_t a = 0; a < args.size(); ++a) {
                    if (a)
                        out.push_back(punct(QStringLiteral(",")));
                    append(out, args[a]);
                }
                out.push_back(punct(QStringLiteral(")")));
            } else {
                const QString f = args[1][0].text.toLower();
                struct Part
                {
                    const char16_t *form;
                    int from, length;
                };
                // Each listed format takes a fixed slice of ISO date text and is matched after
                // toLower: format(d, 'MM-DD') becomes substr((d), 6, 5), which gives '03-05' from
                // '2024-03-05'.
                static const Part parts[]
                    = {{u"yyyy-mm-dd", 1, 10}, {u"yyyy-mm", 1, 7}, {u"yyyy", 1, 4},
                       {u"mm-dd", 6, 5},       {u"mm", 6, 2},      {u"dd", 9, 2}};
                bool done = false;
                for (const Part &p : parts) {
                    if (f == QStringView(p.form)) {
                        append(out, substrOf(parenthesised(args[0]), p.from, p.length));
                        done = true;
                        break;
                    }
                }
                // Any other literal format goes to jet_format with its string token kept as
                // written.
                if (!done) {
                    append(out, {word(QStringLiteral("jet_format")), punct(QStringLiteral("("))});
                    append(out, args[0]);
                    out.push_back(punct(QStringLiteral(",")));
                    out.push_back(args[1][0]);
                    out.push_back(punct(QStringLiteral(")")));
                }
            }
            i = close;
            continue;
        }

        // year() and month() need exactly one non-empty argument; year() with nothing in it gets
        // one empty argument from splitArgs and is refused.
        if (args.size() != 1 || args[0].empty())
            refuse(t.text + QStringLiteral("() 需要一个参数"));
        const Tokens x = parenthesised(args[0]);
        // year(d) = v  becomes  (d >= 'v-01-01' AND d < 'v+1-01-01'), which an index
        // serves; year(d) = v AND month(d) = w  becomes the range of that one month.
        const bool standsAlone
            = i == 0 || in[i - 1].type == Token::Word || isPunct(in[i - 1], u"(");
        // -1 unless the call is year() followed by '='; otherwise the index where the compared
        // value ends.
        const qsizetype vEnd
            = isWord(t, u"year") && standsAlone && close + 1 < n && isPunct(in[close + 1], u"=")
            ? operandEnd(in, close + 2)
            : -1;
        // vEnd equal to close + 2 means an empty compared value, which falls through to the plain
        // cast.
        if (vEnd > close + 2) {
            const Tokens v = rewriteFunctions(slice(in, close + 2, vEnd), server);
            const Tokens original = slice(in, i + 2, close);
            // The month is folded in only when the very next tokens are AND month( over the same
            // tokens as year(): year(d) = 2024 AND month(d) = 3 becomes (d >= '2024-03-01' AND d <
            // '2024-04-01').
            if (vEnd + 3 < n && isWord(in[vEnd], u"and") && isWord(in[vEnd + 1], u"month")
                && isPunct(in[vEnd + 2], u"(")) {
                const qsizetype monthClose = matchingParen(in, vEnd + 2);
                const qsizetype wEnd = monthClose > 0 && monthClose + 1 < n
                        && isPunct(in[monthClose + 1], u"=")
                        && sameTokens(slice(in, vEnd + 3, monthClose), original)
                    ? operandEnd(in, monthClose + 2)
                    : -1;
                if (wEnd > monthClose + 2) {
                    const Tokens w = rewriteFunctions(slice(in, monthClose + 2, wEnd), server);
                    append(out, dateRange(x, monthStart(v, w, server), monthAfter(v, w, server)));
                    // Set one short of the end, because the loop's ++i lands on the stop token,
                    // which is then copied as usual.
                    i = wEnd - 1;
                    continue;
                }
            }
            append(out, dateRange(x, yearStart(v, 0, server), yearStart(v, 1, server)));
            i = vEnd - 1;
            continue;
        }
        // Otherwise year(d) becomes CAST(substr((d), 1, 4) AS INTEGER), and month(d) the same over
        // positions 6 and 7.
        append(out, castInteger(isWord(t, u"year") ? substrOf(x, 1, 4) : substrOf(x, 6, 2)));
        i = close;
    }
    return out;
}

// select [distinct] top n ...  ->  select [distinct] ... LIMIT n
void rewriteTop(Tokens &t)
{
    for (qsizetype i = 0; i < qsizetype(t.size()); ++i) {
        // TOP counts only when a literal number follows it, so TOP :n stays as written.
        if (!isWord(t[i], u"top") || i + 1 >= qsizetype(t.size()) || t[i + 1].type != Token::Number)
            continue;
        const bool afterSelect = i > 0
            && (isWord(t[i - 1], u"select")
                || ((isWord(t[i - 1], u"distinct") || isWord(t[i - 1], u"distinctrow")) && i > 1
                    && isWord(t[i - 2], u"select")));
        if (!afterSelect)
            continue;
        const Token count = t[i + 1];
        t.erase(t.begin() + i, t.begin() + i + 2);
        // The LIMIT goes where this SELECT ends: at the end of the list, or at the ')' that closes
        // the subquery it stands in, which the scan finds because depth falls below zero there. An
        // ORDER BY inside that span stays ahead of the LIMIT.
        int depth = 0;
        qsizetype end = i;
        for (; end < qsizetype(t.size()); ++end) {
            if (isPunct(t[end], u"("))
                ++depth;
            else if (isPunct(t[end], u")") && --depth < 0)
                break;
        }
        t.insert(t.begin() + end, {word(QStringLiteral("LIMIT")), count});
    }
}

bool namesTextColumn(const Tokens &t, qsizetype i)
{
    // Looks at the right side of a '+': a string literal counts as text, and in table.column the
    // column name decides, so in a + t.note the operand is judged by 'note'.
    if (i < 0 || i >= qsizetype(t.size()))
        return false;
    if (t[i].type == Token::String)
        return true;
    if (t[i].type != Token::Word && t[i].type != Token::QuotedWord)
        return false;
    // a qualified name to the right: table.column
    if (i + 2 < qsizetype(t.size()) && isPunct(t[i + 1], u"."))
        return namesTextColumn(t, i + 2);
    return isTextColumn(t[i].text);
}

// '+' between text operands concatenates, as in the dialect; '&' always does.
void rewriteConcatenation(Tokens &t)
{
    // Only the token just left of the '+' is checked, so a closing ')' never counts as text and
    // the right side then decides.
    for (qsizetype i = 0; i < qsizetype(t.size()); ++i) {
        if (isPunct(t[i], u"&")) {
            // '&' becomes '||' in every case.
            t[i].text = QStringLiteral("||");
        } else if (isPunct(t[i], u"+") && i > 0) {
            const Token &prev = t[i - 1];
            const bool prevText = prev.type == Token::String
                || ((prev.type == Token::Word || prev.type == Token::QuotedWord)
                    && isTextColumn(prev.text));
            if (prevText || namesTextColumn(t, i + 1))
                t[i].text = QStringLiteral("||");
        }
    }
}

qsizetype findTopLevelWord(const Tokens &t, qsizetype from, qsizetype to, QStringView w)
{
    // Returns the first match at depth 0 in the range, so a SET or WHERE inside a subquery is not
    // taken for the statement's own.
    int depth = 0;
    for (qsizetype i = from; i < to; ++i) {
        if (isPunct(t[i], u"("))
            ++depth;
        else if (isPunct(t[i], u")"))
            --depth;
        else if (depth == 0 && isWord(t[i], w))
            return i;
    }
    return -1;
}

// Drops "table." from the target of each assignment of a SET clause.
Tokens unqualifiedTarget(const Tokens &assignment)
{
    // Expects name . name = …, so 'a.x = 1' becomes 'x = 1'; an unqualified target is left alone.
    if (assignment.size() > 3 && isPunct(assignment[1], u".") && isPunct(assignment[3], u"="))
        return slice(assignment, 2, qsizetype(assignment.size()));
    return assignment;
}

// UPDATE a INNER JOIN b ON cond SET a.x = expr [, ...] [WHERE w]
//   -> UPDATE a SET x = (SELECT expr FROM b WHERE (cond) [AND (w)]) [, ...]
//      WHERE EXISTS (SELECT 1 FROM b WHERE (cond) [AND (w)])
void rewriteUpdate(Tokens &t, bool server)
{
    // A statement that does not begin with UPDATE, or that has no SET at depth 0, goes through
    // unchanged.
    if (t.empty() || !isWord(t[0], u"update"))
        return;
    const qsizetype n = qsizetype(t.size());
    const qsizetype set = findTopLevelWord(t, 1, n, u"set");
    if (set < 0)
        return;
    qsizetype where = findTopLevelWord(t, set, n, u"where");
    if (where < 0)
        where = n;
    const qsizetype join = findTopLevelWord(t, 1, set, u"join");
    std::vector<Tokens> assignments = splitArgs(t, set + 1, where);

    // Without a JOIN, the targets only lose their table prefixes and the rest of the statement is
    // kept.
    if (join < 0) {
        Tokens out = slice(t, 0, set + 1);
        for (size_t a = 0; a < assignments.size(); ++a) {
            if (a)
                out.push_back(punct(QStringLiteral(",")));
            append(out, unqualifiedTarget(assignments[a]));
        }
        append(out, slice(t, where, n));
        t = out;
        return;
    }

    // An INNER before JOIN is not part of the updated table's tokens.
    qsizetype tableEnd = join;
    if (tableEnd > 1 && (isWord(t[tableEnd - 1], u"inner")))
        --tableEnd;
    const qsizetype on = findTopLevelWord(t, join, set, u"on");
    // tableEnd below 2 means no table is named between UPDATE and JOIN.
    if (on < 0 || tableEnd < 2)
        refuse(QStringLiteral("UPDATE … JOIN 缺少 ON"));
    const Tokens target = slice(t, 1, tableEnd);
    const Tokens joined = slice(t, join + 1, on);
    // ON and any WHERE join into one bracketed condition: ON a.id = b.id … WHERE b.k = 1 gives
    // (a.id = b.id) AND (b.k = 1).
    Tokens condition = parenthesised(slice(t, on + 1, set));
    if (where < n) {
        condition.push_back(word(QStringLiteral("AND")));
        append(condition, parenthesised(slice(t, where + 1, n)));
    }
    // The server joins in the update itself: UPDATE a SET x = expr FROM b WHERE cond.
    if (server) {
        Tokens out {word(QStringLiteral("UPDATE"))};
        append(out, target);
        out.push_back(word(QStringLiteral("SET")));
        for (size_t a = 0; a < assignments.size(); ++a) {
            if (a)
                out.push_back(punct(QStringLiteral(",")));
            append(out, unqualifiedTarget(assignments[a]));
        }
        out.push_back(word(QStringLiteral("FROM")));
        append(out, joined);
        out.push_back(word(QStringLiteral("WHERE")));
        append(out, condition);
        t = out;
        return;
    }

    // The file's engine gets one correlated subquery per assignment, each repeating the joined
    // table and the condition. The EXISTS leaves rows without a partner untouched instead of
    // setting them to NULL.
    Tokens out {word(QStringLiteral("UPDATE"))};
    append(out, target);
    out.push_back(word(QStringLiteral("SET")));
    for (size_t a = 0; a < assignments.size(); ++a) {
        const Tokens as = unqualifiedTarget(assignments[a]);
        // Only this branch checks the '='; a SET item without one is refused.
        if (as.size() < 3 || !isPunct(as[1], u"="))
            refuse(QStringLiteral("UPDATE 的 SET 子句不对"));
        if (a)
            out.push_back(punct(QStringLiteral(",")));
        append(out,
               {as[0], punct(QStringLiteral("=")), punct(QStringLiteral("(")),
                word(QStringLiteral("SELECT"))});
        append(out, slice(as, 2, qsizetype(as.size())));
        out.push_back(word(QStringLiteral("FROM")));
        append(out, joined);
        out.push_back(word(QStringLiteral("WHERE")));
        append(out, condition);
        out.push_back(punct(QStringLiteral(")")));
    }
    append(out,
           {word(QStringLiteral("WHERE")), word(QStringLiteral("EXISTS")),
            punct(QStringLiteral("(")), word(QStringLiteral("SELECT")), number(1),
            word(QStringLiteral("FROM"))});
    append(out, joined);
    out.push_back(word(QStringLiteral("WHERE")));
    append(out, condition);
    out.push_back(punct(QStringLiteral(")")));
    t = out;
}

// The server wants a name for every subquery in FROM: (SELECT ...) AS pelora_sub1.
void nameSubqueries(Tokens &t)
{
    // A plain word after the ')' is taken for an existing alias unless it is one of these clause
    // or join words.
    static const char16_t *const notAlias[]
        = {u"where", u"order", u"group", u"having", u"limit", u"union", u"inner",  u"left",
           u"right", u"join",  u"on",    u"cross",  u"full",  u"outer", u"except", u"intersect"};
    int named = 0;
    // Starts at 1 because the '(' must follow FROM or JOIN. Inserted tokens land after close,
    // beyond i, so the scan stays valid, and aliases are numbered pelora_sub1, pelora_sub2 in the
    // order they are added.
    for (qsizetype i = 1; i + 1 < qsizetype(t.size()); ++i) {
        if (!isPunct(t[i], u"(") || !isWord(t[i + 1], u"select")
            || !(isWord(t[i - 1], u"from") || isWord(t[i - 1], u"join")))
            continue;
        const qsizetype close = matchingParen(t, i);
        // An unbalanced parenthesis ends the pass, leaving the rest unnamed.
        if (close < 0)
            return;
        bool hasAlias = false;
        if (close + 1 < qsizetype(t.size())) {
            const Token &next = t[close + 1];
            hasAlias = isWord(next, u"as") || next.type == Token::QuotedWord;
            if (next.type == Token::Word && !hasAlias) {
                hasAlias = true;
                for (const char16_t *w : notAlias) {
                    if (isWord(next, w))
                        hasAlias = false;
                }
            }
        }
        if (!hasAlias)
            t.insert(
                t.begin() + close + 1,
                {word(QStringLiteral("AS")), word(QStringLiteral("pelora_sub%1").arg(++named))});
    }
}

// The file sorts NULL before every value; the server after. Each ORDER BY key gets the
// file's order: NULLS FIRST ascending, NULLS LAST descending.
void rewriteNullOrder(Tokens &t)
{
    for (qsizetype i = 0; i + 1 < qsizetype(t.size()); ++i) {
        if (!isWord(t[i], u"order") || !isWord(t[i + 1], u"by"))
            continue;
        int depth = 0;
        qsizetype k = i + 2;
        // Puts NULLS FIRST before at, or NULLS LAST when the key ends in DESC, and returns how
        // many tokens it added so the scan can step over them. A key with NULLS among its last
        // three tokens is left alone.
        const auto endKey = [&t](qsizetype at) {
            const bool descending = at > 0 && isWord(t[at - 1], u"desc");
            for (qsizetype b = at - 1; b > 0 && b >= at - 3; --b) {
                if (isWord(t[b], u"nulls"))
                    return qsizetype(0);
            }
            t.insert(t.begin() + at,
                     {word(QStringLiteral("NULLS")),
                      word(descending ? QStringLiteral("LAST") : QStringLiteral("FIRST"))});
            return qsizetype(2);
        };
        // The keys run until a ')' that closes an enclosing parenthesis, or until LIMIT, OFFSET or
        // UNION at depth 0; each comma at depth 0 ends one key.
        for (; k < qsizetype(t.size()); ++k) {
            if (isPunct(t[k], u"(")) {
                ++depth;
            } else if (isPunct(t[k], u")")) {
                if (depth-- == 0)
                    break;
            } else if (depth == 0
                       && (isPunct(t[k], u",") || isWord(t[k], u"limit") || isWord(t[k], u"offset")
                           || isWord(t[k], u"union"))) {
                if (!isPunct(t[k], u","))
                    break;
                k += endKey(k);
            }
        }
        // The last key ends where the scan stopped: ORDER BY a, b DESC LIMIT 5 becomes ORDER BY a
        // NULLS FIRST, b DESC NULLS LAST LIMIT 5.
        k += endKey(k);
        i = k - 1;
    }
}

QString quoted(const QString &value, QChar quote)
{
    // Doubles the quote inside the value, the reverse of readQuoted: it's becomes 'it''s'.
    QString v = value;
    v.replace(quote, QString(quote) + quote);
    return quote + v + quote;
}

// Words after which an opening parenthesis starts a group, not a call.
bool isKeyword(const QString &word)
{
    static const QSet<QString> keywords
        = {QStringLiteral("select"), QStringLiteral("from"),    QStringLiteral("where"),
           QStringLiteral("and"),    QStringLiteral("or"),      QStringLiteral("not"),
           QStringLiteral("on"),     QStringLiteral("in"),      QStringLiteral("exists"),
           QStringLiteral("join"),   QStringLiteral("as"),      QStringLiteral("set"),
           QStringLiteral("values"), QStringLiteral("by"),      QStringLiteral("having"),
           QStringLiteral("when"),   QStringLiteral("then"),    QStringLiteral("else"),
           QStringLiteral("union"),  QStringLiteral("between"), QStringLiteral("like"),
           QStringLiteral("is"),     QStringLiteral("into")};
    // Compared in lower case, so SELECT and select both count.
    return keywords.contains(word.toLower());
}

QString emit(const Tokens &t, bool server)
{
    QString out;
    for (size_t i = 0; i < t.size(); ++i) {
        const Token &tok = t[i];
        // No space goes before '.', ',' or ')', after '.' or '(', or between a word that is not a
        // keyword and its '(', so substr ( ( d ) , 1 , 4 ) prints as substr((d), 1, 4). Every
        // other pair gets one space.
        const bool glue = i == 0 || isPunct(tok, u".") || isPunct(t[i - 1], u".")
            || isPunct(tok, u",") || isPunct(tok, u")") || isPunct(t[i - 1], u"(")
            || (isPunct(tok, u"(") && t[i - 1].type == Token::Word && !isKeyword(t[i - 1].text));
        if (!glue)
            out += u' ';
        switch (tok.type) {
        case Token::String:
            // Strings always leave in single quotes, so a double-quoted string of the dialect, or
            // a date literal, reaches the engine as a string literal.
            out += quoted(tok.text, u'\'');
            break;
        case Token::QuotedWord:
            // The server folds plain names to lower case; a bracketed one must match them.
            out += quoted(server ? tok.text.toLower() : tok.text, u'"');
            break;
        default:
            // Words, numbers, parameters and operators go out as held, so keywords keep the case
            // they were written in.
            out += tok.text;
        }
    }
    return out;
}

} // namespace

QString Dialect::translate(const QString &statement, Target target)
{
    const bool server = target == Target::Server;
    Tokens t = tokenize(statement);
    // Trailing semicolons are dropped; any semicolon left means a second statement and is refused.
    while (!t.empty() && isPunct(t.back(), u";"))
        t.pop_back();
    for (const Token &tok : t) {
        if (isPunct(tok, u";"))
            refuse(QStringLiteral("一次只能执行一条语句"));
    }
    if (t.empty())
        refuse(QStringLiteral("语句是空的"));
    // TRUE and FALSE become 1 and 0 before any rewrite, for both targets.
    for (Token &tok : t) {
        if (isWord(tok, u"true"))
            tok = number(1);
        else if (isWord(tok, u"false"))
            tok = number(0);
        else if (isWord(tok, u"distinctrow"))
            tok.text = QStringLiteral("DISTINCT");
    }
    // Functions go first, so later passes see the CASE and range tokens, and rewriteUpdate comes
    // after them so the subqueries it builds copy SET expressions that are already rewritten.
    t = rewriteFunctions(t, server);
    rewriteTop(t);
    rewriteConcatenation(t);
    rewriteUpdate(t, server);
    if (server) {
        nameSubqueries(t);
        rewriteNullOrder(t);
        // The dialect's LIKE ignores the case of letters, as the file's does; the
        // server's compares them unless told. Nor does a backslash escape anything in
        // the file's patterns, where the server's takes it as the escape by default.
        for (qsizetype i = 0; i < qsizetype(t.size()); ++i) {
            if (!isWord(t[i], u"like"))
                continue;
            t[i].text = QStringLiteral("ILIKE");
            // The pattern ends where operandEnd stops; an ESCAPE with an empty string goes there
            // unless one is already written. Only the LIKE word changes, so NOT LIKE is covered as
            // well.
            const qsizetype end = operandEnd(t, i + 1);
            if (end > i + 1 && !(end < qsizetype(t.size()) && isWord(t[end], u"escape")))
                t.insert(t.begin() + end,
                         {word(QStringLiteral("ESCAPE")), Token {Token::String, QString()}});
        }
    }
    return emit(t, server);
}

} // namespace store
