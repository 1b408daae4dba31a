/*
 * Drives the update watcher through hours of manual time and counts its checks and announcements.
 * The settings switch starts and stops its timers, a check asks the service, and a newer release
 * goes out on the announcement stream under a key made of version and build. That key is stored
 * once acknowledge is called, which is what silences later checks and later watchers. The fixture
 * holds the store, service, settings and clock, so they outlive a watcher and a test can act out a
 * restart.
 */
#include "domain/features/app_update/app_update_watcher.h"

#include "tests/fakes/fake_app_update_service.h"
#include "tests/fakes/fake_settings_repo.h"
#include "tests/support/run_task.h"

#include "core/async/timer_source.h"
#include "core/platform/in_memory_key_value_store.h"

#include <gtest/gtest.h>

namespace zavro::test {
namespace {

using namespace std::chrono_literals;

AppUpdateStatus release(const std::string &version, std::int64_t build)
{
    return FakeAppUpdateService::release(version, build);
}

class AppUpdateWatcherTest : public ::testing::Test
{
protected:
    // Listening begins after start(), which loses nothing: the first check is due 30 s later, and
    // time moves only when a test advances it. Assigning m_announced replaces the subscription to
    // an earlier watcher.
    std::unique_ptr<AppUpdateWatcher> startWatcher()
    {
        auto watcher =
            std::make_unique<AppUpdateWatcher>(m_preferences, m_service, m_settings, m_timers);
        watcher->start();
        m_announced = watcher->announcements().listen(
            [this](const AppUpdateAnnouncement &a) { announced.push_back(a.key); });
        return watcher;
    }
    // Copies the current settings and changes one field, because the stream carries whole settings
    // objects and the others should stay as they are.
    void setAutomaticChecks(bool on)
    {
        auto settings = m_settings->current();
        settings.automaticUpdateChecks = on;
        m_settings->settings.add(settings);
    }

    // Kept across watchers within a test, like a store on disk across a restart; each test gets a
    // new fixture and so an empty store.
    std::shared_ptr<InMemoryKeyValueStore> m_preferences =
        std::make_shared<InMemoryKeyValueStore>();
    std::shared_ptr<FakeAppUpdateService> m_service = std::make_shared<FakeAppUpdateService>();
    std::shared_ptr<FakeSettingsRepo> m_settings = std::make_shared<FakeSettingsRepo>();
    std::shared_ptr<ManualTimerSource> m_timers = std::make_shared<ManualTimerSource>();
    Subscription m_announced;
    std::vector<std::string> announced;
};

TEST_F(AppUpdateWatcherTest, ChecksThirtySecondsAfterTheSwitchAndThenEverySixHours)
{
    auto watcher = startWatcher();
    struct Step
    {
        std::chrono::milliseconds advance;
        std::optional<bool> setting;
        int checks;
    };
    // The repeating timer runs from the switch, not from the first check: checks fall at 30 s, 6 h
    // and 12 h. That is why the third step is 6h - 30s - 1ms, which stops 1 ms short of 6 h. After
    // switching on again the same pattern restarts, giving check 4 at 30 s and check 5 at 6 h.
    const Step steps[] = {
        {29'999ms, {}, 0},
        {1ms, {}, 1},
        {6h - 30s - 1ms, {}, 1},
        {1ms, {}, 2},
        {6h, {}, 3},
        // Off cancels both timers; on again starts a new 30 s delay from that moment.
        {0ms, false, 3},
        {7h, {}, 3},
        {0ms, true, 3},
        {29s, {}, 3},
        {1s, {}, 4},
        {6h - 30s, {}, 5},
    };
    for (const auto &step : steps) {
        // The switch is flipped before time advances, so a step's time already runs under the new
        // setting.
        if (step.setting)
            setAutomaticChecks(*step.setting);
        m_timers->advance(step.advance);
        EXPECT_EQ(m_service->checks, step.checks) << "at " << m_timers->elapsed().count() << " ms";
    }
    EXPECT_TRUE(m_service->forced);
}

TEST_F(AppUpdateWatcherTest, AnnouncesEachReleaseOnceItWasShownAndNeverAgainAfterARestart)
{
    m_service->status = release("2.4.0", 311);
    auto watcher = startWatcher();
    m_timers->advance(30s);
    EXPECT_EQ(announced, std::vector<std::string>{"2.4.0+311"});
    // Not yet shown: nothing is stored, and the next check announces it again.
    EXPECT_FALSE(m_preferences->getString(AppUpdateWatcher::announcedKey));
    // Now at 6 h 30 s, past the second check at 6 h, which repeats the announcement because nobody
    // has acknowledged it.
    m_timers->advance(6h);
    ASSERT_EQ(announced.size(), 2u);
    // This stores the key. The check at 12 h finds the same release and stays silent, so the count
    // remains at two.
    runTask(watcher->acknowledge("2.4.0+311"));
    m_timers->advance(6h);
    EXPECT_EQ(announced.size(), 2u);

    // After a restart the same release stays quiet; a new build of that version is new.
    watcher.reset();
    // The old watcher is destroyed before the new one starts, so its timers cannot add checks. The
    // stored key is all that carries over, and it alone keeps the list empty.
    announced.clear();
    watcher = startWatcher();
    m_timers->advance(30s);
    EXPECT_TRUE(announced.empty());
    // The version is unchanged, but the key becomes "2.4.0+312" and no longer matches the stored
    // one.
    m_service->status = release("2.4.0", 312);
    m_timers->advance(6h);
    EXPECT_EQ(announced, std::vector<std::string>{"2.4.0+312"});
}

TEST_F(AppUpdateWatcherTest, FindsNothingToAnnounceWithoutANewerReleaseOrWithoutChecks)
{
    struct Case
    {
        const char *name;
        AppUpdateStatus status;
    };
    AppUpdateStatus noRelease;
    noRelease.available = true; // available without a release names nothing to offer
    auto notNewer = release("2.4.0", 311);
    notNewer.available = false;
    const Case cases[] = {{"nothing found", AppUpdateStatus{}},
                          {"available without release", noRelease},
                          {"not newer", notNewer}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        m_service->status = c.status;
        auto watcher = startWatcher();
        // Long enough for the checks at 30 s and at 6 h, so the silence is not just a check that
        // has not run yet.
        m_timers->advance(6h + 30s);
        EXPECT_TRUE(announced.empty());
        EXPECT_FALSE(m_preferences->getString(AppUpdateWatcher::announcedKey));
    }

    // The service without a configuration is never asked.
    auto before = m_service->checks;
    AppUpdateWatcher idle(m_preferences, std::make_shared<NoopAppUpdateService>(), m_settings,
                          m_timers);
    idle.start();
    // Zero also requires that the watchers from the loop above cancelled their timers when they
    // were destroyed, since all share this timer source.
    EXPECT_EQ(m_timers->activeTimers(), 0u);
    EXPECT_EQ(m_service->checks, before);
}

} // namespace
} // namespace zavro::test
