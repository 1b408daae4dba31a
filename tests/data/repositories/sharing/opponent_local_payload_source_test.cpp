/*
 * Checks how the payload that lets an opponent reach the local box is put together, and which
 * blocker is reported when a piece is missing. A fake box answers over real HTTP on the loopback
 * address, while a fake link status decides whether that box counts as connected. The build looks
 * for the link first, then the guest Wi-Fi, then the signing key, and stops at the first one
 * missing; request and key read counters prove that order. The last tests cover the pure function
 * that turns a base URL into the address put in the payload.
 */
#include "domain/features/sharing/opponent_local_payload_source.h"

#include "data/services/remote/box/recorder_local_api_http.h"
#include "tests/fakes/fake_box.h"
#include "tests/fakes/fake_sharing_services.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

using namespace zavro;
using zavro::test::runTask;

namespace {

class OpponentLocalPayloadSourceTest : public ::testing::Test
{
protected:
    test::FakeBox m_box;
    test::OpponentShareWorld m_world;
    std::shared_ptr<test::FakeBoxLinkStatus> m_link = std::make_shared<test::FakeBoxLinkStatus>();
    std::shared_ptr<RecorderLocalApiHttp> m_api = std::make_shared<RecorderLocalApiHttp>();

    // Each call makes a new source over the same world, link and client, so a test can change one
    // of these between calls and see the effect in the next result.
    OpponentLocalAvailability build(std::string sessionId = "session_1")
    {
        auto source = m_world.source(m_link, m_api);
        return runTask(source->build(std::move(sessionId)));
    }
    std::size_t requests(const std::string &path)
    {
        std::size_t n = 0;
        // The comparison counts as 0 or 1, so n ends as the number of requests whose path matches
        // exactly.
        for (const auto &r : m_box.peer().requests())
            n += r.path() == path;
        return n;
    }
};

TEST_F(OpponentLocalPayloadSourceTest, AConnectedBoxWithGuestWifiGivesTheWholePayload)
{
    m_box.answerGuestWifi("Zavro-Guest", "guest-key-1");
    m_link->connectTo(m_box.baseUrl());
    const auto availability = build();
    ASSERT_TRUE(std::holds_alternative<OpponentLocalReady>(availability));
    // This is a reference into availability, which has to stay alive and unchanged for the rest of
    // the test.
    const auto &payload = std::get<OpponentLocalReady>(availability).payload;
    EXPECT_EQ(payload.ssid, "Zavro-Guest");
    EXPECT_EQ(payload.key, "guest-key-1");
    // The fake box's port is not the default of its scheme, so it must appear in the address.
    EXPECT_EQ(payload.boxAddress, "127.0.0.1:" + std::to_string(m_box.port()));
    EXPECT_EQ(payload.sessionId, "session_1");
    EXPECT_FALSE(payload.share.empty());
    EXPECT_EQ(payload.title, std::optional<std::string>("Derby"));
    EXPECT_EQ(payload.start, std::optional(std::chrono::system_clock::time_point(
                                 std::chrono::seconds(1'800'000'000))));
    // The guest Wi-Fi is read without the account's or an admin's token.
    for (const auto &r : m_box.peer().requests())
        EXPECT_EQ(r.headers.count("authorization"), 0u) << r.target;
    // The scanned side reads it back.
    EXPECT_EQ(std::get<OpponentLocalPayload>(OpponentLocalPayload::parse(payload.encode())),
              payload);
}

// The steps build on each other: each one supplies what the previous result lacked, so the next
// blocker in order comes to light.
TEST_F(OpponentLocalPayloadSourceTest, EachMissingPieceHasItsBlocker)
{
    EXPECT_EQ(build(), OpponentLocalAvailability(
                           OpponentLocalUnavailable{OpponentLocalBlocker::boxNotConnected}));

    m_link->connectTo(m_box.baseUrl());
    EXPECT_EQ(build(), OpponentLocalAvailability(
                           OpponentLocalUnavailable{OpponentLocalBlocker::noGuestWifi}));
    // Two builds have run but only one request was made, so the build without a connected box
    // never asked for the guest Wi-Fi.
    EXPECT_EQ(requests("/api/guest-wifi"), 1u);

    // A network name with an empty key counts as no guest Wi-Fi at all, not as an open network.
    m_box.answerGuestWifi("Zavro-Guest", "");
    EXPECT_EQ(build(), OpponentLocalAvailability(
                           OpponentLocalUnavailable{OpponentLocalBlocker::noGuestWifi}));

    m_box.answerGuestWifi("Zavro-Guest", "guest-key-1");
    // The Wi-Fi is complete now, so the build gets as far as the key and finds none for this
    // session id.
    EXPECT_EQ(build("session_of_nobody"), OpponentLocalAvailability(OpponentLocalUnavailable{
                                              OpponentLocalBlocker::noSigningKey}));
    // The default session had a key until here; emptying the key store leads to the same blocker
    // as an unknown session.
    m_world.keys->keys.clear();
    EXPECT_EQ(build(), OpponentLocalAvailability(
                           OpponentLocalUnavailable{OpponentLocalBlocker::noSigningKey}));
}

TEST_F(OpponentLocalPayloadSourceTest, NoGuestWifiAsksForNoToken)
{
    m_link->connectTo(m_box.baseUrl());
    EXPECT_EQ(build(), OpponentLocalAvailability(
                           OpponentLocalUnavailable{OpponentLocalBlocker::noGuestWifi}));
    // The key store has not been read, so a missing guest Wi-Fi ends the build before any signing
    // key is touched.
    EXPECT_EQ(m_world.keys->reads, 0);
    m_box.answerGuestWifi("Zavro-Guest", "guest-key-1");
    EXPECT_TRUE(std::holds_alternative<OpponentLocalReady>(build()));
    // The completed build reads the key exactly once.
    EXPECT_EQ(m_world.keys->reads, 1);
}

TEST(OpponentLocalBoxAddressTest, NamesThePortOnlyWhenTheUrlDoes)
{
    EXPECT_EQ(OpponentLocalPayloadSource::boxAddressOf("http://10.0.0.5:8080"), "10.0.0.5:8080");
    EXPECT_EQ(OpponentLocalPayloadSource::boxAddressOf("http://zavro-box.local"),
              "zavro-box.local");
    EXPECT_EQ(OpponentLocalPayloadSource::boxAddressOf("https://zavro-box.local/api"),
              "zavro-box.local");
    // Text without a scheme comes back unchanged, so a bare host name is accepted too.
    EXPECT_EQ(OpponentLocalPayloadSource::boxAddressOf("zavro-box"), "zavro-box");
}

TEST(OpponentLocalBoxAddressTest, LeavesOutAPortThatOnlyRepeatsTheSchemesDefault)
{
    struct Case
    {
        const char *url;
        const char *address;
    };
    // A port is dropped only when it is the default of the URL's own scheme: 80 goes for http but
    // stays for https, and 443 the other way round. The scheme is compared without regard to case,
    // and a path after the port does not get in the way.
    const Case cases[] = {
        {"http://10.0.0.5:80", "10.0.0.5"},
        {"HTTP://10.0.0.5:80/api", "10.0.0.5"},
        {"https://zavro-box.local:443", "zavro-box.local"},
        {"https://zavro-box.local:80", "zavro-box.local:80"}, // not https's own port
        {"http://10.0.0.5:443", "10.0.0.5:443"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(OpponentLocalPayloadSource::boxAddressOf(c.url), c.address);
    }
}

} // namespace
