/*
 * Checks two JSON helpers: readStrictInt, which takes a member only as a signed 64-bit integer,
 * and jsonDepth, which counts nested containers up to a given limit.
 */
#include "crdt/json/json_read.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace zavro;
using Json = nlohmann::ordered_json;

TEST(JsonRead, StrictIntegersKeepIntegerAndRealApart)
{
    struct Case
    {
        const char *json;
        std::optional<std::int64_t> expected;
    };
    const Case cases[] = {
        {R"({"n":75})", 75},
        {R"({"n":-3})", -3},
        {R"({"n":75.0})", std::nullopt},
        {R"({"n":"75"})", std::nullopt},
        {R"({"n":true})", std::nullopt},
        {R"({"n":18446744073709551615})", std::nullopt}, // past the signed range
        {R"({})", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.json);
        const auto read = readStrictInt(Json::parse(c.json), "n");
        EXPECT_EQ(read.valueOrNull(), c.expected);
    }
}

TEST(JsonRead, DepthIsMeasuredWithoutRecursion)
{
    EXPECT_EQ(jsonDepth(Json(1), 10), 0u);
    // Outer object, array, inner object and the empty object make 4; a scalar adds nothing.
    EXPECT_EQ(jsonDepth(Json::parse(R"({"a":[1,{"b":{}}],"c":2})"), 10), 4u);
    // Nested far enough that a recursive walk could exhaust the stack.
    std::string deep(200000, '[');
    deep += std::string(200000, ']');
    EXPECT_GT(jsonDepth(Json::parse(deep), maxJsonDepth), maxJsonDepth);
}
