/*
 * Drives JwtRefreshScheduler with a hand-moved clock and fake repositories, so hours of token
 * lifetime pass without waiting. A test stores a session whose token carries a chosen expiry,
 * starts the scheduler, reads the delay it planned and advances the timers to see whether the
 * server fake was asked to reestablish the session. What that fake does with the stored session
 * then decides the next plan. The last test needs none of this: it calls the static expiry reader
 * with hand-built tokens.
 */
#include "app/features/account/jwt_refresh_scheduler.h"

#include "tests/fakes/fake_auth_state_repository.h"
#include "tests/fakes/fake_server_repo.h"
#include "tests/support/hostile_json.h"

#include "core/async/timer_source.h"
#include "core/time/iso_time.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <limits>

namespace zavro::test {
namespace {

using namespace std::chrono_literals;
using std::chrono::system_clock;

// Fixed zero point of the fake clock, so a test's expiry times do not depend on the day it runs.
const system_clock::time_point startTime = system_clock::time_point(1'900'000'000s);

std::string jwtBase64Url(const std::string &text)
{
    return QByteArray::fromStdString(text)
        .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)
        .toStdString();
}

// The third segment is a constant, not a signature over the other two. These tokens therefore work
// only because the expiry is read without verifying them.
std::string jwtWithClaims(const std::string &claims)
{
    return jwtBase64Url(R"({"alg":"HS256","typ":"JWT"})") + "." + jwtBase64Url(claims) + ".c2ln";
}

// Cuts the expiry to whole seconds, since the claim has to be an integer. The subject goes into
// the JSON unescaped, so it must not contain quotes or backslashes.
std::string jwtExpiringAt(system_clock::time_point expiry, const std::string &subject = "u1")
{
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(expiry.time_since_epoch());
    return jwtWithClaims(R"({"sub":")" + subject + R"(","exp":)" + std::to_string(seconds.count()) +
                         "}");
}

// The user id stays "u1" even when the token's subject differs: a rotated token still belongs to
// the same user.
ServerAuthSession jwtSessionWith(std::string token)
{
    ServerAuthSession session;
    session.token = std::move(token);
    session.userId = "u1";
    return session;
}

class JwtRefreshSchedulerTest : public ::testing::Test
{
protected:
    JwtRefreshSchedulerTest()
    {
        m_auth = std::make_shared<FakeAuthStateRepository>();
        m_server = std::make_shared<FakeServerRepo>();
    }
    // The clock lambda shares ownership of the timer source and derives the time from it. One
    // advance() thus moves the time and fires what is due; with a separate clock, a replan inside
    // a timer would see a stale time.
    std::unique_ptr<JwtRefreshScheduler> scheduler()
    {
        return std::make_unique<JwtRefreshScheduler>(
            m_auth, m_server, m_timers,
            [timers = m_timers] { return startTime + timers->elapsed(); });
    }
    system_clock::time_point now() const { return startTime + m_timers->elapsed(); }
    // Counts from the fake now, not from startTime: after an advance of 3600 s, 400 s left means
    // an expiry at startTime + 4000 s.
    void signInExpiringIn(std::chrono::seconds left)
    {
        m_auth->setSession(jwtSessionWith(jwtExpiringAt(now() + left)));
    }
    /// The refresh stores a session whose token runs for `left` more, as the real one does.
    void refreshesTo(std::chrono::seconds left)
    {
        // The expiry is computed when the refresh runs, not when this is installed. Installed at 0
        // s with 900 s and run at 300 s, it yields a token that expires at 1200 s.
        m_server->reestablish = [this,
                                 left]() -> QCoro::Task<Result<std::optional<ServerAuthSession>>> {
            // The counter in the subject makes each token text new, even if two expiries fall on
            // the same second.
            auto session =
                jwtSessionWith(jwtExpiringAt(now() + left, "u1-" + std::to_string(++m_rotations)));
            m_auth->setSession(session);
            co_return std::optional(session);
        };
    }

