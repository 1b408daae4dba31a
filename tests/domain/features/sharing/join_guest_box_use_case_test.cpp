/*
 * Tests joining another team's box as a guest and the later care of the stored references to such
 * boxes. Joining runs through a Wi-Fi fake, a resolver fake that gives the box's answer, a
 * reference repository and a registry of borrowed boxes; the tests check the outcome together with
 * what was stored. The service tests start from stored references and check that pruning,
 * restoring and removal keep repository and registry in step. Time comes from injected clocks, so
 * ages and time stamps are exact.
 */
#include "domain/features/sharing/join_guest_box_use_case.h"

#include "domain/features/box/guest_box_registry.h"
#include "domain/features/sharing/guest_live_ref_service.h"

#include "tests/fakes/fake_guest_live.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

using namespace zavro;
using namespace std::chrono_literals;
using zavro::test::FakeGuestLiveRefRepository;
using zavro::test::FakeWifiJoinService;
using zavro::test::runTask;

namespace {

using Clock = std::chrono::system_clock;

using ScriptedResolver = zavro::test::FakeGuestBoxResolver;

// Filled by position, so the order matters: network name, guest key, box address, box session,
// share token, title and an absent start.
OpponentLocalPayload guestBoxPayload()
{
    return {"Opp-WiFi",  "guest-key-1",        "10.0.0.5:8080", "box-session-1",
            "opp-token", std::string("Derby"), std::nullopt};
}

GuestLiveStream liveStream(std::string recorder = "rec-opp")
{
    GuestLiveStream stream;
    stream.recorderId = std::move(recorder);
    stream.recordingId = "rec-1";
    stream.isLive = true;
    stream.playlistUrl = "http://10.0.0.5:8080/live.m3u8";
    return stream;
}

// The fakes are members shared with the use case, so a test can script answers before join() and
// inspect the effects afterwards.
class JoinGuestBoxUseCaseTest : public ::testing::Test
{
protected:
    std::shared_ptr<FakeWifiJoinService> m_wifi = std::make_shared<FakeWifiJoinService>();
    std::shared_ptr<ScriptedResolver> m_resolver = std::make_shared<ScriptedResolver>();
    std::shared_ptr<FakeGuestLiveRefRepository> m_refs =
        std::make_shared<FakeGuestLiveRefRepository>();
    std::shared_ptr<GuestBoxRegistry> m_registry = std::make_shared<GuestBoxRegistry>();
    Clock::time_point m_now = Clock::time_point(1'800'000'000s);

    JoinGuestBoxUseCase useCase()
    {
        // The clock lambda reads m_now through this, so a test moves time forward by changing the
        // member.
        return JoinGuestBoxUseCase(m_wifi, m_resolver, m_refs, m_registry,
                                   [this] { return m_now; });
    }
    GuestJoinOutcome join()
    {
        // A new use case is built for every join. Whatever is remembered between two joins
        // therefore has to come from the shared repository or registry. The named local keeps it
        // alive while its task runs.
        auto uc = useCase();
        return runTask(uc.call(guestBoxPayload(), "own-session"));
    }
};

TEST_F(JoinGuestBoxUseCaseTest, AnAnsweringBoxRecordsTheReferenceAndMarksTheBoxBorrowed)
{
    m_resolver->answer = liveStream();
    const auto outcome = join();
    ASSERT_TRUE(std::holds_alternative<GuestJoinReady>(outcome));
    const auto &ready = std::get<GuestJoinReady>(outcome);
    EXPECT_EQ(ready.stream, liveStream());
    // The Wi-Fi is joined with the name and key from the payload, exactly once.
    EXPECT_EQ(m_wifi->joins,
              (std::vector<std::pair<std::string, std::string>>{{"Opp-WiFi", "guest-key-1"}}));
    ASSERT_EQ(m_resolver->asked.size(), 1u);
    // The resolver is asked with address, session and key, in that order.
    EXPECT_EQ(m_resolver->asked[0],
              std::make_tuple(std::string("10.0.0.5:8080"), std::string("box-session-1"),
                              std::string("guest-key-1")));
    ASSERT_EQ(m_refs->refs.size(), 1u);
    const auto &ref = m_refs->refs[0];
    // The outcome hands back the same reference that was stored.
    EXPECT_EQ(ref, ready.ref);
    EXPECT_EQ(ref.ownSessionId, "own-session");
    // The recorder id comes from the box's stream answer, not from the payload, and the same id
    // marks the box as borrowed in the registry.
    EXPECT_EQ(ref.boxNodeId, std::optional<std::string>("rec-opp"));
    EXPECT_EQ(ref.share, std::optional<std::string>("opp-token"));
    EXPECT_EQ(ref.title, std::optional<std::string>("Derby"));
    EXPECT_EQ(ref.ssid, "Opp-WiFi");
    EXPECT_EQ(ref.createdAt, m_now);
    EXPECT_TRUE(m_registry->isBorrowed("rec-opp"));
}

TEST_F(JoinGuestBoxUseCaseTest, JoiningAgainKeepsTheFirstCreationAndTheKnownRecorder)
{
    m_resolver->answer = liveStream();
    join();
    // Kept before the clock moves, so the second join can be told apart: creation stays at this
    // time and last seen becomes two hours later.
    const auto first = m_now;
    m_now += 2h;
    // The box now answers without a recording and without naming itself.
    m_resolver->answer = Failure::notFound("no recording for that session yet");
    const auto outcome = join();
    ASSERT_TRUE(std::holds_alternative<GuestJoinNotRecordingYet>(outcome));
    // Joining the same box session again updates the stored reference rather than adding a second
    // one.
    ASSERT_EQ(m_refs->refs.size(), 1u);
    EXPECT_EQ(m_refs->refs[0].createdAt, first);
    EXPECT_EQ(m_refs->refs[0].lastSeenAt, m_now);
    // The second answer names no recorder, so the id learned by the first join must survive the
    // update.
    EXPECT_EQ(m_refs->refs[0].boxNodeId, std::optional<std::string>("rec-opp"));
}

TEST_F(JoinGuestBoxUseCaseTest, EveryFailureHasItsOutcome)
{
    struct Case
    {
        const char *name;
        Result<GuestLiveStream> answer;
        WifiJoinOutcome wifi;
        GuestJoinOutcome expected;
        bool stored;
    };
    // This failure carries the recorder id in its support data, which lets the use case learn who
    // the box is even though nothing is being recorded.
    const auto notRecording = Failure::notFound("no recording for that session yet")
                                  .withSupportData(guestBoxNotRecordingDetails({"rec-opp"}));
    // The resolver's failure and the Wi-Fi outcome decide together. A timeout means an unreachable
    // box if the device joined or was already connected, but a request to connect by hand if
    // joining was unsupported or declined. A rejected key gives its own outcome.
    const std::vector<Case> cases{
        {"rejected key", Failure::unauthorized("guest key"), WifiJoinOutcome::joined,
         GuestJoinKeyExpired{}, false},
        {"silent box on the joined WLAN", Failure::network("timeout"), WifiJoinOutcome::joined,
         GuestJoinBoxUnreachable{}, false},
        {"silent box, already connected", Failure::network("timeout"),
         WifiJoinOutcome::alreadyConnected, GuestJoinBoxUnreachable{}, false},
        {"unsupported join", Failure::network("timeout"), WifiJoinOutcome::unsupported,
         GuestJoinNeedsWifi{"Opp-WiFi", "guest-key-1"}, false},
        {"declined join", Failure::network("timeout"), WifiJoinOutcome::declined,
         GuestJoinNeedsWifi{"Opp-WiFi", "guest-key-1"}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Replacing the repository isolates the cases; join() picks up the new one because it
        // builds the use case from the members.
        m_refs = std::make_shared<FakeGuestLiveRefRepository>();
        m_resolver->answer = c.answer;
        m_wifi->answer = c.wifi;
        EXPECT_EQ(join(), c.expected);
        EXPECT_EQ(m_refs->refs.empty(), !c.stored);
    }

    // Unlike the failures above, a box that answers without a recording does get a reference, so
    // the id can be read from the outcome.
    m_refs = std::make_shared<FakeGuestLiveRefRepository>();
    m_resolver->answer = notRecording;
    const auto waiting = join();
    ASSERT_TRUE(std::holds_alternative<GuestJoinNotRecordingYet>(waiting));
    EXPECT_EQ(std::get<GuestJoinNotRecordingYet>(waiting).ref.boxNodeId,
              std::optional<std::string>("rec-opp"));
    EXPECT_TRUE(m_registry->isBorrowed("rec-opp"));
}

TEST_F(JoinGuestBoxUseCaseTest, ABoxThatNeverNamedItselfAddsNothingToTheRegistry)
{
    m_resolver->answer = Failure::notFound("no recording for that session yet");
    const auto outcome = join();
    ASSERT_TRUE(std::holds_alternative<GuestJoinNotRecordingYet>(outcome));
    EXPECT_FALSE(std::get<GuestJoinNotRecordingYet>(outcome).ref.boxNodeId);
    // The reference exists but has no box id, so there is nothing to register.
    EXPECT_EQ(m_registry->size(), 0u);
}

// Creation and last-seen time are set to the same value, so the seen argument alone sets the age
// of the reference.
GuestLiveRef borrowed(std::string own, std::optional<std::string> node, Clock::time_point seen)
{
    GuestLiveRef ref;
    ref.ownSessionId = std::move(own);
    ref.boxHost = "opp-box.local";
    ref.boxSessionId = "bs-1";
    ref.guestKey = "key";
    ref.ssid = "Opp-WiFi";
    ref.boxNodeId = std::move(node);
    ref.createdAt = seen;
    ref.lastSeenAt = seen;
    return ref;
}

TEST(GuestLiveRefServiceTest, BootstrapPrunesAndRestoresTheBorrowedBoxes)
{
    const auto now = Clock::time_point(1'800'000'000s);
    auto refs = std::make_shared<FakeGuestLiveRefRepository>();
    // The ages of 23 and 25 hours lie on either side of the limit: the first stays and the second
    // is pruned. The third is recent enough to stay but has no box id.
    refs->refs = {borrowed("s1", "rec-fresh", now - 23h), borrowed("s2", "rec-stale", now - 25h),
                  borrowed("s3", std::nullopt, now - 1h)};
    auto registry = std::make_shared<GuestBoxRegistry>();
    // An id with no stored reference behind it has to vanish, so bootstrap replaces the registry's
    // content instead of adding to it.
    registry->remember("rec-from-before");
    GuestLiveRefService service(refs, registry, nullptr, [now] { return now; });
    ASSERT_TRUE(runTask(service.bootstrap()).ok());
    EXPECT_EQ(refs->refs.size(), 2u);
    EXPECT_TRUE(registry->isBorrowed("rec-fresh"));
    EXPECT_FALSE(registry->isBorrowed("rec-stale"));
    EXPECT_FALSE(registry->isBorrowed("rec-from-before"));
    // Two references remain but only one names a box, hence one entry.
    EXPECT_EQ(registry->size(), 1u);
}

TEST(GuestLiveRefServiceTest, RemovingTheLastReferenceOfABoxFreesItAndLeavesItsWifi)
{
    const auto now = Clock::time_point(1'800'000'000s);
    auto refs = std::make_shared<FakeGuestLiveRefRepository>();
    // Both references point at the same box from different own sessions, so the box must stay
    // borrowed until the second is removed.
    const auto a = borrowed("s1", "rec-opp", now);
    const auto b = borrowed("s2", "rec-opp", now);
    refs->refs = {a, b};
    auto registry = std::make_shared<GuestBoxRegistry>();
    registry->remember("rec-opp");
    auto wifi = std::make_shared<FakeWifiJoinService>();
    GuestLiveRefService service(refs, registry, wifi, [now] { return now; });

    ASSERT_TRUE(runTask(service.remove(a)).ok());
    EXPECT_TRUE(registry->isBorrowed("rec-opp"));
    ASSERT_TRUE(runTask(service.remove(b)).ok());
    EXPECT_FALSE(registry->isBorrowed("rec-opp"));
    EXPECT_TRUE(refs->refs.empty());
    // The network is left on each removal, even the first, when the box is still borrowed.
    EXPECT_EQ(wifi->leaves, (std::vector<std::string>{"Opp-WiFi", "Opp-WiFi"}));
}

TEST(GuestLiveRefTest, TheTextFormMasksTheSecrets)
{
    auto ref = borrowed("s1", "rec", Clock::time_point{});
    // The marker word sits in both masked fields, so a single search detects a leak of either.
    ref.guestKey = "guest-key-SECRET";
    ref.share = "share-token-SECRET";
    const auto text = ref.toString();
    EXPECT_EQ(text.find("SECRET"), std::string::npos);
    EXPECT_EQ(text, "GuestLiveRef(session: s1, box: opp-box.local, boxSession: bs-1, key: "
                    "<redacted>, share: <redacted>)");
}

} // namespace
