#include "crdt/text/utf16_order.h"

#include <gtest/gtest.h>

using namespace zavro;

TEST(Utf16Order, ComparesByCodeUnitsNotBytes)
{
    struct Case
    {
        const char *a;
        const char *b;
        int sign;
    };
    const Case cases[] = {
        {"a", "b", -1},
        {"ab", "a", 1},
        {"", "", 0},
        {"", "a", -1},
        {"Z", "a", -1},
        {"\xC3\xA9", "z", 1}, // é after z
        {"\xEE\x80\x80", "\xF0\x9F\x98\x80",
         1}, // U+E000 after U+1F600: UTF-8 bytes say the opposite
        {"\xEF\xBF\xBF", "\xF0\x90\x80\x80", 1},  // U+FFFF after U+10000
        {"\xED\x9F\xBF", "\xF0\x90\x80\x80", -1}, // U+D7FF before any surrogate
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x81", -1},
        {"\xFF", "\xFF", 0}, // malformed bytes still compare
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        const int result = compareUtf16(c.a, c.b);
        EXPECT_EQ((result > 0) - (result < 0), c.sign);
        const int reverse = compareUtf16(c.b, c.a);
        EXPECT_EQ((reverse > 0) - (reverse < 0), -c.sign);
    }
}
