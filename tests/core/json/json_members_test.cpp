#include "core/json/json_members.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <limits>

using namespace zavro;
using Json = nlohmann::ordered_json;

TEST(JsonMembers, ATextIsReadOnlyFromATextMemberOfAnObject)
{
    const auto object = Json::parse(R"({"t":"x","e":"","n":5,"z":null,"o":{"t":"inner"}})");
    EXPECT_EQ(jsonText(object, "t"), "x");
    EXPECT_EQ(jsonText(object, "e"), "");
    EXPECT_EQ(jsonText(object, "n"), std::nullopt);
    EXPECT_EQ(jsonText(object, "z"), std::nullopt);
    EXPECT_EQ(jsonText(object, "o"), std::nullopt);
    EXPECT_EQ(jsonText(object, "missing"), std::nullopt);
    EXPECT_EQ(jsonText(Json::array({"t"}), "t"), std::nullopt);
    EXPECT_EQ(jsonText(Json("t"), "t"), std::nullopt);
}

TEST(JsonMembers, ANaturalIntegerIsAWholeNumberFromZeroWithinSixtyFourBits)
{
    struct Case
    {
        const char *name;
        Json value;
        std::optional<std::int64_t> expected;
    };
    const Case cases[] = {
        {"zero", Json(0), 0},
        {"a plain count", Json(42), 42},
        {"the largest signed value", Json(std::numeric_limits<std::int64_t>::max()),
         std::numeric_limits<std::int64_t>::max()},
        {"past the signed range", Json(std::numeric_limits<std::uint64_t>::max()), std::nullopt},
        {"negative", Json(-1), std::nullopt},
        {"a real, even a whole one", Json(5.0), std::nullopt},
        {"a fraction", Json(1.5), std::nullopt},
        {"a text of digits", Json("7"), std::nullopt},
        {"null", Json(nullptr), std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(jsonNaturalInteger(Json{{"k", c.value}}, "k"), c.expected);
    }
    EXPECT_EQ(jsonNaturalInteger(Json::object(), "k"), std::nullopt);
}
