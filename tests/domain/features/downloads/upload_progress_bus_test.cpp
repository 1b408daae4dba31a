/*
 * Checks how upload figures reported per video are gathered into one figure per session. The bus
 * keeps a progress for each key and, separately, the keys reported for each session; the best of a
 * session is chosen from those keys. Seeds add a key for the session itself, which competes with
 * the video keys until it is removed. Listeners receive the current value at once and then the
 * changes, so the tests count emissions as well as values.
 */
#include "domain/features/downloads/upload_progress_bus.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace zavro;

namespace {

// Leaves the segment counts at their defaults, for cases in which only phase and share matter.
UploadProgress busProgress(UploadPhase phase, double progress)
{
    return UploadProgress{.phase = phase, .progress = progress};
}

// Collects a session's best values in seen, starting with the one delivered on listening. The
// subscription goes into keep, which holds it until the test ends.
void seenOf(const UploadProgressBus &bus, const std::string &sessionId,
            std::vector<Subscription> &keep, std::vector<std::optional<UploadProgress>> &seen)
{
    keep.push_back(bus.watchSession(sessionId).listen(
        [&seen](const std::optional<UploadProgress> &value) { seen.push_back(value); }));
}

} // namespace

TEST(UploadProgressBus, TheBestOfASessionGoesByPhaseRankThenByShare)
{
    constexpr auto nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char *name;
        std::vector<std::pair<std::string, UploadProgress>> videos;
        UploadProgress best;
    };
    // Together the cases rank uploaded over uploading, uploading over error, and both error and
    // excluded over pending, whatever the shares. In the tie only the segment counts differ: b is
    // reported first, yet a wins with its 1 of 4. A comparison with NaN is false, so the 0.1 found
    // earlier stays.
    const Case cases[] = {
        {"uploaded over uploading",
         {{"a", busProgress(UploadPhase::Uploading, 0.9)},
          {"b", busProgress(UploadPhase::Uploaded, 0.1)}},
         busProgress(UploadPhase::Uploaded, 0.1)},
        {"error over pending",
         {{"a", busProgress(UploadPhase::Pending, 0.5)},
          {"b", busProgress(UploadPhase::Error, 0.0)}},
         busProgress(UploadPhase::Error, 0.0)},
        {"uploading over error",
         {{"a", busProgress(UploadPhase::Error, 0.9)},
          {"b", busProgress(UploadPhase::Uploading, 0.1)}},
         busProgress(UploadPhase::Uploading, 0.1)},
        // The rank decides, not the declared order, in which excluded comes last.
        {"excluded over pending",
         {{"a", busProgress(UploadPhase::Pending, 0.9)},
          {"b", busProgress(UploadPhase::Excluded, 0.0)}},
         busProgress(UploadPhase::Excluded, 0.0)},
        {"on equal ranks the greater share",
         {{"a", busProgress(UploadPhase::Uploading, 0.2)},
          {"b", busProgress(UploadPhase::Uploading, 0.7)}},
         busProgress(UploadPhase::Uploading, 0.7)},
        {"a tie keeps the first in key order",
         {{"b", UploadProgress{UploadPhase::Uploading, 0.5, 2, 4}},
          {"a", UploadProgress{UploadPhase::Uploading, 0.5, 1, 4}}},
         UploadProgress{UploadPhase::Uploading, 0.5, 1, 4}},
        {"a NaN never replaces",
         {{"a", busProgress(UploadPhase::Uploading, 0.1)},
          {"b", busProgress(UploadPhase::Uploading, nan)}},
         busProgress(UploadPhase::Uploading, 0.1)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new bus for each case, since all of them use the same session and would otherwise
        // compete with leftover keys.
        UploadProgressBus bus;
        for (const auto &[key, progress] : c.videos)
            bus.update(key, "s1", progress);
        EXPECT_EQ(UploadProgressBus::bestForSession(bus.current(), "s1"), c.best);
    }
}

TEST(UploadProgressBus, UpdatesReplaceAKeyAndKeepItInEverySessionItWasReportedFor)
{
    UploadProgressBus bus;
    bus.update("v1", "A", busProgress(UploadPhase::Uploading, 0.1));
    bus.update("v1", "A", busProgress(UploadPhase::Uploading, 0.4));
    bus.update("v2", "A", busProgress(UploadPhase::Pending, 0.0));
    bus.update("v1", "B", busProgress(UploadPhase::Uploaded, 1.0));
    // A key has one progress however many sessions list it. The report of v1 for B therefore also
    // replaces the 0.4 that A had, while v1 stays listed under A.
    EXPECT_EQ(bus.current(), (UploadProgressState{{{"v1", busProgress(UploadPhase::Uploaded, 1.0)},
                                                   {"v2", busProgress(UploadPhase::Pending, 0.0)}},
                                                  {{"A", {"v1", "v2"}}, {"B", {"v1"}}}}));
}

TEST(UploadProgressBus, SeedsAddAndRemoveTheSessionKeyAndLeaveVideoKeysAlone)
{
    UploadProgressBus bus;
    std::vector<UploadProgressState> states;
    auto subscription =
        bus.state().listen([&states](const UploadProgressState &s) { states.push_back(s); });
    std::vector<Subscription> keep;
    std::vector<std::optional<UploadProgress>> seenS1;
    std::vector<std::optional<UploadProgress>> seenS2;
    seenOf(bus, "s1", keep, seenS1);
    seenOf(bus, "s2", keep, seenS2);

    bus.seedSessions({});
    // The one state is the current value delivered on listening; an empty seed publishes nothing.
    EXPECT_EQ(states.size(), 1u);

    bus.update("v1", "s2", busProgress(UploadPhase::Pending, 0.0));
    bus.seedSessions({{"s1", busProgress(UploadPhase::Uploading, 0.5)},
                      {"s2", busProgress(UploadPhase::Error, 0)}});
    // The update and the seeding add one state each, although the seeding touches two sessions.
    EXPECT_EQ(states.size(), 3u);
    // The seed's key is built from the session id, which keeps it apart from video keys such as
    // v1.
    EXPECT_EQ(bus.current().keysBySession.at("s1"), std::set<std::string>{"__seed:s1"});
    EXPECT_EQ(bus.current().keysBySession.at("s2"), (std::set<std::string>{"__seed:s2", "v1"}));

    // None removes the seed: a session left without keys goes, a video key stays.
    bus.seedSessions({{"s1", std::nullopt}, {"s2", std::nullopt}, {"s3", std::nullopt}});
    // Removing both seeds is again a single state, and s3, which had no seed, leaves no empty
    // entry behind.
    EXPECT_EQ(states.size(), 4u);
    EXPECT_FALSE(bus.current().keysBySession.count("s1"));
    EXPECT_FALSE(bus.current().keysBySession.count("s3"));
    EXPECT_EQ(bus.current().keysBySession.at("s2"), std::set<std::string>{"v1"});
    EXPECT_EQ(bus.current().progressByKey.count("__seed:s2"), 0u);

    // Each watcher saw its session's best, equal values in a row dropped.
    EXPECT_EQ(seenS1, (std::vector<std::optional<UploadProgress>>{
                          std::nullopt, busProgress(UploadPhase::Uploading, 0.5), std::nullopt}));
    // The seeded error outranks the pending video, which shows again once the seed is gone. The
    // update for s2 added nothing to s1's list, as its best was still none.
    EXPECT_EQ(seenS2,
              (std::vector<std::optional<UploadProgress>>{
                  std::nullopt, busProgress(UploadPhase::Pending, 0.0),
                  busProgress(UploadPhase::Error, 0), busProgress(UploadPhase::Pending, 0.0)}));
}
