/*
 * Drives a last-route store over an in-memory key-value store: locations go in through
 * routeUpdated, dead ends through forget, and storedPath reads back what survived. Both writing
 * calls return tasks, so runTask brings each to its end before the next check. The log test uses
 * the process-wide LogHub and clears its history before acting.
 */
#include "app/routing/last_route_store.h"

#include "core/log/log_hub.h"
#include "core/platform/in_memory_key_value_store.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

using namespace zavro;
using zavro::test::runTask;

TEST(LastRouteStore, StoresHomeLocationsOnlySoTheLastOneSurvivesOtherPages)
{
    InMemoryKeyValueStore preferences;
    LastRouteStore store(preferences);
    EXPECT_EQ(store.storedPath(), std::nullopt);

    // Of these four locations just the first lies under /home. The others are skipped, yet still
    // report ok, because not storing a location is no failure.
    for (const char *location : {"/home/entities/e1", "/settings", "/storage", "/claim/abc"})
        EXPECT_TRUE(runTask(store.routeUpdated(location)).ok());
    EXPECT_EQ(store.storedPath(), "/home/entities/e1");

    EXPECT_TRUE(runTask(store.routeUpdated("/home")).ok());
    // Reads the raw key, so a renamed key fails here even though storedPath would still agree with
    // routeUpdated.
    EXPECT_EQ(preferences.values().at("route_path"), "/home");
}

TEST(LastRouteStore, ADeadEndIsForgottenOnlyWhileItIsTheStoredRoute)
{
    InMemoryKeyValueStore preferences;
    LastRouteStore store(preferences);
    const std::string denied = "/home/scene-container/session%3Ae1%3As1";
    EXPECT_TRUE(runTask(store.routeUpdated(denied)).ok());
    // Another location that cannot be shown leaves the stored one alone.
    EXPECT_TRUE(runTask(store.forget("/home/scene-container/other")).ok());
    EXPECT_EQ(store.storedPath(), denied);

    EXPECT_TRUE(runTask(store.forget(denied)).ok());
    // Forgetting leaves "/home" behind, not the nullopt that a store without any write returns.
    EXPECT_EQ(store.storedPath(), "/home");
    // Reported before its route update, it is not stored either.
    EXPECT_TRUE(runTask(store.forget("/home/scene-container/other")).ok());
    EXPECT_TRUE(runTask(store.routeUpdated("/home/scene-container/other")).ok());
    EXPECT_EQ(store.storedPath(), "/home");
}

TEST(LastRouteStore, AFailedWriteIsReported)
{
    InMemoryKeyValueStore preferences;
    preferences.failWritesWith(Failure::unknown("disk"));
    LastRouteStore store(preferences);
    EXPECT_FALSE(runTask(store.routeUpdated("/home")).ok());
}

TEST(LastRouteStore, LogsTheLocationWithItsTokenRedacted)
{
    InMemoryKeyValueStore preferences;
    LastRouteStore store(preferences);
    LogHub::instance().clearHistory();
    const std::string token = "Zq8xW3vN7kLp2RtY9mBc";
    EXPECT_TRUE(runTask(store.routeUpdated("/claim/" + token)).ok());
    const auto history = LogHub::instance().history();
    // Stops the test here on any other count, because history[0] is read next.
    ASSERT_EQ(history.size(), 1u);
    EXPECT_TRUE(history[0].message.starts_with("Route updated to /claim/"));
    EXPECT_EQ(history[0].message.find(token), std::string::npos);
}
