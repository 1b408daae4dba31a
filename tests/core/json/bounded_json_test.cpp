/*
 * Checks how `BoundedJson` reads text under limits, writes values out and measures values built in
 * memory, often through tables that pair an input with its limits and the result to expect. The
 * helpers generate texts of an exact depth or width, so that a case can sit on a limit or one past
 * it. Refusals are judged by failure kind and message, accepted texts by a hand-built value or by
 * what the library's own parser makes of them. The last test ties both routes together: a value
 * checked in memory must be accepted or refused as its text is.
 */
#include "core/json/bounded_json.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

using namespace zavro;
using Json = nlohmann::ordered_json;

namespace {

// The innermost container is empty: a depth of 3 gives [[[]]]. A depth of 0 gives an empty text,
// which is not JSON.
std::string nested(std::size_t depth, char open = '[', char close = ']')
{
    return std::string(depth, open) + std::string(depth, close);
}

// The innermost member needs a value, so a 0 stands there: a depth of 2 gives {"a":{"a":0}}. The
// number adds no level, since only containers count.
std::string nestedObjects(std::size_t depth)
{
    std::string text;
    for (std::size_t i = 0; i < depth; ++i)
        text += "{\"a\":";
    return text + "0" + std::string(depth, '}');
}

// {"deep":[[...]],"more":1}: a deep first member, then another key.
std::string deepThenKey(std::size_t depth)
{
    return "{\"deep\":" + nested(depth) + ",\"more\":1}";
}

// An object of `count` members "k0".."k<count-1>" with their index as value.
std::string wideObject(std::size_t count)
{
    std::string text = "{";
    for (std::size_t i = 0; i < count; ++i)
        text += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":" + std::to_string(i);
    return text + "}";
}

// Takes a pointer to the member to set, so one helper serves every limit while the others keep
// their defaults.
JsonLimits limitsWith(std::size_t JsonLimits::*field, std::size_t value)
{
    JsonLimits limits;
    limits.*field = value;
    return limits;
}

// The failure's text must itself be valid UTF-8: it goes to logs and error reports as JSON.
bool isValidUtf8(const std::string &text)
{
    // Wrapping the text in a Json value does not check its bytes; the strict dump does, and throws
    // a type_error on an invalid sequence.
    try {
        static_cast<void>(Json(text).dump());
        return true;
    } catch (const Json::type_error &) {
        return false;
    }
}

} // namespace

