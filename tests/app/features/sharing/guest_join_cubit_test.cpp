/*
 * Follows a guest from the scanned code to the other team's live stream: scan, confirm, connect,
 * and then one of several end views. The cubit runs the real join use case and registry over fakes
 * for Wi-Fi, box resolver and stored references. Each test scripts the fakes' answers, scans an
 * encoded payload, calls confirm() and waits until the connecting state is left. backToScanning()
 * is what makes the cubit accept a code again.
 */
#include "app/features/sharing/guest_join_cubit.h"

#include "domain/features/box/guest_box_registry.h"
#include "domain/features/sharing/join_guest_box_use_case.h"

#include "tests/fakes/fake_guest_live.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

using namespace zavro;
using zavro::test::runUntil;

namespace {

// The network name is the one part that varies, enough to tell a second code from the first. The
// title "Derby" and "box-session-1" are read back by the tests.
OpponentLocalPayload guestPayload(std::string ssid = "Opp-WiFi")
{
    return {std::move(ssid), "guest-key-1",        "10.0.0.5:8080", "box-session-1",
            "opp-token",     std::string("Derby"), std::nullopt};
}

class GuestJoinCubitTest : public ::testing::Test
{
protected:
    std::shared_ptr<test::FakeWifiJoinService> m_wifi =
        std::make_shared<test::FakeWifiJoinService>();
    std::shared_ptr<test::FakeGuestBoxResolver> m_resolver =
        std::make_shared<test::FakeGuestBoxResolver>();
    std::shared_ptr<test::FakeGuestLiveRefRepository> m_refs =
        std::make_shared<test::FakeGuestLiveRefRepository>();
    std::shared_ptr<GuestBoxRegistry> m_registry = std::make_shared<GuestBoxRegistry>();
    // Stands after the fakes because its initialiser reads them, and members are initialised in
    // the order of their declaration.
    std::unique_ptr<GuestJoinCubit> m_cubit = std::make_unique<GuestJoinCubit>(
        std::make_shared<JoinGuestBoxUseCase>(m_wifi, m_resolver, m_refs, m_registry),
        "own-session");

    void TearDown() override { m_cubit->close(); }
    // True for any state other than connecting, so it means something only after confirm(); before
    // that it would return at once.
    bool settled()
    {
        return runUntil(
            [&] { return !std::holds_alternative<GuestJoinConnecting>(m_cubit->state()); });
    }
};

TEST_F(GuestJoinCubitTest, AForeignCodeKeepsScanningAndTheFirstValidCodeWins)
{
    // False means that the code was not taken and the camera goes on looking.
    EXPECT_FALSE(m_cubit->onScanned("https://example.org/not-ours"));
    EXPECT_FALSE(m_cubit->onScanned(R"({"app":"other","v":1})"));
    EXPECT_EQ(m_cubit->state(), GuestJoinState(GuestJoinScanning{}));
    EXPECT_TRUE(m_cubit->onScanned(guestPayload().encode()));
    EXPECT_EQ(m_cubit->state(), GuestJoinState(GuestJoinConfirming{guestPayload()}));
    EXPECT_EQ(m_cubit->title(), "Derby");
    // A second code of the same capture no longer counts.
    EXPECT_FALSE(m_cubit->onScanned(guestPayload("Other").encode()));
    EXPECT_EQ(m_cubit->state(), GuestJoinState(GuestJoinConfirming{guestPayload()}));
}

TEST_F(GuestJoinCubitTest, RejectedCodesSayWhyAndGoBackToTheScanner)
{
    auto newer = guestPayload().encode();
    // The text `"v":1` is 5 characters long, and it must appear in the encoded code without a
    // space: if find() met nothing, replace() would throw.
    newer.replace(newer.find(R"("v":1)"), 5, R"("v":2)");
    // True although the code is refused: it is one of ours, so the scan ends and a reason is shown
    // instead of silent scanning.
    EXPECT_TRUE(m_cubit->onScanned(newer));
    EXPECT_EQ(m_cubit->problem(), "unsupported_version");
    m_cubit->backToScanning();
    // The marker and version fit, so this counts as our own code with bad content, not as a
    // foreign one.
    EXPECT_TRUE(m_cubit->onScanned(R"({"zavro":"opponent_local","v":1,"share":""})"));
    EXPECT_EQ(m_cubit->step(), "scan_rejected");
    EXPECT_EQ(m_cubit->problem(), "malformed");
    m_cubit->backToScanning();
    EXPECT_EQ(m_cubit->step(), "scanning");
}

TEST_F(GuestJoinCubitTest, EveryOutcomeLeadsToItsView)
{
    struct Case
    {
        const char *name;
        Result<GuestLiveStream> answer;
        WifiJoinOutcome wifi;
        const char *step;
        const char *problem;
    };
    GuestLiveStream live;
    live.recorderId = "rec-opp";
    live.playlistUrl = "http://10.0.0.5:8080/live.m3u8";
    // The same network failure leads to two views: with the Wi-Fi already connected the box is
    // silent, while with an unsupported join the user is asked to connect by hand.
    const std::vector<Case> cases{
        {"ready", live, WifiJoinOutcome::joined, "watching", ""},
        {"no recording yet", Failure::notFound("no recording"), WifiJoinOutcome::joined, "waiting",
         ""},
        {"key rejected", Failure::unauthorized(), WifiJoinOutcome::joined, "failed", "key_expired"},
        {"silent box", Failure::network(), WifiJoinOutcome::alreadyConnected, "failed",
         "box_silent"},
        {"unsupported join", Failure::network(), WifiJoinOutcome::unsupported, "manual_wifi", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The case before ended in a result view, where a new code would not be taken; this
        // returns to the scanner. The first round is there already.
        m_cubit->backToScanning();
        m_resolver->answer = c.answer;
        m_wifi->answer = c.wifi;
        ASSERT_TRUE(m_cubit->onScanned(guestPayload().encode()));
        m_cubit->confirm();
        ASSERT_TRUE(settled());
        EXPECT_EQ(m_cubit->step(), c.step);
        EXPECT_EQ(m_cubit->problem(), c.problem);
    }
    // The last case ended in the manual view, which needs the name and key of the scanned network
    // to show them.
    EXPECT_EQ(m_cubit->wifiName(), "Opp-WiFi");
    EXPECT_EQ(m_cubit->wifiKey(), "guest-key-1");
}

TEST_F(GuestJoinCubitTest, TheManualViewRetriesWithTheSamePayloadAndAnExpiredKeyRescans)
{
    ASSERT_TRUE(m_cubit->onScanned(guestPayload().encode()));
    m_cubit->confirm();
    ASSERT_TRUE(settled());
    ASSERT_EQ(m_cubit->step(), "manual_wifi");
    // The user joined by hand; now the box answers.
    GuestLiveStream live;
    live.recorderId = "rec-opp";
    m_resolver->answer = live;
    // No new scan comes before this: the manual view still holds the payload and hands it to the
    // second attempt.
    m_cubit->confirm();
    ASSERT_TRUE(settled());
    ASSERT_EQ(m_cubit->step(), "watching");
    ASSERT_TRUE(m_cubit->joined());
    EXPECT_EQ(m_cubit->joined()->boxSessionId, "box-session-1");
    // Two attempts but one reference: the failed attempt stored nothing, while the resolver was
    // asked both times.
    EXPECT_EQ(m_refs->refs.size(), 1u);
    EXPECT_EQ(m_resolver->asked.size(), 2u);

    // A confirm outside the three payload states does nothing.
    m_cubit->confirm();
    EXPECT_EQ(m_resolver->asked.size(), 2u);
}

} // namespace
