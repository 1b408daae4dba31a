/*
 * Checks how the state behind an entity's page filters, orders, groups and copies its grid items,
 * and how a search text is matched. Small builders make sessions and collections, withItems puts
 * them into a state, and ids turns the resulting list into names, so one comparison checks both
 * which items are left and their order. The filtering and grouping calls receive the same fixed
 * time, so the start offsets alone decide whether a session is live, upcoming or past. The last
 * test runs the query matcher by itself, without a state.
 */
#include "app/features/entity/controller/entity_page_state.h"
#include "app/features/entity/model/scene_container_query.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace zavro;
using namespace std::chrono_literals;

namespace {

// 2024-03-01T12:00:00Z: every case reads this one time.
const std::chrono::system_clock::time_point now{std::chrono::seconds{1709294400}};

// Builds a session that starts startOffset away from now; a negative offset lies in the past. With
// the fixed 90 minutes, a session at -10min is still running, while one at -2 * 24h has long
// ended.
SessionContainer session(std::string id, std::string name, std::chrono::minutes startOffset,
                         bool hasMedia = true, std::string type = "game")
{
    EntitySession s;
    s.uuid = std::move(id);
    s.name = std::move(name);
    s.type = std::move(type);
    s.startTime = now + startOffset;
    s.expectedDurationMinutes = 90;
    s.hasMedia = hasMedia;
    return SessionContainer{std::move(s), std::nullopt};
}

// A deleted collection has to stay out of the grid whatever the switches say: "gone" is in no
// expected list below, even with showIrrelevant set.
CollectionContainer collection(std::string id, std::string title, bool deleted = false)
{
    Collection c;
    c.id = std::move(id);
    c.title = std::move(title);
    c.deleted = deleted;
    return CollectionContainer{std::move(c)};
}

// Reduces items to their ids, so a failed comparison prints readable names. Items that are neither
// a session nor a collection have a fixed id; AddSessionContainer's is "AddSceneContainer".
std::vector<std::string> ids(const std::vector<SceneContainerGridItem> &items)
{
    std::vector<std::string> out;
    for (const auto &item : items)
        out.push_back(gridItemId(item));
    return out;
}

EntityPageState withItems(std::vector<SceneContainerGridItem> items)
{
    EntityPageState state;
    state.sceneContainers = std::move(items);
    return state;
}

TEST(EntityPageState, FiltersByTypeQueryAndRelevance)
{
    // The offsets put sessions on both sides of the relevance window: old at -25h and late at 49h
    // have no media and are hidden by default, while soon at 47h is inside. cup at -48h is well
    // outside but stays because it has media. old and old_media start at the same moment and keep
    // this order when both are listed.
    const std::vector<SceneContainerGridItem> items = {
        AddSessionContainer{},
        session("cup", "Cup final", -2 * 24h),
        session("upper", "CUP", -3 * 24h),
        session("league", "League", -4 * 24h),
        session("abc", "abc", -5 * 24h, true, "training"),
        session("other", "Friendly", -6 * 24h, true, "tournament"),
        session("old", "Old", -25h, false),
        session("old_media", "Old with media", -25h, true),
        session("ahead", "Ahead", 3 * 24h, false),
        session("soon", "Soon", 47h, false),
        session("late", "Late", 49h, false),
        collection("c1", "Cup moments"),
        collection("c2", "Defence"),
        collection("gone", "Cup gone", true),
    };
    // Here training is known but not active, so abc disappears. The type tournament has no entry
    // at all, so other stays even though a filter is active.
    const TypeFilters gameOnly = {{"game", {"Games", true}}, {"training", {"Trainings", false}}};
    const TypeFilters both = {{"game", {"Games", true}}, {"training", {"Trainings", true}}};
    struct Case
    {
        const char *name;
        TypeFilters filters;
        std::optional<std::string> query;
        bool showIrrelevant = false;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"no filters",
         {},
         std::nullopt,
         false,
         {"AddSceneContainer", "soon", "old_media", "cup", "upper", "league", "abc", "other", "c1",
          "c2"}},
        {"game active, training not: an unfiltered type still shows",
         gameOnly,
         std::nullopt,
         false,
         {"AddSceneContainer", "soon", "old_media", "cup", "upper", "league", "other", "c1", "c2"}},
        {"every filter active is like none",
         both,
         std::nullopt,
         false,
         {"AddSceneContainer", "soon", "old_media", "cup", "upper", "league", "abc", "other", "c1",
          "c2"}},
        {"cup matches Cup final and CUP, not League; a collection by its title",
         {},
         "cup",
         false,
         {"AddSceneContainer", "cup", "upper", "c1"}},
        {"a.c is a pattern", {}, "a.c", false, {"AddSceneContainer", "abc"}},
        {"the empty query matches every text",
         {},
         "",
         false,
         {"AddSceneContainer", "soon", "old_media", "cup", "upper", "league", "abc", "other", "c1",
          "c2"}},
        {"an unbalanced pattern is searched as plain text",
         {},
         "(cup",
         false,
         {"AddSceneContainer"}},
        {"sessions without content too",
         {},
         std::nullopt,
         true,
         {"AddSceneContainer", "ahead", "late", "soon", "old", "old_media", "cup", "upper",
          "league", "abc", "other", "c1", "c2"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new state for each case, so no filter or query carries over from the one before.
        auto state = withItems(items);
        state.typeFilter = c.filters;
        state.query = c.query;
        state.showIrrelevant = c.showIrrelevant;
        EXPECT_EQ(ids(state.filteredSceneContainers(now)), c.expected);
    }
}

TEST(EntityPageState, RelevanceWindowIsStrictlyWithin24HoursBeforeAnd48After)
{
    struct Case
    {
        std::chrono::minutes offset;
        bool hasMedia;
        bool shown;
    };
    // The offsets lie an hour or more to either side of the limits. At -25h the media flag alone
    // decides; -23h and 47h are shown without media; 49h and 72h lie too far ahead.
    const Case cases[] = {
        {-25h, false, false}, {-25h, true, true},  {-23h, false, true},
        {47h, false, true},   {49h, false, false}, {3 * 24h, false, false},
    };
    for (const auto &c : cases) {
        // Prints the offset in minutes, so -25h reads as -1500.
        SCOPED_TRACE(c.offset.count());
        const auto state = withItems({session("s", "S", c.offset, c.hasMedia)});
        EXPECT_EQ(state.filteredSceneContainers(now).size(), c.shown ? 1u : 0u);
    }
}

TEST(EntityPageState, OrdersLiveSessionsFirstThenNewestFirst)
{
    auto inbox = InboxScenesContainer{3};
    const auto state = withItems({
        collection("c1", "A"),
        MyScenesContainer{},
        session("finished_old", "Old", -3 * 24h + 1h),
        session("tomorrow", "Tomorrow", 24h),
        session("live", "Live", -10min),
        session("finished_new", "New", -2 * 24h),
        inbox,
        AddSessionContainer{},
    });
    // tomorrow starts after live, yet live comes first because it is running. The others follow by
    // start time, latest first: 24h, -48h, -71h. In this ungrouped list c1 stays ahead of
    // MyScenesContainer, as it was given.
    EXPECT_EQ(
        ids(state.filteredSceneContainers(now)),
        (std::vector<std::string>{"AddSceneContainer", "InboxScenesContainer", "live", "tomorrow",
                                  "finished_new", "finished_old", "c1", "MyScenesContainer"}));
}

TEST(EntityPageState, GroupsSessionsCollectionsAndInbox)
{
    EXPECT_TRUE(EntityPageState::initial().groupedSceneContainers(now).empty());

    const auto addOnly = withItems({AddSessionContainer{}}).groupedSceneContainers(now);
    ASSERT_EQ(addOnly.size(), 1u);
    EXPECT_EQ(addOnly[0].kind, SceneContainerGroupKind::Sessions);
    EXPECT_EQ(ids(addOnly[0].items), std::vector<std::string>{"AddSceneContainer"});

    // The groups have a fixed order whatever the input's: the inbox is given second and comes out
    // last. Within the collections, MyScenesContainer moves ahead of c1, unlike in the ungrouped
    // list.
    const auto groups =
        withItems({AddSessionContainer{}, InboxScenesContainer{2}, session("s1", "S", -1h),
                   collection("c1", "A"), MyScenesContainer{}, collection("c2", "B")})
            .groupedSceneContainers(now);
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].kind, SceneContainerGroupKind::Sessions);
    EXPECT_EQ(ids(groups[0].items), (std::vector<std::string>{"AddSceneContainer", "s1"}));
    EXPECT_EQ(groups[1].kind, SceneContainerGroupKind::Collections);
    EXPECT_EQ(ids(groups[1].items), (std::vector<std::string>{"MyScenesContainer", "c1", "c2"}));
    EXPECT_EQ(groups[2].kind, SceneContainerGroupKind::Inbox);
    EXPECT_EQ(ids(groups[2].items), std::vector<std::string>{"InboxScenesContainer"});
}

