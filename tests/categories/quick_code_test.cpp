// Quick codes from category names.
#include "categories/quick_code.h"

#include <gtest/gtest.h>

using categories::makeQuickCode;
using categories::quickCodeLetter;

namespace {

TEST(QuickCode, FromNames)
{
    struct Case
    {
        const char16_t *name;
        const char *code;
    };
    const Case cases[] = {
        {u"餐饮", "cy"}, {u"交通费", "jtf"},    {u"水电煤气", "sdmq"}, {u"医疗保健", "ylbj"},
        {u"学费", "xf"}, {u"3G上网", "sw"},     {u"ABC 123", ""},      {u"  餐饮\t ", "cy"},
        {u"", ""},       {u"啊澳芭座", "aabz"}, {u"亍", ""}, // second level of the set: no letter
        {u"😀餐", "c"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(makeQuickCode(QString::fromUtf16(c.name)).toStdString(), c.code)
            << QString::fromUtf16(c.name).toStdString();
}

// The first and the last character of each initial letter's block of GB2312, so a
// block edge moved by one code shows.
TEST(QuickCode, BlockEdges)
{
    struct Case
    {
        const char16_t *first;
        const char16_t *last;
        const char *letter;
    };
    const Case cases[] = {
        {u"啊", u"澳", "a"}, {u"芭", u"怖", "b"}, {u"擦", u"错", "c"}, {u"搭", u"堕", "d"},
        {u"蛾", u"贰", "e"}, {u"发", u"咐", "f"}, {u"噶", u"过", "g"}, {u"哈", u"祸", "h"},
        {u"击", u"骏", "j"}, {u"喀", u"阔", "k"}, {u"垃", u"络", "l"}, {u"妈", u"穆", "m"},
        {u"拿", u"诺", "n"}, {u"哦", u"沤", "o"}, {u"啪", u"瀑", "p"}, {u"期", u"群", "q"},
        {u"然", u"弱", "r"}, {u"撒", u"所", "s"}, {u"塌", u"唾", "t"}, {u"挖", u"误", "w"},
        {u"昔", u"迅", "x"}, {u"压", u"孕", "y"}, {u"匝", u"座", "z"},
    };
    for (const Case &c : cases) {
        for (const char16_t *ch : {c.first, c.last})
            EXPECT_EQ(makeQuickCode(QString::fromUtf16(ch)).toStdString(), c.letter)
                << QString::fromUtf16(ch).toStdString();
    }
    // Codes outside the lettered blocks, including the one after the last character.
    for (quint16 none : {quint16(0xB0A0), quint16(0xD7FA), quint16(0xD8A1), quint16(0x0041)})
        EXPECT_FALSE(quickCodeLetter(none).has_value()) << std::hex << none;
}

} // namespace
