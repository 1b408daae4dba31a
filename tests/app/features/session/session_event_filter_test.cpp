#include "app/features/session/playback_reconnect_policy.h"
#include "app/features/session/session_page_state.h"

#include <gtest/gtest.h>

#include <memory>

namespace zavro {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::system_clock;

TagCategory filterCategory(const std::string &uuid)
{
    return TagCategory{uuid, "Category " + uuid, 0xff000000, true, std::nullopt};
}

Tag filterTag(const std::string &uuid, const std::string &categoryUuid)
{
    return Tag{uuid, "Tag " + uuid, filterCategory(categoryUuid), std::nullopt};
}

Scene filterScene(const std::string &uuid, std::vector<Tag> tags, bool favorite = false)
{
    Scene s;
    s.uuid = uuid;
    s.startTime = Clock::time_point{} + 1h;
    s.tags = std::move(tags);
    s.favorite = favorite;
    return s;
}

SessionAction filterAction(const std::string &uuid, const std::string &type,
                           Clock::time_point at = Clock::time_point{})
{
    SessionAction a;
    a.uuid = uuid;
    a.eventType = type;
    a.startTime = at;
    return a;
}

std::vector<std::string> uuidsOf(const FilterResult &result)
{
    std::vector<std::string> uuids;
    for (const auto &event : result.events)
        uuids.push_back(sessionEventUuid(event));
    return uuids;
}

TEST(SessionEventFilter, ListsWhatTheFilterFocusAndHiddenTagsAllow)
{
    const auto a1 = filterTag("a1", "A"), a2 = filterTag("a2", "A"), b1 = filterTag("b1", "B"),
               h = filterTag("h", "H");
    Session session;
    session.hiddenSceneListTagIds = {"h"};
    session.events = {filterScene("s-a2b1", {a2, b1}), filterScene("s-a1", {a1}),
                      filterScene("s-hidden", {h}),    filterScene("s-hidden-and-b", {h, b1}),
                      filterScene("s-none", {}),       filterScene("s-fav", {a1, b1}, true),
                      filterAction("act", "SHOT")};

    struct Case
    {
        const char *name;
        SessionEventFilter filter;
        std::optional<std::string> selected;
        std::vector<std::string> listed;
    };
    const SessionEventFilter none;
    auto tags = none.withFilterTags({a1, a2, b1});
    auto hiddenAsFilter = none.withFilterTags({h});
    auto showHidden = none;
    showHidden.showHiddenTags = true;
    auto favorites = none;
    favorites.showOnlyFavorites = true;
    auto focusB = none;
    focusB.focusCategoryUuids = {"B"};
    auto focusSuppressed = focusB;
    focusSuppressed.focusSuppressed = true;
    auto noActions = none;
    noActions.showSessionActions = false;
    const Case cases[] = {
        {"no filter hides only the all-hidden scene",
         none,
         std::nullopt,
         {"s-a2b1", "s-a1", "s-hidden-and-b", "s-none", "s-fav", "act"}},
        {"categories together, tags of one category as alternatives",
         tags,
         std::nullopt,
         {"s-a2b1", "s-fav", "act"}},
        {"a hidden tag that is a filter tag shows its scene",
         hiddenAsFilter,
         std::nullopt,
         {"s-hidden", "s-hidden-and-b", "act"}},
        {"hidden tags shown",
         showHidden,
         std::nullopt,
         {"s-a2b1", "s-a1", "s-hidden", "s-hidden-and-b", "s-none", "s-fav", "act"}},
        {"favourites only; actions ignore it", favorites, std::nullopt, {"s-fav", "act"}},
        {"focus hides untagged scenes too",
         focusB,
         std::nullopt,
         {"s-a2b1", "s-hidden-and-b", "s-fav", "act"}},
        {"a suppressed focus lists everything",
         focusSuppressed,
         std::nullopt,
         {"s-a2b1", "s-a1", "s-hidden-and-b", "s-none", "s-fav", "act"}},
        {"the selected scene stays although filtered out",
         tags,
         std::string("s-a1"),
         {"s-a2b1", "s-a1", "s-fav", "act"}},
        {"actions off",
         noActions,
         std::nullopt,
         {"s-a2b1", "s-a1", "s-hidden-and-b", "s-none", "s-fav"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = filterSessionEvents(session, c.filter, c.selected);
        EXPECT_EQ(uuidsOf(result), c.listed);
        EXPECT_EQ(result.totalEventsCount, 7u);
        EXPECT_EQ(result.totalScenesCount, 6u);
        const auto scenes =
            std::count_if(result.events.begin(), result.events.end(),
                          [](const auto &e) { return std::holds_alternative<Scene>(e); });
        EXPECT_EQ(result.visibleScenesCount, std::size_t(scenes));
    }
}

TEST(SessionPageLoaded, SharesOneFilterResultUntilSessionFilterOrSelectionChange)
{
    auto session = std::make_shared<Session>();
    session->events = {filterScene("s1", {}), filterScene("s2", {})};
    SessionPageLoaded state(SessionPageMode::Media, session, SessionEventFilter{});
    const FilterResult *first = &state.filteredEvents();
    const auto copy = state;
    EXPECT_EQ(&copy.filteredEvents(), first) << "an unchanged copy reuses the result";

    auto selected = state;
    selected.selectedEvent = "s1";
    selected.sessionEventFilter.showOnlyFavorites = true;
    EXPECT_EQ(uuidsOf(selected.filteredEvents()), std::vector<std::string>{"s1"});
    EXPECT_EQ(uuidsOf(state.filteredEvents()), (std::vector<std::string>{"s1", "s2"}))
        << "the original state still answers for its own filter";

    auto replaced = std::make_shared<Session>(*session);
    replaced->events.push_back(filterScene("s3", {}));
    auto updated = state;
    updated.setSession(replaced);
    EXPECT_EQ(updated.filteredEvents().events.size(), 3u);
}

TEST(SessionPageLoaded, PeriodInfoCountsThePeriodStartsUpToTheMoment)
{
    const auto at = [](int h, int m) {
        return Clock::time_point{} + std::chrono::hours{h} + std::chrono::minutes{m};
    };
    auto session = std::make_shared<Session>();
    session->events = {filterAction("p1", "PERIOD_START", at(10, 0)),
                       filterAction("x", "SHOT", at(10, 5)),
                       filterAction("p2", "PERIOD_START", at(10, 50))};
    const SessionPageLoaded state(SessionPageMode::Media, session, SessionEventFilter{});
    EXPECT_EQ(state.periodInfo(at(9, 55)), std::pair(0, at(10, 0)));
    EXPECT_EQ(state.periodInfo(at(10, 20)), std::pair(1, at(10, 0)));
    EXPECT_EQ(state.periodInfo(at(11, 0)), std::pair(2, at(10, 50)));
    const SessionPageLoaded empty(SessionPageMode::Media, std::make_shared<Session>(),
                                  SessionEventFilter{});
    EXPECT_FALSE(empty.periodInfo(at(11, 0)));
}

TEST(SessionPageLoaded, EqualSessionsInDifferentObjectsCompareEqual)
{
    auto a = std::make_shared<Session>();
    a->sessionId = "session_a";
    auto b = std::make_shared<Session>(*a);
    const SessionPageLoaded first(SessionPageMode::Media, a, SessionEventFilter{});
    const SessionPageLoaded second(SessionPageMode::Media, b, SessionEventFilter{});
    EXPECT_EQ(first, second);
    auto paused = first;
    paused.lastIntent = PlaybackPause{1};
    auto pausedAgain = first;
    pausedAgain.lastIntent = PlaybackPause{2};
    EXPECT_NE(paused, pausedAgain) << "a new sequence number is a new instruction";
}

TEST(PlaybackReconnectPolicy, BacksOffTwiceFiveTenTwentySecondsThenStops)
{
    PlaybackReconnectPolicy policy;
    const auto network = Failure::network("down");
    EXPECT_EQ(policy.nextDelay(network), std::optional(2000ms));
    EXPECT_EQ(policy.nextDelay(network), std::optional(5000ms));
    EXPECT_EQ(policy.nextDelay(network), std::optional(10000ms));
    EXPECT_EQ(policy.nextDelay(network), std::optional(20000ms));
    EXPECT_EQ(policy.nextDelay(network), std::nullopt);
    EXPECT_EQ(policy.attempts(), 4);
    policy.reset();
    EXPECT_EQ(policy.nextDelay(network), std::optional(2000ms));

    struct Case
    {
        Failure failure;
        bool retryable;
    };
    const Case cases[] = {
        {Failure::liveStreamUnavailable(LiveStreamUnavailableReason::Timeout), true},
        {Failure::liveStreamUnavailable(LiveStreamUnavailableReason::NoReachableSource), true},
        {Failure::liveStreamUnavailable(LiveStreamUnavailableReason::AuthorizationFailed), false},
        {Failure::liveStreamUnavailable(LiveStreamUnavailableReason::UpstreamGone), false},
        {Failure::liveStreamUnavailable(LiveStreamUnavailableReason::NetworkError), false},
        {Failure::playbackOpen("setup"), false},
        {Failure::unknown("odd"), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.failure.toString());
        PlaybackReconnectPolicy fresh;
        EXPECT_EQ(fresh.nextDelay(c.failure).has_value(), c.retryable);
        EXPECT_EQ(fresh.attempts(), c.retryable ? 1 : 0);
    }
}

} // namespace
} // namespace zavro
