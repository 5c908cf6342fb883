// The dialect translator: what each construct becomes, what it refuses, and that
// no input text can crash it.
#include "store/dialect.h"
#include "store/store_error.h"

#include <QRandomGenerator>
#include <QStringList>
#include <gtest/gtest.h>

using store::Dialect;
using store::StoreError;

namespace {

struct Translation
{
    const char *what;
    const char16_t *jet;
    const char16_t *engine;
};

const Translation Translations[] = {
    {"date literal, padded", u"select * from s_shouru where s_date=#2012-3-5#",
     u"select * from s_shouru where s_date = '2012-03-05'"},
    {"date literal with time", u"select #2012-03-05 10:04:00#", u"select '2012-03-05 10:04:00'"},
    {"double-quoted string", u"select id from s_fenlei where f_name=\"餐饮\"",
     u"select id from s_fenlei where f_name = '餐饮'"},
    {"quotes inside strings survive", u"select \"it's\", 'say \"hi\"', 'a''b'",
     u"select 'it''s', 'say \"hi\"', 'a''b'"},
    {"top n becomes limit",
     u"select top 5  f_name as xxname,sum(s_jine) as jine  from s_z_all where f_class='S' "
     u"group  by f_name  order by sum(s_jine) desc",
     u"select f_name as xxname, sum(s_jine) as jine from s_z_all where f_class = 'S' group by "
     u"f_name order by sum(s_jine) desc LIMIT 5"},
    {"top inside a subquery",
     u"select * from (select top 2 id from s_user order by id) order by id desc",
     u"select * from (select id from s_user order by id LIMIT 2) order by id desc"},
    {"text plus text concatenates", u"select id from s_z_all where f_name+s_other like '%x%'",
     u"select id from s_z_all where f_name || s_other like '%x%'"},
    {"string plus parameter concatenates", u"select '%'+:t+'%'", u"select '%' || :t || '%'"},
    {"numbers still add",
     u"UPDATE z_zhanghu  SET z_yue=z_qcje+z_shouru+z_jieru+z_zhuanru-z_zhichu-z_jiechu-z_zhuanchu",
     u"UPDATE z_zhanghu SET z_yue = z_qcje + z_shouru + z_jieru + z_zhuanru - z_zhichu - "
     u"z_jiechu - z_zhuanchu"},
    {"format in both letter cases",
     u"select format(s_date,'yyyy-mm'), format(s_date,'YYYY-MM') from s_z_all",
     u"select substr((s_date), 1, 7), substr((s_date), 1, 7) from s_z_all"},
    {"year and month on their own", u"select year(s_date), month(s_date) from s_z_all",
     u"select CAST(substr((s_date), 1, 4) AS INTEGER), CAST(substr((s_date), 6, 2) AS "
     u"INTEGER) from s_z_all"},
    {"year and month compared to values become the month's range",
     u"select n_date from notebook where Year(n_date)=:y and month(n_date)=:m",
     u"select n_date from notebook where ((n_date) >= printf('%04d-%02d-01', (:y), (:m)) "
     u"AND (n_date) < date(printf('%04d-%02d-01', (:y), (:m)), '+1 month'))"},
    {"year alone becomes the year's range, expressions kept",
     u"select sum(s_jine) from s_z_all where year(s_date)=2012-1 and f_class='Z'",
     u"select sum(s_jine) from s_z_all where ((s_date) >= printf('%04d-01-01', (2012 - 1)) "
     u"AND (s_date) < printf('%04d-01-01', (2012 - 1) + 1)) and f_class = 'Z'"},
    {"month of another column stays a plain month",
     u"select 1 from s_jie where year(j_date)=2012 and month(zdate)=3",
     u"select 1 from s_jie where ((j_date) >= printf('%04d-01-01', (2012)) AND (j_date) < "
     u"printf('%04d-01-01', (2012) + 1)) and CAST(substr((zdate), 6, 2) AS INTEGER) = 3"},
    {"update with inner join",
     u"UPDATE z_zhanghu INNER JOIN x_shou ON x_shou.xid= z_zhanghu.id SET "
     u"z_zhanghu.z_shouru=x_shou.Xmoney",
     u"UPDATE z_zhanghu SET z_shouru = (SELECT x_shou.Xmoney FROM x_shou WHERE (x_shou.xid = "
     u"z_zhanghu.id)) WHERE EXISTS (SELECT 1 FROM x_shou WHERE (x_shou.xid = z_zhanghu.id))"},
    {"qualified set target", u"UPDATE z_zhanghu   SET z_zhanghu.z_zhuanru=0",
     u"UPDATE z_zhanghu SET z_zhuanru = 0"},
    {"trailing semicolon and line breaks",
     u"select id,f_name from s_fenlei\r\n where f_id=0 and f_class=:sorz;\n",
     u"select id, f_name from s_fenlei where f_id = 0 and f_class = :sorz"},
    {"chinese alias with an ideographic space",
     u"select z_shouru as 收入\u3000,z_zhichu as 支出 from z_zhanghu",
     u"select z_shouru as 收入\u3000, z_zhichu as 支出 from z_zhanghu"},
    {"bracketed name", u"select [my col] from t", u"select \"my col\" from t"},
};

class DialectTranslation : public ::testing::TestWithParam<Translation>
{
};

TEST_P(DialectTranslation, GivesEngineText)
{
    const Translation &c = GetParam();
    EXPECT_EQ(Dialect::translate(QString::fromUtf16(c.jet)).toStdString(),
              QString::fromUtf16(c.engine).toStdString())
        << c.what;
}

INSTANTIATE_TEST_SUITE_P(Constructs, DialectTranslation, ::testing::ValuesIn(Translations));

TEST(Dialect, RefusesWhatItCannotRead)
{
    const char16_t *bad[] = {
        u"select 'open", u"select #2012-02-30#", u"select #20120101#", u"select 1; select 2", u"",
        u" ; ",          u"select [x",           u"select #2012-01-01"};
    for (const char16_t *text : bad) {
        try {
            Dialect::translate(QString::fromUtf16(text));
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
    const QString alphabet = QStringLiteral(
        "selct fromwhe*(),;:'\"#[]+-&%_=<>0123456789 topyarmnhupdtSETINNERJOIN 收入　\n.");
    QRandomGenerator rng(20261213);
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
    for (int i = 0; i < 20000; ++i) {
        QString text;
        const int length = int(rng.bounded(40));
        for (int k = 0; k < length; ++k) {
            if (rng.bounded(4) == 0)
                text += pieces[int(rng.bounded(pieces.size()))];
            else
                text += alphabet[int(rng.bounded(alphabet.size()))];
        }
        try {
            Dialect::translate(text);
        } catch (const StoreError &) {
        }
    }
    SUCCEED();
}

} // namespace
