/*
 * Checks small readers that take members out of a JSON object and report what they cannot use as
 * an empty optional or a null pointer. A missing member, a wrong type and a value that is no
 * object are treated alike, while an empty text and a null that was asked for stay distinct from
 * them. The last test goes the other way, from values to display text and from optional texts to
 * values.
 */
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
    // An empty text is a value, not an absence.
    EXPECT_EQ(jsonText(object, "e"), "");
    EXPECT_EQ(jsonText(object, "n"), std::nullopt);
    EXPECT_EQ(jsonText(object, "z"), std::nullopt);
    EXPECT_EQ(jsonText(object, "o"), std::nullopt);
    EXPECT_EQ(jsonText(object, "missing"), std::nullopt);
    // Neither an array that holds the text nor the bare text itself is an object.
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
        // The braces build the object {"k": value}, as the library turns a list of pairs that
        // start with a text into an object.
        EXPECT_EQ(jsonNaturalInteger(Json{{"k", c.value}}, "k"), c.expected);
    }
    EXPECT_EQ(jsonNaturalInteger(Json::object(), "k"), std::nullopt);
}

TEST(JsonMembers, NullIsKeptOnlyWhereTheReaderAsksForIt)
{
    const auto object = Json::parse(R"({"t":"x","e":"","n":5,"z":null})");
    // Null and missing give the same null pointer here; the variant below tells them apart.
    EXPECT_EQ(jsonMember(object, "z"), nullptr);
    ASSERT_NE(jsonMemberKeepingNull(object, "z"), nullptr);
    EXPECT_TRUE(jsonMemberKeepingNull(object, "z")->is_null());
    EXPECT_EQ(jsonMemberKeepingNull(object, "missing"), nullptr);
    EXPECT_EQ(jsonMemberKeepingNull(Json::array({1}), "t"), nullptr);
    EXPECT_TRUE(nullJson().is_null());

    EXPECT_EQ(jsonNonEmptyText(jsonMember(object, "t")), "x");
    EXPECT_EQ(jsonNonEmptyText(jsonMember(object, "e")), std::nullopt);
    EXPECT_EQ(jsonNonEmptyText(jsonMember(object, "n")), std::nullopt);
    EXPECT_EQ(jsonNonEmptyText(nullptr), std::nullopt);
}

TEST(JsonMembers, AValueShowsAsItsTextOrItsCompactJson)
{
    // A text shows without quotes, where a dump would put them around it.
    EXPECT_EQ(jsonTextForm(Json("x y")), "x y");
    EXPECT_EQ(jsonTextForm(Json(5)), "5");
    EXPECT_EQ(jsonTextForm(Json(true)), "true");
    EXPECT_EQ(jsonTextForm(Json()), "null");
    EXPECT_EQ(jsonTextForm(Json::array({1, "a"})), R"([1,"a"])");
    EXPECT_EQ(jsonTextOrNull(std::string("x")), Json("x"));
    // Only a missing text becomes null; an empty one stays a text.
    EXPECT_EQ(jsonTextOrNull(std::string()), Json(""));
    EXPECT_TRUE(jsonTextOrNull(std::nullopt).is_null());
}