    std::shared_ptr<ManualTimerSource> m_timers = std::make_shared<ManualTimerSource>();
    std::shared_ptr<FakeAuthStateRepository> m_auth;
    std::shared_ptr<FakeServerRepo> m_server;
    int m_rotations = 0;
};

TEST_F(JwtRefreshSchedulerTest, RefreshesFiveMinutesBeforeExpiryAndNeverSoonerThanThirtySeconds)
{
    struct Case
    {
        std::chrono::seconds left;
        std::chrono::milliseconds delay;
    };
    // The delay is the time left minus 300 s, but at least 30 s: 360 gives 60, 310 gives 10 and is
    // raised to 30, 299 gives -1 and is raised too.
    const Case cases[] = {
        {600s, 300s}, // valid for 10 more minutes: refreshed after 5
        {360s, 60s},  {310s, 30s},
        {299s, 30s},  {-3600s, 30s}, // already expired at start: 30 s later, not at once
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.left.count());
        m_auth->setSession(std::nullopt);
        signInExpiringIn(c.left);
        // The fake's call count and the clock carry on from case to case, so calls are compared
        // with the count before this one.
        const int before = m_server->reestablishCalls();
        auto refresh = scheduler();
        refresh->start();
        EXPECT_EQ(refresh->pendingDelay(), c.delay);
        // Stopping 1 ms short and then taking that last step pins the moment of the refresh, not
        // just the reported delay.
        m_timers->advance(c.delay - 1ms);
        EXPECT_EQ(m_server->reestablishCalls(), before);
        m_timers->advance(1ms);
        EXPECT_EQ(m_server->reestablishCalls(), before + 1);
    }
}

TEST_F(JwtRefreshSchedulerTest, TheStoredNewTokenPlansTheNextRefresh)
{
    signInExpiringIn(600s);
    refreshesTo(900s);
    auto refresh = scheduler();
    refresh->start();
    m_timers->advance(300s);
    EXPECT_EQ(m_server->reestablishCalls(), 1);
    EXPECT_EQ(refresh->pendingDelay(), 600s);
    m_timers->advance(600s);
    EXPECT_EQ(m_server->reestablishCalls(), 2);
}

TEST_F(JwtRefreshSchedulerTest, AFailedOrFruitlessRefreshRetriesEveryThirtySeconds)
{
    signInExpiringIn(600s);
    auto refresh = scheduler();
    refresh->start();
    const std::string token = m_auth->current()->session.token;
    // The cloud cannot be reached: the session layer answers with the unchanged session.
    m_server->reestablish = [token]() -> QCoro::Task<Result<std::optional<ServerAuthSession>>> {
        co_return std::optional(jwtSessionWith(token));
    };
    // At 300 s the old token has 300 s left, which minus the lead is 0, so the 30 s minimum
    // applies. The fake stored no session, so this plan has to come from the end of the call, not
    // from a session change.
    m_timers->advance(300s);
    EXPECT_EQ(m_server->reestablishCalls(), 1);
    EXPECT_EQ(refresh->pendingDelay(), 30s);

    m_server->reestablish = []() -> QCoro::Task<Result<std::optional<ServerAuthSession>>> {
        co_return Failure::network("offline");
    };
    m_timers->advance(30s);
    EXPECT_EQ(m_server->reestablishCalls(), 2);
    EXPECT_EQ(refresh->pendingDelay(), 30s);

    m_server->reestablish = []() -> QCoro::Task<Result<std::optional<ServerAuthSession>>> {
        throw std::runtime_error("database is locked");
        // Never reached, but it makes the lambda a coroutine: the exception then travels in the
        // returned task instead of leaving the call itself.
        co_return std::optional<ServerAuthSession>{};
    };
    m_timers->advance(30s);
    EXPECT_EQ(m_server->reestablishCalls(), 3);
    EXPECT_EQ(refresh->pendingDelay(), 30s);

    // At 390 s a refresh succeeds at last, and the plan returns from the retry interval to 900 -
    // 300 = 600 s.
    refreshesTo(900s);
    m_timers->advance(30s);
    EXPECT_EQ(m_server->reestablishCalls(), 4);
    EXPECT_EQ(refresh->pendingDelay(), 600s);
}

TEST_F(JwtRefreshSchedulerTest, SigningOutCancelsThePlannedRefreshAndTheRetry)
{
    signInExpiringIn(600s);
    auto refresh = scheduler();
    refresh->start();
    // A second start must not plan a second refresh; a doubled one would show in the call count of
    // 1 further down.
    refresh->start();
    m_auth->setSession(std::nullopt);
    EXPECT_EQ(refresh->pendingDelay(), std::nullopt);
    m_timers->advance(3600s);
    EXPECT_EQ(m_server->reestablishCalls(), 0);

    // A refresh that signs the user out (refused refresh token) leaves nothing planned either.
    signInExpiringIn(400s);
    // The session vanishes while the refresh is still running, so its end must not plan the 30 s
    // retry.
    m_server->reestablish = [this]() -> QCoro::Task<Result<std::optional<ServerAuthSession>>> {
        m_auth->setSession(std::nullopt);
        co_return std::optional<ServerAuthSession>{};
    };
    // The new sign-in was noticed without another start(): 400 s left minus the lead is 100 s.
    m_timers->advance(100s);
    EXPECT_EQ(m_server->reestablishCalls(), 1);
    EXPECT_EQ(refresh->pendingDelay(), std::nullopt);
    // Asks the timer source itself, as a forgotten timer need not show in pendingDelay().
    EXPECT_EQ(m_timers->activeTimers(), 0u);
}

TEST_F(JwtRefreshSchedulerTest, ATokenWithoutAnIntegerExpiryPlansNothing)
{
    m_auth->setSession(jwtSessionWith("header.payload"));
    auto refresh = scheduler();
    refresh->start();
    EXPECT_EQ(refresh->pendingDelay(), std::nullopt);
    m_timers->advance(3600s);
    EXPECT_EQ(m_server->reestablishCalls(), 0);
}

TEST_F(JwtRefreshSchedulerTest, AnExpiryPastWhatTheClockHoldsSaturatesAndStillPlans)
{
    // The farthest times a time point holds on either side, as core's reader saturates them.
    const auto latest = timeFromEpochMillis(std::numeric_limits<std::int64_t>::max());
    // Subtracting a present-day time from this one leaves the clock's range. A wrapped result
    // would be a huge positive delay instead of the 30 s expected below.
    const auto earliest = timeFromEpochMillis(std::numeric_limits<std::int64_t>::min());
    // With a nanosecond clock the latest time is about 9223372036 s, so the delay is that minus
    // 300 and 1900000000, about 7323371736 s.
    const auto toLatest = std::chrono::duration_cast<std::chrono::milliseconds>(
        latest - JwtRefreshScheduler::leadTime - startTime);
    struct Case
    {
        // Kept as text because the largest unsigned value fits no signed 64-bit integer.
        const char *exp;
        system_clock::time_point expiry;
        std::chrono::milliseconds delay;
    };
    const Case cases[] = {
        {"253402300799", latest, toLatest},         // 9999-12-31: nanoseconds overflow
        {"9223372036854776", latest, toLatest},     // milliseconds overflow
        {"9223372036854775807", latest, toLatest},  // the largest signed integer
        {"18446744073709551615", latest, toLatest}, // the largest unsigned integer
        {"-253402300799", earliest, 30s},           // long expired: the minimum wait
        {"-9223372036854775808", earliest, 30s},    // the smallest signed integer
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.exp);
        const auto token = jwtWithClaims(std::string(R"({"sub":"u1","exp":)") + c.exp + "}");
        EXPECT_EQ(JwtRefreshScheduler::decodeExpiry(token), c.expiry);
        m_auth->setSession(jwtSessionWith(token));
        auto refresh = scheduler();
        refresh->start();
        EXPECT_EQ(refresh->pendingDelay(), c.delay);
    }
}

