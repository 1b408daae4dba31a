/*
 * Runs the update check against a scripted HTTP feed and checks the status it returns, the cache
 * entry it leaves in the key-value store and the number of requests made. The fixture owns the
 * feed, the store and a hand-driven timer source, and builds services on top of them. Since that
 * state belongs to the fixture, what one check caches is there for the next one, even from another
 * service object. Tests script the feed first, then run the check to its end.
 */
#include "data/services/app_update/app_update_service_impl.h"

#include "tests/fakes/fake_http_peer.h"
#include "tests/support/run_task.h"

#include "core/async/timer_source.h"
#include "core/platform/in_memory_key_value_store.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace zavro::test {
namespace {

using namespace std::chrono_literals;

// Offers 1.5.0, build 130, with 1.2.0 as the minimum: newer than the fixture's default 1.4.0,
// build 120, yet not below the minimum for it.
constexpr const char *goodManifest =
    R"({"macos":{"version":"1.5.0","build":130,"url":"https://dl.example.test/z.dmg","min_version":"1.2.0"}})";

class AppUpdateServiceTest : public ::testing::Test
{
protected:
    // Each call makes a separate service over the same store and timers, so a second one starts
    // with whatever the first has cached.
    std::unique_ptr<AppUpdateServiceImpl> service(std::string version = "1.4.0",
                                                  std::int64_t build = 120)
    {
        return std::make_unique<AppUpdateServiceImpl>(
            AppUpdateServiceOptions{m_feed.baseUrl() + "/desktop/manifest.json", std::move(version),
                                    build},
            m_store, m_timers);
    }
    std::optional<std::string> cached() const
    {
        return m_store->getString(AppUpdateManifestStore::key);
    }

    FakeHttpPeer m_feed;
    std::shared_ptr<InMemoryKeyValueStore> m_store = std::make_shared<InMemoryKeyValueStore>();
    std::shared_ptr<ManualTimerSource> m_timers = std::make_shared<ManualTimerSource>();
};

TEST_F(AppUpdateServiceTest, AFreshManifestIsEvaluatedCachedAndReusedUntilForced)
{
    m_feed.scriptJson("/desktop/manifest.json", 200, goodManifest);
    // 1.1.0 lies below the manifest's minimum of 1.2.0, which is why the update is expected to be
    // required and not merely available.
    auto updates = service("1.1.0", 10);
    const auto status = runTask(updates->checkForUpdates(false));
    EXPECT_TRUE(status.available);
    EXPECT_TRUE(status.required);
    ASSERT_TRUE(status.release);
    EXPECT_EQ(status.release->build, 130);
    EXPECT_FALSE(status.noManifest);
    const auto entry = nlohmann::ordered_json::parse(cached().value());
    EXPECT_EQ(entry["manifest"].dump(), nlohmann::ordered_json::parse(goodManifest).dump());
    EXPECT_TRUE(entry["fetched_at"].is_string());

    // The unforced repeat must answer from the cache: the status is equal and the request count
    // stays at 1, while the forced check below raises it to 2.
    EXPECT_EQ(runTask(updates->checkForUpdates(false)), status);
    EXPECT_EQ(m_feed.totalRequests(), 1);
    (void)runTask(updates->checkForUpdates(true));
    EXPECT_EQ(m_feed.totalRequests(), 2);
}

TEST_F(AppUpdateServiceTest, ABadFeedFallsBackToTheCacheAndIsNeverCached)
{
    m_feed.scriptJson("/desktop/manifest.json", 200, goodManifest);
    auto updates = service();
    (void)runTask(updates->checkForUpdates(true));
    const auto goodEntry = cached();

    // Three ways to be unusable: a build given as a string, text that isn't JSON, and no usable
    // platform block. Each must leave the stored entry unchanged, byte for byte.
    for (const char *bad : {R"({"macos":{"version":"9.0.0","build":"999","url":"u"}})", "not json",
                            R"({"windows":null})"}) {
        SCOPED_TRACE(bad);
        m_feed.scriptJson("/desktop/manifest.json", 200, bad);
        const auto status = runTask(updates->checkForUpdates(true));
        EXPECT_TRUE(status.available) << "the cached 1.5.0 still counts";
        EXPECT_EQ(status.release->version, "1.5.0");
        EXPECT_EQ(cached(), goodEntry);
    }
}

TEST_F(AppUpdateServiceTest, AStalledFeedEndsInItsTimeoutAndWithoutCacheThereIsNoManifest)
{
    FakeReply held;
    held.hold = true;
    m_feed.script("/desktop/manifest.json", held);
    auto updates = service();
    auto check = updates->checkForUpdates(true);
    // The clock may move only once the request has reached the feed; advanced earlier, the timeout
    // might not be running yet and the check would keep waiting.
    ASSERT_TRUE(runUntil([&] { return m_feed.totalRequests() == 1; }));
    m_timers->advance(AppUpdateServiceImpl::receiveTimeout + 1s);
    const auto status = runTask(std::move(check));
    EXPECT_TRUE(status.noManifest);
    EXPECT_FALSE(status.available);
    EXPECT_FALSE(cached());
    m_feed.releaseHeld();
}

TEST_F(AppUpdateServiceTest, OnlyAWindowsBlockReportsNothingToDo)
{
    m_feed.scriptJson("/desktop/manifest.json", 200,
                      R"({"windows":{"version":"9.0.0","build":1,"url":"u"}})");
    EXPECT_EQ(runTask(service()->checkForUpdates(true)), AppUpdateStatus{});
    // From here on writes fail, so the good manifest fetched next can't reach the cache.
    m_store->failWritesWith(Failure::unknown("disk"));
    m_feed.scriptJson("/desktop/manifest.json", 200, goodManifest);
    // A manifest that cannot be stored is not used: the check reads the older cache.
    EXPECT_EQ(runTask(service()->checkForUpdates(true)), AppUpdateStatus{});
}

} // namespace
} // namespace zavro::test
