// The dialect translator: what each construct means when it runs, what it refuses,
// and that no input text can crash it.
#include "store/dialect.h"
#include "store/query.h"
#include "store/store_error.h"
#include "temp_database.h"

#include <QRandomGenerator>
#include <QStringList>
#include <gtest/gtest.h>
#include <ostream>

using namespace Qt::StringLiterals;
using store::Dialect;
using store::StoreError;

namespace {

// A construct of the pages' dialect, run on a small data set; the result shows what
// the translation meant, whatever text it chose.
struct Construct
{
    // Names the construct in failure messages and, through PrintTo, in the test's parameter name.
    const char *what;
    // Text in the pages' dialect, handed to Query::prepare together with params, and to translate
    // when a failure is reported.
    const char16_t *jet;
    // Bound by name to the ":t"-style placeholders in jet; a QVariant() binds NULL.
    store::Params params;
    const char16_t *expected;        // rows "a|b;c|d", NULL as "NULL"
    // When set, jet runs with execSql and this query is opened afterwards on the same Query, so
    // expected describes the read-back.
    const char16_t *check = nullptr; // read back after a statement that returns no rows
    // For example, "my col=食品酒水" is the single column name, then '=', then the one row. With no
    // rows the text would end right after the '='.
    bool names = false;              // the result starts with its column names and '='
};

// Each engine's data set is shared by every construct, so the writes come last. "numbers still
// add" gives account 1 the balance 100+50+10+5-20-3-2 = 140. The "update with inner join"
// construct only changes account 2, whose one x_shou row carries 7.5. "month of another column"
// returns loan 1 alone: it is the only loan dated 2012 that is due in March.
const Construct Constructs[] = {
    {"date literal, padded", u"select count(*) from s_shouru where s_date=#2012-3-5#", {}, u"1"},
    {"date literal with time",
     u"select count(*) from s_shouru where s_date<#2012-03-05 10:04:00#",
     {},
     u"2"},
    {"double-quoted string", u"select id from s_fenlei where f_name=\"早午晚餐\"", {}, u"2"},
    {"quotes inside strings survive",
     u"select \"it's\", 'say \"hi\"', 'a''b'",
     {},
     u"it's|say \"hi\"|a'b"},
    {"top n",
     u"select top 2  f_name as xxname,sum(s_jine) as jine  from s_z_all where f_class='Z' "
     u"group  by f_name  order by sum(s_jine) desc",
     {},
     u"早午晚餐|25.5;烟酒茶|10"},
    {"top inside a subquery",
     u"select * from (select top 2 id from s_fenlei order by id) order by id desc",
     {},
     u"2;1"},
    {"text plus text concatenates, NULL when a side is NULL",
     u"select f_name+s_other from s_z_all where f_class='Z' order by s_date",
     {},
     u"早午晚餐午饭;NULL"},
    {"string plus parameter concatenates", u"select '%'+:t+'%'", {{u"t"_s, u"x"_s}}, u"%x%"},
    {"concatenation in a pattern",
     u"select count(*) from s_z_all where f_name+s_other like '%'+:t+'%'",
     {{u"t"_s, u"餐午"_s}},
     u"1"},
    {"like ignores the case of letters",
     u"select count(*) from s_fenlei where id=2 and 'Tom'+f_name like :t",
     {{u"t"_s, u"tOM早%"_s}},
     u"1"},
    {"a backslash in a pattern is a plain character",
     u"select count(*) from s_fenlei where id=2 and 'a\\b'+f_name like :t",
     {{u"t"_s, u"a\\b早%"_s}},
     u"1"},
    {"a pattern before an alias",
     u"select count(*) from (select 'a\\b'+f_name like :t as hit from s_fenlei where id=2) "
     u"where hit",
     {{u"t"_s, u"a\\b早%"_s}},
     u"1"},
    {"format in both letter cases",
     u"select format(s_date,'yyyy-mm'), format(s_date,'YYYY-MM') from s_z_all where f_class='S'",
     {},
     u"2011-12|2011-12"},
    {"format with a pattern of its own",
     u"select format(s_date,'yyyy年mm月') from s_z_all where f_class='S'",
     {},
     u"2011年12月"},
    {"year and month on their own",
     u"select year(s_date), month(s_date) from s_z_all where f_class='S'",
     {},
     u"2011|12"},
    {"year and month compared to values",
     u"select n_info from notebook where Year(n_date)=:y and month(n_date)=:m",
     {{u"y"_s, 2012}, {u"m"_s, 3}},
     u"晴"},
    {"year and month compared to text values",
     u"select n_info from notebook where Year(n_date)=:y and month(n_date)=:m",
     {{u"y"_s, u"2012"_s}, {u"m"_s, u"4"_s}},
     u"愚人节"},
    {"year compared to an expression",
     u"select sum(s_jine) from s_z_all where year(s_date)=2012-1 and f_class='S'",
     {},
     u"5000"},
    {"month of another column stays a plain month",
     u"select id from s_jie where year(j_date)=2012 and month(j_shoudate)=3 order by id",
     {},
     u"1"},
    {"chinese alias with an ideographic space",
     u"select z_shouru as 收入\u3000,z_zhichu as 支出 from z_zhanghu where id=3",
     {},
     u"收入\u3000|支出=0|0",
     nullptr,
     true},
    {"bracketed name",
     u"select [f_name] as [my col] from s_fenlei where id=1",
     {},
     u"my col=食品酒水",
     nullptr,
     true},
    {"trailing semicolon and line breaks",
     u"select id,f_name from s_fenlei\r\n where f_id=0 and f_class=:sorz;\n",
     {{u"sorz"_s, u"S"_s}},
     u"48|职业收入;53|其他收入"},
    {"iif picks a branch",
     u"select iif(s_jine>20,'big','small') from s_z_all where f_class='Z' order by s_date",
     {},
     u"big;small"},
    {"ifnull gives the second value for NULL",
     u"select ifnull(s_other,'-') from s_z_all where f_class='Z' order by s_date",
     {},
     u"午饭;-"},
    {"NULL sorts before every value",
     u"select s_jine from s_z_all where f_class='Z' order by s_other",
     {},
     u"10;25.5"},
    {"NULL sorts after every value, descending",
     u"select s_jine from s_z_all where f_class='Z' order by s_other desc, s_date",
     {},
     u"25.5;10"},
    {"a value whose type nothing tells", u"select :x", {{u"x"_s, u"abc"_s}}, u"abc"},
    // Writes, last: each reads back what it changed.
    {"numbers still add",
     u"UPDATE z_zhanghu  SET z_yue=z_qcje+z_shouru+z_jieru+z_zhuanru-z_zhichu-z_jiechu-z_zhuanchu",
     {},
     u"140",
     u"select z_yue from z_zhanghu where id=1"},
    {"update with inner join",
     u"UPDATE z_zhanghu INNER JOIN x_shou ON x_shou.xid= z_zhanghu.id SET "
     u"z_zhanghu.z_shouru=x_shou.Xmoney",
     {},
     u"1|50;2|7.5;3|0",
     u"select id,z_shouru from z_zhanghu order by id"},
    {"qualified set target",
     u"UPDATE z_zhanghu   SET z_zhanghu.z_zhuanru=0",
     {},
     u"0|3",
     u"select sum(z_zhuanru), count(*) from z_zhanghu"},
};

using Engine = store::Connection::Engine;

// A construct on one engine: every construct means the same on the file and on a
// family server.
struct EngineConstruct
{
    // Each engine has its own database, so a write on the file never shows on the server.
    Engine engine;
    // Points into the static Constructs array, which outlives every test.
    const Construct *construct;
};

// googletest finds this overload by argument-dependent lookup and uses it to print the parameter,
// e.g. the engine's name followed by ": top n".
void PrintTo(const EngineConstruct &c, std::ostream *os)
{
    *os << testsupport::engineName(c.engine) << ": " << c.construct->what;
}

// Lists every construct for the file, then every construct for the server. Within each engine the
// array order is kept, so the writes still come after the reads they would disturb.
std::vector<EngineConstruct> everyConstruct()
{
    std::vector<EngineConstruct> all;
    for (const Engine engine : {Engine::File, Engine::Server}) {
        for (const Construct &c : Constructs)
            all.push_back({engine, &c});
    }
    return all;
}

// Rows as text: fields joined by '|', rows by ';'.
QString render(store::Query &q, bool names)
{
    // Reads row by row through the query's own row index.
    QStringList rows;
    for (int row = 0; row < q.recordCount(); ++row) {
        // Field is built from the query and a column only, so the row it reads is the one set
        // here.
        q.setCurrentRow(row);
        QStringList fields;
        for (int column = 0; column < q.fieldCount(); ++column) {
            const QVariant v = q.value(row, column);
            // NULL is tested on the raw value so that it shows as "NULL" and stays apart from an
            // empty string.
            fields << (v.isNull() ? u"NULL"_s : store::Field(q, column).asString());
        }
        rows << fields.join(u'|');
    }
    QString text = rows.join(u';');
    if (names) {
        QStringList columns;
        for (int column = 0; column < q.fieldCount(); ++column)
            columns << q.fieldInfo(column).name;
        text = columns.join(u'|') + u'=' + text;
    }
    return text;
}

// The database for each engine is made lazily and then shared by every parameter of this suite.
// TearDownTestSuite deletes both databases once the suite ends.
class DialectConstruct : public ::testing::TestWithParam<EngineConstruct>
{
public:
    // Each engine's data set, made before its first construct.
    static store::Connection &database(Engine engine)
    {
        // Slot 0 holds the file engine and slot 1 the server.
        auto &slot = engine == Engine::File ? s_db[0] : s_db[1];
        // Only the first construct on an engine creates and fills its database; later ones see it
        // with every earlier write applied.
        if (!slot) {
            slot = new testsupport::TempDatabase(engine);
            fill(slot->db());
        }
        return slot->db();
    }
    static void fill(store::Connection &db)
    {
        // One statement serves all three entries, each with different bound values.
        const QString entry = u"insert into s_shouru (f_fenleiid,s_jine,s_userid,s_other,"
                              u"s_zhanghuid,s_date,f_class) values (:c,:a,1,:n,1,:d,'X')"_s;
        db.exec(entry,
                {{u"c"_s, 2}, {u"a"_s, 25.5}, {u"n"_s, u"午饭"_s}, {u"d"_s, u"2012-03-05"_s}});
        // The NULL note is what the concatenation, ifnull and NULL-ordering constructs expect to
        // meet.
        db.exec(entry,
                {{u"c"_s, 3}, {u"a"_s, 10}, {u"n"_s, QVariant()}, {u"d"_s, u"2012-03-31"_s}});
        // This is the only 2011 entry, which is why "year(s_date)=2012-1" sums to 5000.
        db.exec(entry,
                {{u"c"_s, 49}, {u"a"_s, 5000}, {u"n"_s, u"年终"_s}, {u"d"_s, u"2011-12-31"_s}});
        db.exec(u"insert into notebook (n_date,n_info) values ('2012-03-05','晴'), "
                u"('2012-04-01','愚人节')"_s);
        // The three loans differ only in the lending date and the due date, which lets year and
        // month be tested on two different columns.
        const QString loan = u"insert into s_jie (id,j_class,j_date,z_id,j_chuMoney,j_ruMoney,"
                             u"j_yuMoney,j_shoudate,j_jiege,j_jiekuanren,j_other) values "
                             u"(:id,'Z',:d,1,10,0,10,:back,'张三','管理员','')"_s;
        db.exec(loan, {{u"id"_s, 1}, {u"d"_s, u"2012-05-02"_s}, {u"back"_s, u"2013-03-10"_s}});
        db.exec(loan, {{u"id"_s, 2}, {u"d"_s, u"2012-03-02"_s}, {u"back"_s, u"2012-12-31"_s}});
        db.exec(loan, {{u"id"_s, 3}, {u"d"_s, u"2011-03-02"_s}, {u"back"_s, u"2011-03-31"_s}});
        // These account 1 values feed the balance construct, which works out to 140.
        db.exec(u"update z_zhanghu set z_qcje=100, z_shouru=50, z_jieru=10, z_zhuanru=5, "
                u"z_zhichu=20, z_jiechu=3, z_zhuanchu=2 where id=1"_s);
        db.exec(u"insert into x_shou (xmoney,xid) values (7.5,2)"_s);
    }
    // The pointers are reset after deletion, so a later call to database would make a fresh data
    // set rather than reuse a deleted one.
    static void TearDownTestSuite()
    {
        for (auto &db : s_db) {
            delete db;
            db = nullptr;
        }
    }

protected:
    // inline lets this static member be defined inside the class.
    static inline testsupport::TempDatabase *s_db[2] = {nullptr, nullptr};
};

TEST_P(DialectConstruct, MeansWhatThePagesMean)
{
    const Construct &c = *GetParam().construct;
    store::Connection &db = database(GetParam().engine);
    const QString jet = QString::fromUtf16(c.jet);
    QString result;
    try {
        store::Query q(db);
        // Text and parameters are prepared together, so the translation sees which placeholders
        // are bound.
        q.prepare({jet, c.params});
        if (c.check) {
            q.execSql();
            q.open({QString::fromUtf16(c.check), {}});
        } else {
            q.open();
        }
        result = render(q, c.names);
    } catch (const StoreError &e) {
        FAIL() << c.what << ": " << e.message().toStdString()
               << "\ntranslated: " << db.translate(jet).toStdString();
    }
    // Compared as std::string so that googletest prints both sides readably.
    EXPECT_EQ(result.toStdString(), QString::fromUtf16(c.expected).toStdString())
        << c.what << "\ntranslated: " << db.translate(jet).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Constructs, DialectConstruct, ::testing::ValuesIn(everyConstruct()));

// Comparisons of a date column with a year and a month become a range of the column
// itself, so that the date indexes serve the pages' month and year sums.
TEST(Dialect, YearAndMonthOfAColumnBecomeItsRange)
{
    // Translation is static and needs no connection, so the text it produces can be inspected
    // directly.
    const QString month = Dialect::translate(
        u"select n_date from notebook where Year(n_date)=:y and month(n_date)=:m"_s);
    // Both bounds of the range must appear on the bare column; a substr on the column would keep
    // any index on it from being used.
    EXPECT_TRUE(month.contains(u"(n_date) >= "_s)) << month.toStdString();
    EXPECT_TRUE(month.contains(u"(n_date) < "_s)) << month.toStdString();
    EXPECT_FALSE(month.contains(u"substr"_s)) << month.toStdString();
}

TEST(Dialect, RefusesWhatItCannotRead)
{
    // Each text must be refused as a Syntax error. The cases are an unclosed string, a 30
    // February, a date with no separators, two statements, empty text, a lone semicolon, an
    // unclosed bracket and an unclosed date literal.
    const char16_t *bad[] = {
        u"select 'open", u"select #2012-02-30#", u"select #20120101#", u"select 1; select 2", u"",
        u" ; ",          u"select [x",           u"select #2012-01-01"};
    for (const char16_t *text : bad) {
        try {
            Dialect::translate(QString::fromUtf16(text));
            // ADD_FAILURE lets the loop carry on, so every accepted text is reported.
            ADD_FAILURE() << "accepted: " << QString::fromUtf16(text).toStdString();
        } catch (const StoreError &e) {
            EXPECT_EQ(e.kind(), StoreError::Kind::Syntax);
            EXPECT_FALSE(e.message().isEmpty());
        }
    }
}

// Arbitrary text either translates or is refused with a StoreError; nothing else.
TEST(Dialect, SurvivesArbitraryInput)
{
    // Letters of the keywords, the punctuation the translator treats specially, a Chinese word,
    // the ideographic space and a line break.
    const QString alphabet = QStringLiteral(
        "selct fromwhe*(),;:'\"#[]+-&%_=<>0123456789 topyarmnhupdtSETINNERJOIN 收入　\n.");
    // A fixed seed makes any failing input come back on the next run.
    QRandomGenerator rng(20261213);
    // Whole tokens reach deeper into the translator than single characters drawn at random would.
    const QStringList pieces = {QStringLiteral("select "),
                                QStringLiteral("top "),
                                QStringLiteral("format("),
                                QStringLiteral("year("),
                                QStringLiteral("UPDATE a INNER JOIN b ON "),
                                QStringLiteral(" SET "),
                                QStringLiteral("#2012-1-1#"),
                                QStringLiteral("+"),
                                QStringLiteral(")"),
                                QStringLiteral("'")};
    // 20000 texts, each of 0 to 39 pieces.
    for (int i = 0; i < 20000; ++i) {
        QString text;
        const int length = int(rng.bounded(40));
        for (int k = 0; k < length; ++k) {
            // About one draw in four is a whole token.
            if (rng.bounded(4) == 0)
                text += pieces[int(rng.bounded(pieces.size()))];
            else
                text += alphabet[int(rng.bounded(alphabet.size()))];
        }
        // Only StoreError is caught; any other exception, or a crash, fails the test.
        try {
            Dialect::translate(text);
        } catch (const StoreError &) {
        }
    }
    SUCCEED();
}

} // namespace