TEST(EntityPageState, CountsActiveTypeFiltersAndTheIrrelevantSwitch)
{
    EntityPageState state;
    state.typeFilter = {{"game", {"Games", true}},
                        {"training", {"Trainings", true}},
                        {"analysis", {"Analyses", false}}};
    // The two active types and this switch make 3; the inactive analysis entry adds nothing.
    state.showIrrelevant = true;
    EXPECT_EQ(state.activeFilterCount(), 3);
    EXPECT_TRUE(state.hasActiveFilters());
    EXPECT_TRUE(state.typeFilterActive());

    // A search narrows the grid but is not counted as a filter.
    EntityPageState queryOnly;
    queryOnly.query = "cup";
    EXPECT_EQ(queryOnly.activeFilterCount(), 0);
    EXPECT_FALSE(queryOnly.hasActiveFilters());
    EXPECT_FALSE(queryOnly.typeFilterActive());
}

TEST(EntityPageState, CopyKeepsWhatIsNotGivenAndClearsWhatIsGivenAsNone)
{
    EntityPageState state;
    state.query = "cup";
    state.sportSlug = "handball";
    state.sessionPendingDownloadDecision = "session_1";
    state.pendingSessionName = "Cup final";
    state.autoDownloadBudgetBlockedCount = 2;

    // A field that is not named in the braces keeps its value, which is what lets a caller change
    // one flag without repeating the rest.
    const auto kept = state.copyWith({.isLoading = true});
    EXPECT_TRUE(kept.isLoading);
    EXPECT_EQ(kept.query, "cup");
    EXPECT_EQ(kept.sessionPendingDownloadDecision, "session_1");
    EXPECT_EQ(kept.autoDownloadBudgetBlockedCount, 2);

    // cleared() tells "set to none" apart from "not given"; leaving the field out would keep
    // session_1.
    const auto closed = state.copyWith(
        {.sessionPendingDownloadDecision = cleared(), .pendingSessionName = cleared()});
    EXPECT_EQ(closed.sessionPendingDownloadDecision, std::nullopt);
    EXPECT_EQ(closed.pendingSessionName, std::nullopt);
    EXPECT_EQ(closed.query, "cup");
    EXPECT_EQ(closed.sportSlug, "handball");

    const auto searched = state.copyWith({.query = std::optional<std::string>("")});
    EXPECT_EQ(searched.query, std::optional<std::string>(""));
}