TEST(BoundedJson, RefusesEachBreachWithADecodingFailureThatNamesTheLimit)
{
    struct Case
    {
        const char *name;
        std::string text;
        JsonLimits limits;
        // Empty when the text must parse.
        std::string limitName;
    };
    // 50u << 20 is 52,428,800 bytes of x, and the braces, key and quotes bring the text to
    // 52,428,809. Two cases below use it: the default limits refuse it by its size, the
    // document-state limits by the length of its string.
    const std::string id50Mb = "{\"id\":\"" + std::string(50u << 20, 'x') + "\"}";
    // An empty {} takes the default limits, whose depth is 256. Limits are inclusive, which the
    // pairs at and one past a limit pin down: eight x and two quotes make 10 bytes and pass a
    // limit of 10, nine make 11 and are refused.
    const Case cases[] = {
        {"depth at the limit", nested(256), {}, ""},
        {"depth one past the limit", nested(257), {}, "depth limit"},
        {"objects one past the limit", nestedObjects(257), {}, "depth limit"},
        {"a million open arrays", std::string(1'000'000, '['), {}, "depth limit"},
        {"a million nested arrays", nested(1'000'000), {}, "depth limit"},
        {"a million nested objects", nestedObjects(1'000'000), {}, "depth limit"},
        {"a deep member followed by a key", deepThenKey(100'000), {}, "depth limit"},
        {"a caller's own depth", nested(4), limitsWith(&JsonLimits::maxDepth, 3), "depth limit"},
        {"size at the limit", "\"" + std::string(8, 'x') + "\"",
         limitsWith(&JsonLimits::maxBytes, 10), ""},
        {"size one past the limit", "\"" + std::string(9, 'x') + "\"",
         limitsWith(&JsonLimits::maxBytes, 10), "size limit"},
        {"string at the limit", "[\"abcd\"]", limitsWith(&JsonLimits::maxStringBytes, 4), ""},
        {"string one past the limit", "[\"abcde\"]", limitsWith(&JsonLimits::maxStringBytes, 4),
         "string-length limit"},
        // The limit counts the unescaped bytes: six characters of text, two bytes of string.
        {"escapes count as what they stand for", "[\"\\u00e9\"]",
         limitsWith(&JsonLimits::maxStringBytes, 2), ""},
        {"key one past the limit", "{\"abcde\":1}", limitsWith(&JsonLimits::maxStringBytes, 4),
         "string-length limit"},
        {"a 50 MB id in a document state", id50Mb, JsonLimits::documentState(),
         "string-length limit"},
        {"a 50 MB id in a stored row", id50Mb, {}, "size limit"},
        {"keys at the limit", wideObject(20), limitsWith(&JsonLimits::maxObjectKeys, 20), ""},
        {"keys one past the limit", wideObject(21), limitsWith(&JsonLimits::maxObjectKeys, 20),
         "key-count limit"},
        {"a wide object past the default", wideObject(100'001), {}, "key-count limit"},
        {"a repeated key is no new key", "{\"a\":1,\"a\":2,\"b\":3}",
         limitsWith(&JsonLimits::maxObjectKeys, 2), ""},
        {"integer past 64 bits", "[18446744073709551616]", {}, "does not fit in 64 bits"},
        {"negative integer past 64 bits", "[-9223372036854775809]", {}, "does not fit in 64 bits"},
        {"a thousand-digit integer", std::string(1000, '9'), {}, "does not fit in 64 bits"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto parsed = BoundedJson::parse(c.text, c.limits);
        if (c.limitName.empty()) {
            EXPECT_TRUE(parsed.ok()) << parsed.failure().toString();
            continue;
        }
        ASSERT_FALSE(parsed.ok());
        EXPECT_EQ(parsed.failure().kind(), FailureKind::Decoding);
        // A failure may carry no message; the empty text then makes the search below fail, as
        // `limitName` is not empty at this point.
        const std::string message = parsed.failure().message().value_or("");
        EXPECT_NE(message.find(c.limitName), std::string::npos) << message;
        // The message never quotes the input at length.
        EXPECT_LT(message.size(), 200u) << message;
    }
}

// The library compares integers and reals by value, so 75 would equal 75.0 and a lost number type
// would pass unseen. The type checks and the dumped text close that gap: the real dumps as 75.0,
// the integer as 75.
TEST(BoundedJson, KeepsIntegersExactAndRealsApart)
{
    struct Case
    {
        const char *text;
        Json expected;
    };
    // The first three sit at the ends of the signed and unsigned 64-bit ranges. 9007199254740993
    // is 2^53 + 1, which a double would round to 9007199254740992, so a detour through a real
    // would show.
    const Case cases[] = {
        {"-9223372036854775808", Json(std::numeric_limits<std::int64_t>::min())},
        {"9223372036854775807", Json(std::numeric_limits<std::int64_t>::max())},
        {"18446744073709551615", Json(std::numeric_limits<std::uint64_t>::max())},
        {"9007199254740993", Json(std::int64_t{9007199254740993})}, // not a double
        {"75.0", Json(75.0)},
        {"1e3", Json(1000.0)},
        {"-0", Json(std::int64_t{0})},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = BoundedJson::parse(c.text);
        ASSERT_TRUE(parsed.ok()) << parsed.failure().toString();
        EXPECT_EQ(parsed->is_number_integer(), c.expected.is_number_integer());
        EXPECT_EQ(parsed->is_number_float(), c.expected.is_number_float());
        EXPECT_EQ(*parsed, c.expected);
        EXPECT_EQ(parsed->dump(), c.expected.dump());
    }
}

TEST(BoundedJson, RefusesMalformedTextAndInvalidUtf8WithACleanMessage)
{
    // Held as std::string because the last case has a zero byte inside, where a C string would
    // end. Its length of 7 counts two brackets, two quotes, a, the zero byte and b.
    const std::string cases[] = {
        "",
        "{",
        "[1,]",
        "{} {}",
        "{'a':1}",
        "[1e400]",                      // a real past the double range
        "[\"\xff\"]",                   // a byte that is never UTF-8
        "[\"\xc0\xaf\"]",               // an overlong form of "/"
        "[\"\xed\xa0\x80\"]",           // an encoded surrogate
        "[\"\xe2\x82\"]",               // a cut sequence
        "[\"\\ud800\"]",                // an escaped lone surrogate
        "{\"\xf8\x88\x80\x80\x80\":1}", // a five-byte form in a key
        "\xff",
        std::string("[\"a\0b\"]", 7), // a raw control character
    };
    for (const auto &text : cases) {
        // The case is wrapped as a string value, not parsed. Some cases are not UTF-8, so a strict
        // dump would throw; replacing bad bytes and escaping the rest to ASCII keeps the trace
        // printable.
        SCOPED_TRACE(Json(text).dump(-1, ' ', true, Json::error_handler_t::replace));
        const auto parsed = BoundedJson::parse(text);
        ASSERT_FALSE(parsed.ok());
        EXPECT_EQ(parsed.failure().kind(), FailureKind::Decoding);
        const std::string message = parsed.failure().message().value_or("");
        EXPECT_TRUE(message.starts_with("Malformed JSON")) << message;
        EXPECT_TRUE(isValidUtf8(message));
    }
}

TEST(BoundedJson, ParsesWideObjectsLikeTheLibraryWithRepeatedKeysInTheirFirstPlace)
{
    // Below and above the size from which keys go through the hash index, a repeated key keeps
    // its first position and takes its last value, as the library's own parser does.
    for (const std::size_t width : {3u, 16u, 17u, 40u, 5000u}) {
        SCOPED_TRACE(width);
        // For width 3 this writes k0, k1 and k2 with numbers, then k0 and k2 again with objects.
        // The result must read {"k0":{"again":0},"k1":1,"k2":{"again":2},"last":[{"x":2}]}: places
        // from the first round, values from the second.
        std::string text = "{";
        for (std::size_t i = 0; i < width; ++i)
            text += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
        for (std::size_t i = 0; i < width; i += 2)
            text += "\"k" + std::to_string(i) + "\":{\"again\":" + std::to_string(i) + "},";
        text += "\"last\":[{\"x\":1,\"x\":2}]}";
        const auto parsed = BoundedJson::parse(text);
        ASSERT_TRUE(parsed.ok()) << parsed.failure().toString();
        EXPECT_EQ(parsed->dump(), Json::parse(text).dump());
    }
    // The default limits refuse 100,001 keys, so this width needs the document-state limits.
    const auto wide = BoundedJson::parse(wideObject(200'000), JsonLimits::documentState());
    ASSERT_TRUE(wide.ok()) << wide.failure().toString();
    ASSERT_EQ(wide->size(), 200'000u);
    EXPECT_EQ(wide->begin().key(), "k0");
    EXPECT_EQ((*wide)["k199999"], 199999);
}

TEST(BoundedJson, DumpsInvalidUtf8AsReplacementCharactersInsteadOfThrowing)
{
    // Text from the database is not checked on the way in; writing it out must not throw.
    Json value = Json::object();
    // \xc3 is a lead byte without its continuation and gives one replacement mark, while the (
    // after it is kept. The three bytes \xed\xa0\x80 give a mark each.
    value["id\xff"] = std::string("a\xc3(b\xed\xa0\x80");
    value["list"] = Json::array({std::string("\xe2\x82")});
    // Proves that the strict dump refuses this value; without it the test could pass on a value
    // that needs no replacing.
    EXPECT_THROW(static_cast<void>(value.dump()), Json::type_error);
    const std::string text = BoundedJson::dump(value);
    EXPECT_EQ(text, "{\"id\xef\xbf\xbd\":\"a\xef\xbf\xbd(b\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\","
                    "\"list\":[\"\xef\xbf\xbd\"]}");
    const auto reread = BoundedJson::parse(text);
    ASSERT_TRUE(reread.ok()) << reread.failure().toString();
    EXPECT_EQ(BoundedJson::dump(*reread), text);
}

TEST(BoundedJson, ChecksTheDepthOfValuesBuiltInMemory)
{
    // The empty array is level 1 and each round wraps it once more, so 300 rounds give 301 levels.
    // A limit of 301 accepts that and one of 300 does not.
    Json deep = Json::array();
    for (int i = 0; i < 300; ++i)
        deep = Json::array({std::move(deep)});
    EXPECT_EQ(BoundedJson::depth(deep, 1000), 301u);
    EXPECT_EQ(BoundedJson::depth(Json(1), 10), 0u);
    EXPECT_TRUE(BoundedJson::checkDepth(deep, 301).ok());
    const auto refused = BoundedJson::checkDepth(deep, 300);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.failure().kind(), FailureKind::Decoding);
    EXPECT_NE(refused.failure().message()->find("depth limit"), std::string::npos);
}

TEST(BoundedJson, BuildsNestedObjectsThatGainKeysAfterTheirDeepMemberLikeTheLibrary)
{
    // Each level's later keys arrive after its deep member, repeated keys among them; the tree
    // must come out as the library's own parser builds it.
    for (const std::size_t levels : {1u, 2u, 20u, 250u}) {
        SCOPED_TRACE(levels);
        std::string text;
        // Opens the levels from the outside in; the loop below closes them from the inside out, so
        // its i = 0 belongs to the innermost object. The value in the middle adds three levels, so
        // 250 levels reach 253 and stay below the default depth of 256.
        for (std::size_t i = 0; i < levels; ++i)
            text += "{\"deep\":";
        text += "[1,{\"x\":[2,3]},\"four\"]";
        for (std::size_t i = 0; i < levels; ++i) {
            text += ",\"k\":" + std::to_string(i) + ",\"deep2\":[" + std::to_string(i) + "]";
            // Past the index threshold in some levels, with a repeated key that keeps its place.
            if (i % 3 == 0) {
                for (int k = 0; k < 20; ++k)
                    text += ",\"w" + std::to_string(k) + "\":" + std::to_string(k);
            }
            text += ",\"k\":\"again\"}";
        }
        const auto parsed = BoundedJson::parse(text);
        ASSERT_TRUE(parsed.ok()) << parsed.failure().toString();
        EXPECT_EQ(parsed->dump(), Json::parse(text).dump());
    }
}

TEST(BoundedJson, ARefusalOfANamedBodyNamesTheBodyAndTheLimit)
{
    // The object and its 1000 arrays make 1001 levels, but the message and the support data give
    // the limit of 256, not the depth of the text.
    const auto refused = BoundedJson::parseAs("roster slots answer", deepThenKey(1000));
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.failure().kind(), FailureKind::Decoding);
    EXPECT_EQ(refused.failure().message(),
              "roster slots answer refused: JSON nests deeper than 256 levels (depth limit)");
    ASSERT_NE(refused.failure().supportData(), nullptr);
    EXPECT_EQ(refused.failure().supportData()->dump(),
              R"({"jsonLimit":"depth","limit":256,"jsonBody":"roster slots answer"})");
    // A text of spaces holds no JSON value at all, yet the refusal is about size: the size limit
    // comes before any complaint about syntax.
    const auto big = BoundedJson::parseAs("box answer", std::string(100, ' '),
                                          limitsWith(&JsonLimits::maxBytes, 10));
    ASSERT_FALSE(big.ok());
    EXPECT_EQ(big.failure().message(),
              "box answer refused: JSON text of 100 bytes exceeds 10 bytes (size limit)");
    EXPECT_TRUE(BoundedJson::parseAs("box answer", "{\"a\":1}").ok());
}

TEST(BoundedJson, ChecksAValueBuiltInMemoryAgainstTheLimitsTheReaderApplies)
{
    // Each value is checked both ways: in memory, and as text through the reader.
    struct Case
    {
        const char *name;
        Json value;
        JsonLimits limits;
        // How many containers enclose the value; they use up part of the depth limit. With 2
        // above, a value of 254 levels reaches 256 and passes, and one of 255 reaches 257 and is
        // refused.
        std::size_t depthAbove;
    };
    Json wide = Json::object();
    for (int i = 0; i < 21; ++i)
        wide["k" + std::to_string(i)] = i;
    const Case cases[] = {
        {"a scalar", Json(1), {}, 0},
        {"at the depth", BoundedJson::parse(nested(256)).value(), {}, 0},
        {"at the depth below two levels", BoundedJson::parse(nested(254)).value(), {}, 2},
        {"past the depth below two levels", BoundedJson::parse(nested(255)).value(), {}, 2},
        {"a text at the limit", Json("abcd"), limitsWith(&JsonLimits::maxStringBytes, 4), 0},
        {"a text past the limit", Json::array({"abcde"}),
         limitsWith(&JsonLimits::maxStringBytes, 4), 0},
        {"a key past the limit", Json::parse(R"({"a":{"abcde":1}})"),
         limitsWith(&JsonLimits::maxStringBytes, 4), 0},
        {"keys at the limit", wide, limitsWith(&JsonLimits::maxObjectKeys, 21), 0},
        {"keys past the limit", Json::array({wide}), limitsWith(&JsonLimits::maxObjectKeys, 20), 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The enclosing levels as the reader would see them.
        const std::string text =
            std::string(c.depthAbove, '[') + c.value.dump() + std::string(c.depthAbove, ']');
        const auto read = BoundedJson::parse(text, c.limits);
        const auto checked = BoundedJson::checkValue(c.value, c.limits, c.depthAbove);
        // `read` is tested before its failure is printed, because the reader may be the side that
        // accepted.
        EXPECT_EQ(checked.ok(), read.ok()) << (read ? "" : read.failure().toString());
        if (!checked) {
            EXPECT_EQ(checked.failure().message(), read.failure().message());
        }
    }
    // A nesting no recursive walk survives.
    Json deep = Json::array();
    // Each round moves the tree into a new one-element array, which ends at 100,001 levels. A copy
    // would recurse once per level, so the moves are needed to build it.
    for (int i = 0; i < 100'000; ++i) {
        Json outer = Json::array();
        outer.push_back(std::move(deep));
        deep = std::move(outer);
    }
    const auto refused = BoundedJson::checkValue(deep, {});
    ASSERT_FALSE(refused.ok());
    EXPECT_NE(refused.failure().message()->find("depth limit"), std::string::npos);
}
