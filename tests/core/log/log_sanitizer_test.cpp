/*
 * Checks LogSanitizer at its three entry points: text for a plain line, context for a JSON value,
 * and encode for a whole record. Inputs go in as literals and results are compared exactly, so the
 * tests fix the markers and limits as well as the redaction. The limits are probed from both sides
 * where it matters, and the JSON type is the ordered one because key order is part of the result.
 */
#include "core/log/log_sanitizer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <string>

using namespace zavro;
using Json = nlohmann::ordered_json;

TEST(LogSanitizer, StripsCodesUrlsQueriesAndCredentialsFromATextLine)
{
    // Pairs of input and expected output. A URL keeps scheme, host, port and path but loses user
    // info, query and fragment; one that cannot be parsed, such as the unclosed bracket, is
    // replaced whole. A bearer value ends at a comma but not at a semicolon. The word basic in
    // running text is left alone, while after Authorization: the whole value goes.
    const std::pair<const char *, const char *> cases[] = {
        {"\x1B[31mred\x1B[0m text", "red text"},
        {"Set-Cookie: sid=abc; Path=/\nnext", "Set-Cookie: [REDACTED]\nnext"},
        {"GET https://user:pw@api.example.com:8443/v1/items?page=2#frag done",
         "GET https://api.example.com:8443/v1/items done"},
        {"wss://box.local/ws?k=1 and rtsp://cam/live", "wss://box.local/ws and rtsp://cam/live"},
        {"open https://h/claim/ABCDEFGHIJKLMNOPQ?x=1", "open https://h/claim/[REDACTED]"},
        {"bad http://[::1/x here", "bad [REDACTED_URL] here"},
        {"/items?user=bob&page=2 x", "/items?user=[REDACTED]&page=[REDACTED] x"},
        {"sent bearer abc1,def", "sent bearer [REDACTED],def"},
        {"sent Bearer abc;def", "sent Bearer [REDACTED]"},
        {"Start loading basic navigation state...", "Start loading basic navigation state..."},
        {"Authorization: basic settings", "Authorization: [REDACTED]"},
        {"id eyJa.b.c", "id [REDACTED]"},
        // Only the strict pass catches a value with an unterminated quote.
        {"password=\"abc", "password=[REDACTED]"},
        {R"({"access_token": "abc"})", R"({"access_token": [REDACTED]})"},
    };
    for (const auto &[input, expected] : cases) {
        // Names the failing input, since the cases share one assertion.
        SCOPED_TRACE(input);
        EXPECT_EQ(LogSanitizer::text(input), expected);
    }
}

TEST(LogSanitizer, CutsAnOverlongTextBeforeAnythingElse)
{
    // One character over the limit. The marker is added on top of the 64000 kept characters, so
    // the result is longer than the limit; exactly 64000 characters come back unchanged.
    const std::string text(64001, 'a');
    EXPECT_EQ(LogSanitizer::text(text), std::string(64000, 'a') + "[truncated]");
    EXPECT_EQ(LogSanitizer::text(std::string(64000, 'a')), std::string(64000, 'a'));
    // Counted in UTF-16 units; a surrogate pair at the cut is not split into invalid text.
    const std::string emoji = std::string(63999, 'a') + "\U0001F600";
    // The emoji takes units 64000 and 64001, so the cut would fall between its halves. It is
    // dropped whole, which leaves 63999 letters.
    EXPECT_EQ(LogSanitizer::text(emoji + "b"), std::string(63999, 'a') + "[truncated]");
}

TEST(LogSanitizer, BoundsAContextInDepthBreadthAndItems)
{
    // Wraps the number 1 in six maps. Five steps down from the top stand where the sixth map was,
    // and the marker has taken its place.
    Json nested = 1;
    for (int i = 0; i < 6; ++i)
        nested = Json{{"level", nested}};
    // The top map and five maps below it: the fifth one is cut.
    Json walked = LogSanitizer::context(nested);
    for (int i = 0; i < 5; ++i)
        walked = Json(walked["level"]);
    EXPECT_EQ(walked, "[DEPTH_LIMIT]");

    Json hundred = Json::array();
    for (int i = 0; i < 100; ++i)
        hundred.push_back(i);
    // The first 32 elements stay, 0 to 31, and no marker is added for the other 68.
    const Json kept = LogSanitizer::context(hundred);
    ASSERT_EQ(kept.size(), 32u);
    EXPECT_EQ(kept.back(), 31);

    Json thirty = Json::array();
    for (int i = 0; i < 30; ++i)
        thirty.push_back(i);
    // The item budget is shared by the whole context. No list is over 32 elements, but after the
    // sixty numbers of a and b nothing is left for c, which keeps its length with a marker in each
    // place.
    const Json lists = LogSanitizer::context(Json{{"a", thirty}, {"b", thirty}, {"c", thirty}});
    EXPECT_EQ(lists["a"], thirty);
    EXPECT_EQ(lists["b"], thirty);
    ASSERT_EQ(lists["c"].size(), 30u);
    for (const auto &item : lists["c"])
        EXPECT_EQ(item, "[ITEM_LIMIT]");
}

