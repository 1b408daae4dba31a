/*
 * Checks the pure functions that turn an edit into a write request, without a container, event
 * loop or store. Each test walks a table of cases and compares the request with the expected one.
 * For names and times an empty optional means that there is nothing to write, whereas a tag update
 * always yields a request, with empty lists if nothing changed.
 */
#include "app/features/session/controller/session_event_modification_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace zavro;
using namespace std::chrono_literals;

namespace {

const SessionEventTarget target{"team-1", "session-1"};
const auto rulesNoon = std::chrono::system_clock::time_point{1'700'000'000s};

Tag rulesTag(std::string uuid)
{
    return Tag{uuid, "Name " + uuid, TagCategory{"c", "C", 0, true, std::nullopt}, std::nullopt};
}

// Start and length are fixed at noon and 10 s, which the time cases below rely on for their "own"
// values. Name and tags vary by case.
Scene rulesScene(std::optional<std::string> name = std::nullopt, std::vector<Tag> tags = {})
{
    Scene s;
    s.uuid = "scene-1";
    s.startTime = rulesNoon;
    s.duration = 10s;
    s.name = std::move(name);
    s.tags = std::move(tags);
    return s;
}

// Keeps the order, so comparing the result also checks the order of the added and removed tags.
std::vector<std::string> rulesUuidsOf(const std::vector<Tag> &tags)
{
    std::vector<std::string> uuids;
    for (const auto &t : tags)
        uuids.push_back(t.uuid);
    return uuids;
}

} // namespace

TEST(SessionEventModificationRules, MarksARangeEitherWayRound)
{
    // The video starts at noon and runs at double the session's pace.
    const VideoTimelineMapping mapping{rulesNoon, 2.0, std::nullopt};
    // The same two positions in both directions must give the same request.
    for (const auto &[from, to] : {std::pair{40s, 25s}, std::pair{25s, 40s}}) {
        SCOPED_TRACE(std::to_string(from.count()) + " -> " + std::to_string(to.count()));
        const auto request =
            rangeSceneRequest(target, mapping, from, to, "Break", {rulesTag("b"), rulesTag("a")});
        EXPECT_EQ(request.startTime, mapping.sessionTimeForPosition(25s));
        // The plain distance between the positions, 40 - 25 = 15 s, although the mapping's rate is
        // 2.0. Only the start goes through the mapping.
        EXPECT_EQ(request.duration, 15s);
        EXPECT_EQ(request.name, std::optional<std::string>{"Break"});
        EXPECT_EQ(request.tags, (std::vector<std::string>{"b", "a"}));
        EXPECT_EQ(request.entityId, "team-1");
        EXPECT_EQ(request.sessionId, "session-1");
    }
}

TEST(SessionEventModificationRules, RenamesOnlyWhenTheNameChanges)
{
    struct Case
    {
        const char *name;
        std::optional<std::string> current;
        std::string text;
        // Empty if no request is expected.
        std::optional<std::string> written;
    };
    const Case cases[] = {
        {"no name to empty", std::nullopt, "", std::nullopt},
        {"named to empty", "Goal", "", ""},
        {"same name", "Goal", "Goal", std::nullopt},
        {"new name", "Goal", "Own goal", "Own goal"},
        {"first name", std::nullopt, "Goal", "Goal"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto request = sceneNameUpdate(target, rulesScene(c.current), c.text);
        // A missing request becomes an empty optional, so one comparison covers both whether a
        // rename is written and which name it carries.
        EXPECT_EQ(request ? std::optional(request->name) : std::nullopt, c.written);
        if (request) {
            EXPECT_EQ(request->sceneId, "scene-1");
        }
    }
}

// Start and length are judged separately, and a value equal to the scene's own is left out of the
// request. Moving the start by 2 s with the length kept at 10 s sends the start alone; if neither
// differs there is no request.
TEST(SessionEventModificationRules, PassesOnlyTheTimesThatChange)
{
    using Start = std::optional<std::chrono::system_clock::time_point>;
    using Length = std::optional<std::chrono::microseconds>;
    struct Case
    {
        const char *name;
        Start start;
        std::chrono::milliseconds duration;
        bool writes;
        Start writtenStart;
        Length writtenDuration;
    };
    const Case cases[] = {
        {"own start and duration", rulesNoon, 10s, false, {}, {}},
        {"no start, own duration", std::nullopt, 10s, false, {}, {}},
        {"only a new duration", std::nullopt, 12s, true, std::nullopt, 12s},
        {"own start, new duration", rulesNoon, 12s, true, std::nullopt, 12s},
        {"new start, own duration", rulesNoon + 2s, 10s, true, rulesNoon + 2s, std::nullopt},
        {"both new", rulesNoon - 1s, 11s, true, rulesNoon - 1s, 11s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto request = sceneTimeUpdate(target, rulesScene(), c.start, c.duration);
        // A fatal check, as the lines below read the request.
        ASSERT_EQ(request.has_value(), c.writes);
        if (!request)
            continue;
        EXPECT_EQ(request->startTime, c.writtenStart);
        EXPECT_EQ(request->duration, c.writtenDuration);
    }
}

TEST(SessionEventModificationRules, DiffsTheTagSelectionByUuid)
{
    struct Case
    {
        const char *name;
        std::vector<Tag> current;
        std::vector<Tag> selection;
        std::vector<std::string> added;
        std::vector<std::string> removed;
    };
    // Same uuid, other name: the diff must not take it for a removed and an added tag.
    auto renamed = rulesTag("a");
    renamed.name = "Renamed meanwhile";
    // Added tags follow the order of the selection, removed ones that of the scene. From a, b to
    // c, a, d the result is c, d added and b removed; a mere change of order gives two empty
    // lists.
    const Case cases[] = {
        {"unchanged", {rulesTag("a"), rulesTag("b")}, {rulesTag("b"), rulesTag("a")}, {}, {}},
        {"label changed, same tag", {rulesTag("a")}, {renamed}, {}, {}},
        {"added and removed",
         {rulesTag("a"), rulesTag("b")},
         {rulesTag("c"), rulesTag("a"), rulesTag("d")},
         {"c", "d"},
         {"b"}},
        {"cleared", {rulesTag("a"), rulesTag("b")}, {}, {}, {"a", "b"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto request =
            sceneTagsUpdate(target, rulesScene(std::nullopt, c.current), c.selection);
        EXPECT_EQ(rulesUuidsOf(request.addedTags), c.added);
        EXPECT_EQ(rulesUuidsOf(request.removedTags), c.removed);
        EXPECT_EQ(request.sceneId, "scene-1");
    }
}

TEST(SessionEventModificationRules, QuickScenesAlwaysLastAPositiveTime)
{
    struct Case
    {
        std::chrono::milliseconds stored;
        std::chrono::milliseconds quick;
    };
    // Negative lengths lose their sign and zero takes the default of 10 s. The smallest
    // millisecond count has no positive counterpart in its type, so negating it would overflow,
    // and it takes the default too.
    const Case cases[] = {
        {20s, 20s}, {-30s, 30s}, {0ms, 10s}, {1ms, 1ms}, {std::chrono::milliseconds::min(), 10s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored.count());
        EXPECT_EQ(quickSceneDuration(c.stored), c.quick);
    }
}