TEST(JwtExpiry, ReadsOnlyAnIntegerExpClaimOfThreeSegments)
{
    // Takes the payload already encoded, so padding and the standard alphabet reach the reader;
    // jwtBase64Url would remove both.
    const auto withPayload = [](const QByteArray &payload) {
        return "e30." + payload.toStdString() + ".sig";
    };
    struct Case
    {
        const char *name;
        std::string jwt;
        // Empty when the token must be refused. A fractional expiry counts as refused and is not
        // rounded down.
        std::optional<std::int64_t> exp;
    };
    const Case cases[] = {
        {"url alphabet", jwtWithClaims(R"({"exp":1900000600})"), 1900000600},
        {"padded", withPayload(QByteArray(R"({"exp":1900000600})").toBase64()), 1900000600},
        // "???" and "~~~" need "/" and "+", the characters the url alphabet replaces.
        {"standard alphabet", withPayload(QByteArray(R"({"s":"???~~~","exp":5})").toBase64()), 5},
        {"two segments", "e30." + jwtBase64Url(R"({"exp":5})"), std::nullopt},
        {"four segments", jwtWithClaims(R"({"exp":5})") + ".x", std::nullopt},
        {"real number", jwtWithClaims(R"({"exp":1900000600.5})"), std::nullopt},
        {"text", jwtWithClaims(R"({"exp":"1900000600"})"), std::nullopt},
        {"missing", jwtWithClaims(R"({"sub":"u1"})"), std::nullopt},
        {"not an object", jwtWithClaims("[1]"), std::nullopt},
        {"not base64", "e30.!!!.sig", std::nullopt},
        {"nested past the reader's depth", jwtWithClaims(deepThenKey()), std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto expiry = JwtRefreshScheduler::decodeExpiry(c.jwt);
        if (!c.exp) {
            EXPECT_EQ(expiry, std::nullopt);
            continue;
        }
        // Has to stop the test on failure, because the next check dereferences the expiry.
        ASSERT_TRUE(expiry);
        EXPECT_EQ(
            std::chrono::duration_cast<std::chrono::seconds>(expiry->time_since_epoch()).count(),
            *c.exp);
    }
}

} // namespace
} // namespace zavro::test