TEST(LogSanitizer, SanitizesContextValuesAndKeys)
{
    // userPassword shows that a sensitive key hides its whole value, even a map, instead of
    // walking into it. NaN and infinity get a marker because JSON has no notation for them.
    const Json context = {{"X-Api-Key", "k"},
                          {"userPassword", {{"a", 1}}},
                          {"ratio", std::numeric_limits<double>::quiet_NaN()},
                          {"inf", std::numeric_limits<double>::infinity()},
                          {"url", "https://h/p?q=1"},
                          {std::string(200, 'k'), "v"},
                          {"long", std::string(5000, 'x')},
                          {"bin", Json::binary({1, 2})},
                          {"ok", 2.5}};
    const Json out = LogSanitizer::context(context);
    // Results are read in insertion order, so this sequence must match the entries above. A key
    // has to be checked before *it++ moves past it.
    auto it = out.begin();
    EXPECT_EQ(it.key(), "X-Api-Key");
    EXPECT_EQ(*it++, "[REDACTED]");
    EXPECT_EQ(*it++, "[REDACTED]");
    EXPECT_EQ(*it++, "[NON_FINITE]");
    EXPECT_EQ(*it++, "[NON_FINITE]");
    EXPECT_EQ(*it++, "https://h/p");
    // Keys are cut at 128 characters and string values at 4000, and here the marker starts with an
    // ellipsis, unlike the one from text.
    EXPECT_EQ(it.key(), std::string(128, 'k') + "…[truncated]");
    EXPECT_EQ(*it++, "v");
    EXPECT_EQ(*it++, std::string(4000, 'x') + "…[truncated]");
    EXPECT_EQ(*it++, "[binary]");
    EXPECT_EQ(*it++, 2.5);
}

TEST(LogSanitizer, EncodesOneRecordAsOneJsonLineInKeyOrder)
{
    const Json record = {{"time", "2024-03-01T10:00:00.000Z"},
                         {"seq", 1},
                         {"run", "r"},
                         {"level", "info"},
                         {"component", "C"},
                         {"message", "token=abc"},
                         {"context", {{"n", 1}}}};
    // The expected text is a single line: the adjacent literals are joined, and the final newline
    // belongs to the encoding, so records can be appended to a file as they are.
    EXPECT_EQ(
        LogSanitizer::encode(record),
        R"({"time":"2024-03-01T10:00:00.000Z","seq":1,"run":"r","level":"info","component":"C",)"
        R"("message":"token=[REDACTED]","context":{"n":1}})"
        "\n");
}

TEST(LogSanitizer, ShortensAnOverlongRecordAndDropsItsContext)
{
    const Json record = {{"time", "t"},
                         {"level", "info"},
                         {"component", "C"},
                         {"message", std::string(40000, 'm')},
                         {"exception", std::string(3000, 'e')},
                         {"context", {{"n", 1}}}};
    // Shortening goes field by field: the message is cut to 4000 characters, the 3000 of the
    // exception fit, and the context is removed entirely.
    const Json out = Json::parse(LogSanitizer::encode(record));
    EXPECT_EQ(out["message"], std::string(4000, 'm') + "…[truncated]");
    EXPECT_EQ(out["exception"], std::string(3000, 'e')); // under the first limit, kept
    EXPECT_FALSE(out.contains("context"));
    EXPECT_EQ(out.back(), true);
    // The flag is appended last, after the fields that were kept.
    EXPECT_EQ((--out.end()).key(), "truncated");

    // Fields that stay long after every cut: the last encoding comes back over the limit.
    Json wide = {{"message", "m"}};
    // Forty values of 1000 characters make 40000 bytes, yet each is below the cut for a single
    // field. A caller therefore cannot assume that encode stays within maxEntryBytes.
    for (int i = 0; i < 40; ++i)
        wide["k" + std::to_string(i)] = std::string(1000, 'x');
    EXPECT_GT(LogSanitizer::encode(wide).size(), LogSanitizer::maxEntryBytes);
}
