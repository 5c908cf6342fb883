// pelora-export run as a user runs it: the file's extension picks the format, any
// other extension is refused before anything is written, and the .xls says how many
// cells lost characters.
#include "store/connection.h"
#include "tool_fixture.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using testsupport::ToolRun;

class ExportTool : public testsupport::ToolFixture
{
protected:
    ExportTool() : ToolFixture(QStringLiteral(EXPORT_TOOL)) { }

    // A member whose name code page 936 lacks, with one income entry.
    void SetUp() override
    {
        auto db = store::Connection::open(book, password);
        db->exec(u"insert into s_user (id, sys_name, sys_pwd) values (2, :n, '')"_s,
                 {{u"n"_s, u"😀한"_s}});
        db->exec(u"insert into s_shouru (f_fenleiid,s_jine,s_userid,s_zhanghuid,s_date,f_class) "
                 "select min(id), 12.5, 2, 1, :d, 'S' from v_fenlei where f_class='S'"_s,
                 {{u"d"_s, QDate(2026, 3, 1)}});
    }

    // This year's income written to `out`.
    ToolRun exportTo(const QString &out) const
    {
        return run({book, u"2026-01-01"_s, u"2026-12-31"_s, u"收入"_s, out});
    }

    static QByteArray head(const QString &file, int size)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.read(size) : QByteArray();
    }
};

TEST_F(ExportTool, TheExtensionPicksTheFormat)
{
    struct Case
    {
        QString name;
        QByteArray head;
    } cases[] = {
        {u"a.xls"_s, QByteArray::fromHex("09080800")},   // BOF
        {u"b.XLSX"_s, QByteArrayLiteral("PK\x03\x04")},  // a zip
        {u"c.csv"_s, QByteArrayLiteral("\xEF\xBB\xBF")}, // UTF-8's byte-order mark
    };
    for (const Case &c : cases) {
        const ToolRun result = exportTo(path(c.name));
        EXPECT_EQ(result.exitCode, 0) << c.name.toStdString() << result.err.toStdString();
        EXPECT_EQ(head(path(c.name), int(c.head.size())), c.head) << c.name.toStdString();
    }
    // The Unicode formats keep the name whole and say nothing about it.
    QFile csv(path(u"c.csv"_s));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(csv.readAll()).contains(u"2026-03-01,"_s));
    EXPECT_TRUE(exportTo(path(u"d.csv"_s)).err.isEmpty());
}

TEST_F(ExportTool, OtherExtensionsAreRefusedInOneLine)
{
    for (const QString &name : {u"a.txt"_s, u"a"_s, u"a.xls.bak"_s}) {
        const ToolRun result = exportTo(path(name));
        EXPECT_NE(result.exitCode, 0) << name.toStdString();
        EXPECT_EQ(result.err.count(u'\n'), 1) << result.err.toStdString();
        EXPECT_TRUE(result.err.contains(u".xlsx"_s)) << result.err.toStdString();
        EXPECT_FALSE(QFile::exists(path(name))) << name.toStdString();
    }
}

TEST_F(ExportTool, TheXlsReportsTheCellsThatLostCharacters)
{
    const ToolRun result = exportTo(path(u"a.xls"_s));
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(result.err.contains(u"1 cell"_s)) << result.err.toStdString();
    EXPECT_TRUE(result.err.contains(u".xlsx"_s)) << result.err.toStdString();
}

} // namespace
