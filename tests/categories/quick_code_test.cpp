// Quick codes from category names.
#include "categories/quick_code.h"

#include <gtest/gtest.h>

using categories::MakeQuickCode;
using categories::QuickCodeLetter;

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
        EXPECT_EQ(MakeQuickCode(QString::fromUtf16(c.name)).toStdString(), c.code)
            << QString::fromUtf16(c.name).toStdString();
}

TEST(QuickCode, BlockEdges)
{
    struct Case
    {
        quint16 code;
        char letter;
    };
    const Case cases[]
        = {{0xB0A1, 'a'}, {0xB0C4, 'a'}, {0xB0C5, 'b'}, {0xD1B8, 'x'}, {0xD1B9, 'y'}, {0xD4D0, 'y'},
           {0xD4D1, 'z'}, {0xD7F9, 'z'}, {0xC5B6, 'o'}, {0xC5BD, 'o'}, {0xC5BE, 'p'}};
    for (const Case &c : cases)
        EXPECT_EQ(QuickCodeLetter(c.code), std::optional<char>(c.letter)) << std::hex << c.code;
    for (quint16 none : {quint16(0xB0A0), quint16(0xD7FA), quint16(0xD8A1), quint16(0x0041)})
        EXPECT_FALSE(QuickCodeLetter(none).has_value()) << std::hex << none;
}

} // namespace
