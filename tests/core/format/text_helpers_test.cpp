#include "core/format/ascii.h"
#include "core/format/hls_extinf.h"
#include "core/format/percent_encoding.h"
#include "core/format/replace_all.h"
#include "core/format/text_lines.h"
#include "core/format/trim.h"

#include <gtest/gtest.h>

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

using namespace zavro;
using namespace std::chrono_literals;

TEST(Trim, CutsTheGivenBlanksAtBothEndsAndNothingInside)
{
    struct Case
    {
        const char *name;
        std::string_view text;
        std::string_view blanks;
        std::string_view expected;
    };
    const Case cases[] = {
        {"nothing to cut", "a b", asciiBlanks, "a b"},
        {"every C blank at both ends", " \t\n\r\f\vx y\v\f\r\n\t ", asciiBlanks, "x y"},
        {"only blanks", " \t\r\n", asciiBlanks, ""},
        {"empty", "", asciiBlanks, ""},
        {"a non-breaking space is no ASCII blank", "\xC2\xA0x\xC2\xA0", asciiBlanks,
         "\xC2\xA0x\xC2\xA0"},
        {"a NUL byte stays", std::string_view("\0x", 2), asciiBlanks, std::string_view("\0x", 2)},
        {"header white space leaves a line break", " \tv\r\n", " \t", "v\r\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(trimmedView(c.text, c.blanks), c.expected);
        EXPECT_EQ(trimmed(c.text, c.blanks), std::string(c.expected));
    }
}

TEST(Trim, AUsersEntryLosesUnicodeWhiteSpaceToo)
{
    struct Case
    {
        const char *name;
        std::string_view text;
        std::string expected;
    };
    const Case cases[] = {
        {"ASCII blanks", " \t Lions \n", "Lions"},
        {"no-break and ideographic spaces", "\xC2\xA0Lions\xE3\x80\x80", "Lions"},
        {"inside stays", " A  B ", "A  B"},
        {"letters beyond ASCII stay", " \xC3\x9C ", "\xC3\x9C"},
        {"only white space", "\xC2\xA0 ", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(trimmedUnicode(c.text), c.expected);
        EXPECT_EQ(trimmedUnicode(QString::fromUtf8(c.text.data(), qsizetype(c.text.size()))),
                  c.expected);
    }
}

TEST(PercentEncoding, KeepsTheUnreservedAndWhatTheCallerAddsAndEncodesEveryOtherByte)
{
    struct Case
    {
        const char *name;
        std::string_view text;
        std::string_view alsoKept;
        std::string expected;
    };
    const Case cases[] = {
        {"unreserved stay", "AZaz09-._~", {}, "AZaz09-._~"},
        {"path and query characters", "a/b?c#d&e=f", {}, "a%2Fb%3Fc%23d%26e%3Df"},
        {"blank and percent", "50 %", {}, "50%20%25"},
        {"UTF-8 bytes one by one, upper-case hex", "\xC3\xBC", {}, "%C3%BC"},
        {"a NUL byte", std::string_view("\0", 1), "!", "%00"},
        {"a component keeps !*'()", "it's (a)!*", "!*'()", "it's%20(a)!*"},
        {"without them they are encoded", "it's (a)!*", {}, "it%27s%20%28a%29%21%2A"},
        {"empty", "", {}, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(percentEncoded(c.text, c.alsoKept), c.expected);
    }
    EXPECT_EQ(formEncoded("a b+c~"), "a+b%2Bc~");
}

TEST(HlsExtinf, ReadsTheSecondsBeforeTheTitleAndRefusesWhatIsNoDuration)
{
    struct Case
    {
        std::string_view line;
        std::optional<double> seconds;
        std::optional<std::chrono::microseconds> duration;
    };
    const Case cases[] = {
        {"#EXTINF:6.0,", 6.0, 6s},
        {"#EXTINF:6", 6.0, 6s},
        {"#EXTINF: 5.005 ,title, with comma", 5.005, 5'005'000us},
        {"#EXTINF:+2.5,", 2.5, 2'500'000us},
        {"#EXTINF:1e1,", 10.0, 10s},
        {"#EXTINF:0.0000005,", 0.0000005, 1us},
        {"#EXTINF:0.0000004,", 0.0000004, 0us},
        {"#EXTINF:2.5000005,", 2.5000005, 2'500'001us},
        {"#EXTINF:0,", 0.0, 0us},
        {"#EXTINF:-1,", -1.0, std::nullopt},
        {"#EXTINF:1e99,", 1e99, std::nullopt},
        {"#EXTINF:1000000000,", 1e9, 1'000'000'000s},
        {"#EXTINF:+-1,", std::nullopt, std::nullopt},
        {"#EXTINF:,", std::nullopt, std::nullopt},
        {"#EXTINF:abc,", std::nullopt, std::nullopt},
        {"#EXTINF:6s,", std::nullopt, std::nullopt},
        {"#EXTINF:inf,", std::nullopt, std::nullopt},
        {"#EXTINF:nan,", std::nullopt, std::nullopt},
        {"#EXT-X-TARGETDURATION:6", std::nullopt, std::nullopt},
        {"a.ts", std::nullopt, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.line));
        EXPECT_EQ(hlsExtinfSeconds(c.line), c.seconds);
        EXPECT_EQ(hlsExtinfDuration(c.line), c.duration);
    }
}

TEST(HlsExtinf, ReadsATargetDurationOfWholeSecondsOnly)
{
    struct Case
    {
        std::string_view line;
        std::optional<std::chrono::seconds> target;
    };
    const Case cases[] = {
        {"#EXT-X-TARGETDURATION:6", 6s},
        {"#EXT-X-TARGETDURATION: 10 ", 10s},
        {"#EXT-X-TARGETDURATION:0", 0s},
        {"#EXT-X-TARGETDURATION:1000000000", 1'000'000'000s},
        {"#EXT-X-TARGETDURATION:1000000001", std::nullopt},
        {"#EXT-X-TARGETDURATION:99999999999999999999999", std::nullopt},
        {"#EXT-X-TARGETDURATION:-1", std::nullopt},
        {"#EXT-X-TARGETDURATION:+6", std::nullopt},
        {"#EXT-X-TARGETDURATION:6.5", std::nullopt},
        {"#EXT-X-TARGETDURATION:", std::nullopt},
        {"#EXT-X-TARGETDURATION:6 s", std::nullopt},
        {"#EXTINF:6,", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.line));
        EXPECT_EQ(hlsTargetDuration(c.line), c.target);
    }
}

TEST(AsciiLowercase, LowersOnlyTheAsciiLettersAndKeepsUtf8Whole)
{
    EXPECT_EQ(asciiLowercase("Quarantine_CODE-42"), "quarantine_code-42");
    EXPECT_EQ(asciiLowercase(""), "");
    // "ÄÖ" stays byte for byte: a locale-dependent lowering could split a UTF-8 sequence.
    EXPECT_EQ(asciiLowercase("\xC3\x84\xC3\x96X"), "\xC3\x84\xC3\x96x");
}

TEST(TextLines, GivesOneLineMoreThanTheTextHasBreaksAndKeepsCarriageReturns)
{
    struct Case
    {
        const char *name;
        std::string_view text;
        std::vector<std::string_view> lines;
    };
    const Case cases[] = {
        {"empty", "", {""}},
        {"one line without a break", "#EXTM3U", {"#EXTM3U"}},
        {"a closing break ends in an empty line", "a\nb\n", {"a", "b", ""}},
        {"a break alone", "\n", {"", ""}},
        {"blank lines between", "a\n\n\nb", {"a", "", "", "b"}},
        {"carriage returns stay for the reader", "a\r\nb\r", {"a\r", "b\r"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string_view> lines;
        for (const auto line : TextLines(c.text))
            lines.push_back(line);
        EXPECT_EQ(lines, c.lines);
    }
}

TEST(AsciiDigits, ReadOnlyARunOfDigitsThatFitsSixtyFourBits)
{
    struct Case
    {
        std::string_view text;
        bool digits;
        std::optional<std::uint64_t> value;
    };
    const Case cases[] = {
        {"0", true, 0},
        {"007", true, 7},
        {"18446744073709551615", true, 18446744073709551615ULL},
        {"18446744073709551616", true, std::nullopt},
        {"", false, std::nullopt},
        {"-1", false, std::nullopt},
        {"+1", false, std::nullopt},
        {" 1", false, std::nullopt},
        {"1a", false, std::nullopt},
        {"\xD9\xA1", false, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.text));
        EXPECT_EQ(isAsciiDigits(c.text), c.digits);
        EXPECT_EQ(asciiDigitsValue(c.text), c.value);
    }
}

TEST(ReplaceAll, ReplacesLeftToRightAndNeverSearchesWhatItBroughtIn)
{
    struct Case
    {
        std::string text;
        std::string from;
        std::string to;
        std::string expected;
    };
    const Case cases[] = {
        {"a&b&", "&", "&amp;", "a&amp;b&amp;"},
        {"$position.$position", "$position", "_default", "_default._default"},
        {"aaa", "aa", "b", "ba"},
        {"none here", "x", "y", "none here"},
        {"", "x", "y", ""},
        {"abc", "b", "", "ac"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text + " / " + c.from);
        auto text = c.text;
        replaceAll(text, c.from, c.to);
        EXPECT_EQ(text, c.expected);
    }
}
