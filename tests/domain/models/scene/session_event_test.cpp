/*
 * Covers the two kinds of session event, scenes and actions, along with the tags that scenes
 * carry. Small builders return a fresh, fully filled value on each call, so a test can change one
 * field and compare the result with an untouched one. The rules checked are where an event ends,
 * which fields decide equality, how values print and how stored visibility words are read.
 */
#include "domain/models/scene/session_event.h"
#include "domain/models/tag/scene_tag_definition.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <unordered_set>

using namespace zavro;
using namespace std::chrono;

namespace {

const system_clock::time_point eventTenOClock =
    system_clock::time_point{} + seconds{1'709'287'200}; // 2024-03-01T10:00Z

// The category id can be varied separately from the tag id, which lets the tag test show that the
// category plays no part in equality.
Tag eventTag(std::string id, std::string name, std::string category = "c1")
{
    return Tag{std::move(id), std::move(name),
               TagCategory{category, "Attack", 0xff9e9e9eu, true, std::nullopt}, std::nullopt};
}

Scene eventScene()
{
    return Scene{eventTenOClock, "scene_abc",
                 seconds{30},    {eventTag("t1", "Goal")},
                 "user-1",       SceneVisibility::Entity,
                 {"slot-1"},     "Opening goal",
                 false};
}

// Sets no duration, so the action ends where it starts and prints 0ms.
SessionAction action()
{
    SessionAction a;
    a.uuid = "sa_1";
    a.startTime = eventTenOClock;
    a.eventType = "PERIOD_START";
    a.metadata = {{"period", JsonValue{nlohmann::ordered_json(1)}}};
    return a;
}

} // namespace

TEST(SessionEvent, ASceneEndsAfterItsDurationAndAnActionWhereItStarts)
{
    EXPECT_EQ(eventScene().end(), eventTenOClock + seconds{30});
    EXPECT_EQ(action().end(), eventTenOClock);
    // The same ends must come out when the event is held as the general type, whichever kind is
    // inside.
    EXPECT_EQ(sessionEventEnd(SessionEvent{eventScene()}), eventTenOClock + seconds{30});
    EXPECT_EQ(sessionEventEnd(SessionEvent{action()}), eventTenOClock);
}

TEST(SessionAction, DerivedFlagsMatchExactly)
{
    auto a = action();
    EXPECT_TRUE(a.isPeriodStart());
    // The event type is matched with its exact case.
    a.eventType = "period_start";
    EXPECT_FALSE(a.isPeriodStart());
    a.eventType = "PERIOD_END";
    EXPECT_FALSE(a.isPeriodStart());

    EXPECT_FALSE(a.isSourceManaged());
    // An empty manager counts the same as none; only a non-empty text marks the action as source
    // managed.
    a.managedBy = "";
    EXPECT_FALSE(a.isSourceManaged());
    a.managedBy = "league-feed";
    EXPECT_TRUE(a.isSourceManaged());
}

TEST(Tag, EqualityAndHashFollowTheUuidAlone)
{
    EXPECT_EQ(eventTag("t1", "Goal", "c1"), eventTag("t1", "Tor", "c2"));
    EXPECT_NE(eventTag("t1", "Goal"), eventTag("t2", "Goal"));
    // The set keeps one element only if hash and equality both ignore the name: two tags that are
    // equal but hash differently could both be stored. Code that needs to notice a renamed tag
    // can't rely on tag equality.
    std::unordered_set<Tag> tags{eventTag("t1", "Goal"), eventTag("t1", "Tor")};
    EXPECT_EQ(tags.size(), 1u);
}

TEST(SessionEvent, EqualityComparesEveryField)
{
    auto favourite = eventScene();
    favourite.favorite = true;
    EXPECT_NE(eventScene(), favourite);
    auto reordered = eventScene();
    reordered.rosterSlotIds = {"slot-1"};
    EXPECT_EQ(eventScene(), reordered);

    auto otherMetadata = action();
    // The value under an existing key changes while the key stays, so equality has to look into
    // the metadata values and not just at the keys.
    otherMetadata.metadata["period"] = JsonValue{nlohmann::ordered_json(2)};
    EXPECT_NE(action(), otherMetadata);
    EXPECT_EQ(action(), action());
}

TEST(SessionEvent, TextFormsNameTheClassAndEveryField)
{
    // The whole text is compared, so adding, renaming or moving a printed field changes this
    // expectation. Times print in UTC with milliseconds, durations in milliseconds, and absent
    // values as null.
    EXPECT_EQ(eventScene().toString(),
              "Scene(startTime: 2024-03-01T10:00:00.000Z, uuid: scene_abc, "
              "duration: 30000ms, tags: [Tag(uuid: t1, "
              "name: Goal, category: TagCategory(uuid: c1, name: Attack, "
              "color: 0xff9e9e9e, isTaggable: true, type: "
              "null), creationId: null)], ownerId: user-1, visibility: "
              "SceneVisibility.entity, rosterSlotIds: "
              "{slot-1}, name: Opening goal, favorite: false)");
    EXPECT_EQ(action().toString(), "SessionAction(uuid: sa_1, startTime: 2024-03-01T10:00:00.000Z, "
                                   "eventType: PERIOD_START, periodRef: "
                                   "null, entityId: null, metadata: {period: 1}, schemaVersion: 1, "
                                   "managedBy: null, managedSourceId: null, "
                                   "managedSourceHlc: null, name: null, duration: 0ms)");
    EXPECT_EQ(sceneVisibilityText(SceneVisibility::Private), "SceneVisibility.private");
    EXPECT_EQ(filterConditionTypeText(FilterConditionType::And), "FilterConditionType.and");
}

TEST(SceneVisibility, DocumentWordsFallBackToPublic)
{
    EXPECT_EQ(sceneVisibilityFromDocument("entity"), SceneVisibility::Entity);
    EXPECT_EQ(sceneVisibilityFromDocument("private"), SceneVisibility::Private);
    // Upper case, an unknown word and no word at all end up as Public, just like "public" itself;
    // the function reports no error for them.
    for (const std::optional<std::string> &word :
         {std::optional<std::string>{"public"}, std::optional<std::string>{"PUBLIC"},
          std::optional<std::string>{"players"}, std::optional<std::string>{}})
        EXPECT_EQ(sceneVisibilityFromDocument(word), SceneVisibility::Public);
}