TEST(SceneContainerQuery, FallsBackToPlainTextWhenThePatternCannotDecide)
{
    struct Case
    {
        const char *query;
        const char *text;
        bool pattern;
        bool matches;
    };
    // isPattern says whether the text was accepted as a pattern, matches whether the text was
    // found, and the two vary independently. "(a+)+$" is a valid pattern, but the long run of a's
    // before the b makes it backtrack beyond the limit, so the outcome falls to a plain search for
    // those very characters.
    const Case cases[] = {
        {"cup", "Cup final", true, true},
        {"^cup$", "CUP", true, true},
        {"a.c", "abc", true, true},
        {"a.c", "a\nc", true, false},              // the dot does not match a line end
        {"(cup", "World (Cup) (cup", false, true}, // not a pattern: plain text
        {"[", "no bracket", false, false},
        {"(*LIMIT_MATCH=99999999)a", "a", false, false}, // own settings are plain text
        // Stopped by the match limit: plain text decides, and the pattern is not found.
        {"(a+)+$", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab", true, false},
        {"(a+)+b", "aaaaaaaaab (a+)+b", true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.query);
        const SceneContainerQuery query(c.query);
        EXPECT_EQ(query.isPattern(), c.pattern);
        EXPECT_EQ(query.matches(c.text), c.matches);
    }
}

} // namespace
