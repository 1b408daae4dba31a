/*
 * Checks how RecorderPreference judges recorder boxes by health report, session policy and earlier
 * rejections. The first test runs one box through several policies and reads preference and
 * ownership separately. The second builds up state in a single RecorderPreference, so its calls
 * depend on their order: a rejection comes first, and a later report of another version lifts it.
 */
#include "data/repositories/box/recorder_preference.h"

#include "data/repositories/box/recorder_discovery.h"
#include "domain/features/account/server_auth_session.h"
#include "domain/features/box/recorder_compatibility.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace zavro;

namespace {

// The boxes share one URL, so id, mode and version are what tells them apart.
RecorderHealth box(const std::string &id, RecorderMode mode, std::string version = "1.0")
{
    RecorderHealth health;
    health.recorderBaseUrl = "http://192.168.8.50";
    health.recorderId = id;
    health.mode = mode;
    health.version = std::move(version);
    return health;
}

enum class Policy { None, SignedIn, SignedOut, Throws };

// Policy::None yields a null pointer, meaning no policy at all. The other values differ in what
// the session callback does, and the throwing one fails when the policy asks for the session, not
// while it is built here.
std::shared_ptr<const SessionRecorderCompatibilityPolicy> policyOf(Policy policy)
{
    if (policy == Policy::None)
        return nullptr;
    auto session = [policy]() -> std::optional<ServerAuthSession> {
        if (policy == Policy::Throws)
            throw std::runtime_error("the session store is gone");
        if (policy == Policy::SignedOut)
            return std::nullopt;
        return ServerAuthSession{};
    };
    return std::make_shared<SessionRecorderCompatibilityPolicy>(
        1, session, [](const std::string &) { return false; });
}

} // namespace

TEST(RecorderPreference, ThePolicyDecidesPreferenceAndOwnershipAndAFailingOneKeepsTheBoxForeign)
{
    struct Case
    {
        const char *name;
        Policy policy;
        RecorderMode mode;
        bool preferred;
        bool foreign;
    };
    for (const auto &c : {
             // Preferred and foreign are not opposites: a signed-out Pro box is neither, while a
             // policy that throws leaves the box both preferred and foreign.
             Case{"no policy", Policy::None, RecorderMode::Community, true, false},
             Case{"community box while signed in", Policy::SignedIn, RecorderMode::Community, false,
                  true},
             Case{"community box while signed out", Policy::SignedOut, RecorderMode::Community,
                  true, false},
             Case{"pro box while signed out", Policy::SignedOut, RecorderMode::Pro, false, false},
             Case{"a policy that throws", Policy::Throws, RecorderMode::Community, true, true},
         }) {
        SCOPED_TRACE(c.name);
        RecorderDiscoveryOptions options;
        options.compatibility = policyOf(c.policy);
        RecorderPreference preference(options);
        const auto health = box("box-1", c.mode);
        EXPECT_EQ(preference.isPreferred(health), c.preferred);
        EXPECT_EQ(preference.isForeignToSession(health), c.foreign);
        // No case calls reject(), so being foreign or not preferred must not count as rejected.
        EXPECT_FALSE(preference.isRejected(health));
    }
}

TEST(RecorderPreference, AnotherBoxReplacesADemotedOneOnlyWhenItIsPreferred)
{
    RecorderDiscoveryOptions options;
    RecorderPreference preference(options);
    const auto current = box("box-1", RecorderMode::Community);
    // The second rejection returns false and does not lift the first: box-2 at 1.0 is still
    // refused as an alternative below.
    EXPECT_TRUE(preference.reject("box-2", "1.0"));
    EXPECT_FALSE(preference.reject("box-2", "2.0"));

    EXPECT_EQ(preference.alternativeTo(current, std::nullopt), std::nullopt);
    // The same id is not another box, even when its version differs.
    EXPECT_EQ(preference.alternativeTo(current, box("box-1", RecorderMode::Community, "2.0")),
              std::nullopt);
    EXPECT_EQ(preference.alternativeTo(current, box("box-2", RecorderMode::Community)),
              std::nullopt);
    const auto other = box("box-3", RecorderMode::Community);
    EXPECT_EQ(preference.alternativeTo(current, other), other);
    // A demoted box that reports another version is preferred again, and stays so.
    const auto updated = box("box-2", RecorderMode::Community, "1.1");
    EXPECT_EQ(preference.alternativeTo(current, updated), updated);
    // Seeing 1.1 dropped the rejection for good, so even a report of 1.0 no longer counts as
    // rejected.
    EXPECT_FALSE(preference.isRejected(box("box-2", RecorderMode::Community, "1.0")));
}
