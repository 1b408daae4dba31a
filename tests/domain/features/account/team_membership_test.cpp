/*
 * Exercises the decoding of the nested membership record from its smallest parts up: colour and
 * duration hooks, events whose shape depends on their key, and then the full tree. Failures travel
 * upward, so one bad leaf refuses the whole membership and the message names the path to it. Where
 * decoding succeeds, encoding and decoding again must give an equal value, though the encoded text
 * may differ from the text first read.
 */
#include "domain/features/account/team_membership.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace zavro {
namespace {

using Json = nlohmann::ordered_json;
using namespace std::chrono_literals;

TEST(RecordHooks, ColoursAndMinutesDecodeAndEncodeBack)
{
    struct ColourCase
    {
        const char *text;
        std::optional<std::uint32_t> argb;
        const char *encoded;
    };
    // Eight digits are read as alpha first, but the alpha is dropped: "#80ff0000" gives
    // 0xffff0000, fully opaque, and encodes back as "#ff0000". Bad digits or no digits give no
    // colour instead of a default.
    const ColourCase colours[] = {
        {"#ff0000", 0xffff0000u, "#ff0000"},
        {"#80ff0000", 0xffff0000u, "#ff0000"},
        {"#00ff00", 0xff00ff00u, "#00ff00"},
        {"#zz0000", std::nullopt, ""},
        {"#", std::nullopt, ""},
    };
    for (const auto &c : colours) {
        SCOPED_TRACE(c.text);
        const auto colour = colorFromHook(Json{{"c", c.text}}, "c");
        EXPECT_EQ(colour ? std::optional(colour->argb) : std::nullopt, c.argb);
        if (colour) {
            EXPECT_EQ(colorToHook(*colour), c.encoded);
        }
    }
    // Minutes may be fractions: 1.5 * 60 is 90 s, and the way back divides again. The text "1.5"
    // is refused, so this hook does not convert strings.
    EXPECT_EQ(minutesFromHook(Json{{"m", 1.5}}, "m").valueOrNull(), 90s);
    EXPECT_EQ(minutesToHook(90s), 1.5);
    EXPECT_FALSE(minutesFromHook(Json{{"m", "1.5"}}, "m"));
    // Seconds are kept to the millisecond: 2.0004 s is 2000.4 ms and comes out as 2000 ms.
    EXPECT_EQ(secondsFromHook(Json{{"s", 2.0004}}, "s").valueOrNull(), 2000ms);
    EXPECT_EQ(secondsToHook(2500ms), 2.5);
}

TEST(EntityEvent, TheKeyChoosesTheRecordAndItsPlaceInTheEncoding)
{
    const auto score =
        EntityEvent::fromJson(Json::parse(R"({"key":"ScoreTeam","name":"Tor","type":"SCORING"})"));
    ASSERT_TRUE(score);
    EXPECT_EQ(score->kind, EntityEventKind::ScoreTeam);
    // For a ScoreTeam event the key is written last, although it was read first; for the default
    // kind below it comes first. Comparing dumped text is what makes this order count.
    EXPECT_EQ(score->toJson().dump(), R"({"name":"Tor","type":"SCORING","key":"ScoreTeam"})");
    EXPECT_EQ(score->toString(), "ScoreTeamEvent(name: Tor, type: EntityEventType.scoring)");

    // An unknown key is not an error: the event becomes the default kind and keeps its key text.
    // The unknown type "GOAL" turns into Unknown and is written as "UNKNOWN", so that word does
    // not survive a round trip.
    const auto other =
        EntityEvent::fromJson(Json::parse(R"({"key":"Timeout","name":"Auszeit","type":"GOAL"})"));
    ASSERT_TRUE(other);
    EXPECT_EQ(other->kind, EntityEventKind::Default);
    EXPECT_EQ(other->type, EntityEventType::Unknown);
    EXPECT_EQ(other->toJson().dump(), R"({"key":"Timeout","name":"Auszeit","type":"UNKNOWN"})");

    EXPECT_FALSE(EntityEvent::fromJson(Json::parse(R"({"name":"x","type":"SCENE"})")));
    // The key decides what else is required: AdditionalTime without a configuration fails, while
    // the same event with one decodes below.
    EXPECT_FALSE(EntityEvent::fromJson(
        Json::parse(R"({"key":"AdditionalTime","name":"x","type":"SCENE"})")));

    // The list mixes numbers and a numeric text, and "3" is read as 3 minutes. Note that the JSON
    // key is "duration" while the field is durations.
    const auto extra = EntityEvent::fromJson(Json::parse(
        R"({"key":"AdditionalTime","name":"x","type":"SCENE","configuration":{"options":{"duration":[1,"3",5]}}})"));
    ASSERT_TRUE(extra) << extra.failure().toString();
    EXPECT_EQ(extra->configuration->options.durations,
              (std::vector<std::chrono::minutes>{1min, 3min, 5min}));
    EXPECT_EQ(*extra, *EntityEvent::fromJson(extra->toJson()));
}

TEST(Membership, AnyMissingKeyAtAnyDepthFailsAndNamesItsPath)
{
    // The smallest useful full tree, with one entry in most lists, so that each test below can
    // remove or spoil a single leaf in a copy and know the cause of the failure.
    const auto full = Json::parse(R"({
        "id": 1, "uuid": "m", "name": "n", "can_tag": true, "can_view_session_events": true,
        "is_player": false, "is_admin": false, "is_banned": false,
        "entity": {"id": "e", "name": "E", "type": {"id": 2, "uuid": "t", "key": "k",
            "configuration": {"countdown": true, "timeFormat": "mm:ss",
                              "livestreamEnablement": {"pre": 2.5, "post": 10}},
            "events": []},
            "organization": {"id": 3, "uuid": "o", "name": "O", "type": "club", "timezone": "UTC"},
            "tag_categories": [{"id": 4, "uuid": "c", "name": "C", "type": "t", "color": "#00ff00",
                                "is_taggable": true, "tags": [{"id": 5, "name": "T", "uuid": "u",
                                                               "order_column": 1}]}],
            "scene_container_types": [{"key": "k", "color": "#ffffff",
                                       "default_images": {"a": "b"}}]}
    })");
    const auto membership = Membership::fromJson(full);
    ASSERT_TRUE(membership) << membership.failure().toString();
    // The enablement times are given in minutes: 2.5 becomes 150 s and 10 becomes 600 s. Encoding
    // must turn 150 s back into 2.5.
    EXPECT_EQ(membership->entity.type.configuration.livestreamEnablement.pre, 150s);
    EXPECT_EQ(membership->entity.type.configuration.livestreamEnablement.post, 600s);
    EXPECT_EQ(membership->entity.tagCategories[0].color.argb, 0xff00ff00u);
    const auto encoded = membership->toJson();
    EXPECT_EQ(encoded["entity"]["type"]["configuration"]["livestreamEnablement"]["pre"], 2.5);
    EXPECT_EQ(Membership::fromJson(encoded).valueOrNull(), *membership);

    // This one key is camel case among snake-case neighbours. Renaming it to time_format must fail
    // like a missing key, so the spelling cannot be unified on one side alone.
    auto snake = full;
    snake["entity"]["type"]["configuration"].erase("timeFormat");
    snake["entity"]["type"]["configuration"]["time_format"] = "mm:ss";
    const auto refused = Membership::fromJson(snake);
    ASSERT_FALSE(refused);
    // The message has to contain the path down to the record that failed, which is how a bad value
    // is found in a tree this deep.
    EXPECT_NE(refused.failure().message()->find("entity.type.configuration"), std::string::npos)
        << *refused.failure().message();

    auto noTag = full;
    noTag["entity"]["tag_categories"][0]["tags"][0].erase("order_column");
    EXPECT_FALSE(Membership::fromJson(noTag));
    // The colour hook itself just yields no colour for "#zz0000"; inside a tag category, that
    // missing colour becomes a failure of the whole membership.
    auto badColour = full;
    badColour["entity"]["tag_categories"][0]["color"] = "#zz0000";
    EXPECT_FALSE(Membership::fromJson(badColour));
}

} // namespace
} // namespace zavro
