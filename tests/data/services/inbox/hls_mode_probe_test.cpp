/*
 * Checks how an HLS playlist is classed as live or on demand, once through probe() and repeatedly
 * through watch(). Playlists come from a local HTTP fake through the real fetcher, while the
 * polling interval runs on a manual timer source, so no test waits ten real seconds. A watch emits
 * its first result, then polls as long as the playlist is live, and closes when it is finished or
 * when the very first probe fails. Since network and timers move independently, the tests wait for
 * a request or an armed timer before they advance the clock.
 */
#include "domain/features/inbox/hls_mode_probe.h"

#include "core/async/timer_source.h"
#include "data/services/inbox/http_hls_playlist_fetcher.h"
#include "tests/fakes/fake_http_peer.h"
#include "tests/support/run_task.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace zavro;
using namespace std::chrono_literals;
using zavro::test::FakeHttpPeer;
using zavro::test::FakeReply;
using zavro::test::runTask;
using zavro::test::runUntil;

namespace {

// A short playlist of a recording: `first` is the media sequence, `end` closes it.
QByteArray probePlaylist(std::optional<int> first, bool end, const char *extra = "")
{
    QByteArray text = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:2\n";
    // Written with a space after the colon and a carriage return at the end, unlike the other
    // lines, so the parser has to cope with both. The value 17 gives "#EXT-X-MEDIA-SEQUENCE:
    // 17\r\n"; without a value the tag is left out.
    if (first)
        text += "#EXT-X-MEDIA-SEQUENCE: " + QByteArray::number(*first) + "\r\n";
    // Goes in ahead of the first segment, and has to bring its own line end.
    text += extra;
    text += "#EXTINF:2.0,\nsegment_0.ts\n#EXTINF:2.0,\nsegment_1.ts\n";
    if (end)
        text += "#EXT-X-ENDLIST\n";
    return text;
}

FakeReply probePlaylistReply(QByteArray body)
{
    return FakeReply{.headers = {{"content-type", "application/vnd.apple.mpegurl"}},
                     .body = std::move(body)};
}

const HlsProbeResult live = HlsProbeOk{HlsMode::Live};
const HlsProbeResult vod = HlsProbeOk{HlsMode::Vod};

class HlsModeProbeTest : public ::testing::Test
{
protected:
    std::string url() const { return m_origin.baseUrl() + "/v/playlist.m3u8"; }

    /// Collects what a watch of the origin's playlist emits and whether it closed.
    struct Watched
    {
        std::vector<HlsProbeResult> results;
        bool closed = false;
        Subscription subscription;
    };
    // The callbacks share ownership of the record, so it is still there when a late event arrives.
    // Failed probes are collected in results as ordinary values.
    std::shared_ptr<Watched> watch()
    {
        auto watched = std::make_shared<Watched>();
        watched->subscription = m_probe.watch(url()).listen(
            [watched](const HlsProbeResult &r) { watched->results.push_back(r); }, nullptr,
            [watched] { watched->closed = true; });
        return watched;
    }
    /// Once the probe has armed its next poll, one interval on the virtual clock; returns when
    /// that poll's request has reached the origin.
    void poll()
    {
        // A step of the clock taken before the timer is armed would not set it off. A failed
        // ASSERT leaves only this helper, and the calling test goes on.
        ASSERT_TRUE(runUntil([&] { return m_timers->activeTimers() > 0; }));
        // Counted before the clock moves, so the request set off by this step is sure to be seen
        // as new.
        const auto before = m_origin.totalRequests();
        m_timers->advance(10s);
        ASSERT_TRUE(runUntil([&] { return m_origin.totalRequests() > before; }));
    }

    FakeHttpPeer m_origin;
    // Must stay declared before m_probe, whose initialiser copies this pointer.
    std::shared_ptr<ManualTimerSource> m_timers = std::make_shared<ManualTimerSource>();
    HlsModeProbe m_probe{std::make_shared<HttpHlsPlaylistFetcher>(), 10s, m_timers};
};

} // namespace

TEST_F(HlsModeProbeTest, ClassifiesEachPlaylistAndAnswer)
{
    struct Case
    {
        const char *name;
        FakeReply reply;
        HlsProbeResult expected;
    };
    // The end tag or a declared VOD type makes a playlist on demand, even with a media sequence of
    // 40. Without them it is live, whether the sequence is 17, 0 or absent. Text that is no
    // playlist is Malformed, but an empty body with status 200 counts as a Network failure, and
    // only 404 gives NotFound.
    const Case cases[] = {
        {"end tag with a media sequence above 0", probePlaylistReply(probePlaylist(40, true)), vod},
        {"end tag without media sequence", probePlaylistReply(probePlaylist(std::nullopt, true)),
         vod},
        {"media sequence 17 after a space, ending in a carriage return",
         probePlaylistReply(probePlaylist(17, false)), live},
        // A recording that has just begun still has its first segment in the window.
        {"growing recording at media sequence 0", probePlaylistReply(probePlaylist(0, false)),
         live},
        {"no end tag and no media sequence", probePlaylistReply(probePlaylist(std::nullopt, false)),
         live},
        {"declared on demand without end tag",
         probePlaylistReply(probePlaylist(0, false, "#EXT-X-PLAYLIST-TYPE:VOD\r\n")), vod},
        {"declared as an event without end tag",
         probePlaylistReply(probePlaylist(0, false, "#EXT-X-PLAYLIST-TYPE:EVENT\n")), live},
        {"an HTML page", FakeReply{.body = "<html><body>Sign in</body></html>"},
         HlsProbeFailure{HlsProbeError::Malformed}},
        {"HTTP 403", FakeReply{.status = 403, .body = "denied"},
         HlsProbeFailure{HlsProbeError::Network}},
        {"HTTP 500", FakeReply{.status = 500, .body = "oops"},
         HlsProbeFailure{HlsProbeError::Network}},
        {"HTTP 404", FakeReply{.status = 404, .body = "gone"},
         HlsProbeFailure{HlsProbeError::NotFound}},
        {"empty body", FakeReply{.status = 200}, HlsProbeFailure{HlsProbeError::Network}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        m_origin.script("/v/playlist.m3u8", c.reply);
        EXPECT_EQ(runTask(m_probe.probe(url())), c.expected);
    }
}

TEST_F(HlsModeProbeTest, AnOriginThatDoesNotAnswerIsANetworkFailure)
{
    // The peer is gone when the lambda returns, so the port number is left with no listener behind
    // it.
    const auto port = [] {
        FakeHttpPeer gone;
        return gone.port();
    }();
    const auto result =
        runTask(m_probe.probe("http://127.0.0.1:" + std::to_string(port) + "/v/playlist.m3u8"));
    EXPECT_EQ(result, HlsProbeResult{HlsProbeFailure{HlsProbeError::Network}});
}

TEST_F(HlsModeProbeTest, AWatchOfAFinishedPlaylistEmitsOnceAndCloses)
{
    m_origin.script("/v/playlist.m3u8", probePlaylistReply(probePlaylist(0, true)));
    const auto watched = watch();
    ASSERT_TRUE(runUntil([&] { return watched->closed; }));
    EXPECT_EQ(watched->results, std::vector<HlsProbeResult>{vod});
    // No timer may remain armed, as a finished recording does not change any more.
    EXPECT_EQ(m_timers->activeTimers(), 0u);
}

TEST_F(HlsModeProbeTest, AWatchWhoseFirstProbeFailsEmitsTheFailureAndPollsNoMore)
{
    m_origin.script("/v/playlist.m3u8", FakeReply{.status = 404});
    const auto watched = watch();
    ASSERT_TRUE(runUntil([&] { return watched->closed; }));
    EXPECT_EQ(watched->results,
              std::vector<HlsProbeResult>{HlsProbeFailure{HlsProbeError::NotFound}});
    // Six intervals of 10 s pass, and the count must still show the first request alone.
    m_timers->advance(60s);
    EXPECT_EQ(m_origin.requestCount("/v/playlist.m3u8"), 1);
}

TEST_F(HlsModeProbeTest, AGrowingRecordingIsWatchedUntilItEndsThroughFailuresOnTheWay)
{
    // Live at sequence 0, live again, a failed poll, then the finished archive.
    m_origin.scriptSequence("/v/playlist.m3u8",
                            {probePlaylistReply(probePlaylist(0, false)),
                             probePlaylistReply(probePlaylist(0, false)), FakeReply{.status = 503},
                             probePlaylistReply(probePlaylist(0, true))});
    const auto watched = watch();
    ASSERT_TRUE(runUntil([&] { return !watched->results.empty(); }));
    EXPECT_EQ(watched->results, std::vector<HlsProbeResult>{live});

    // Nothing is fetched before the interval is up.
    ASSERT_TRUE(runUntil([&] { return m_timers->activeTimers() > 0; }));
    // 9 s and then 1 s add up to exactly one interval, so the second request may come only after
    // the second step.
    m_timers->advance(9s);
    EXPECT_EQ(m_origin.requestCount("/v/playlist.m3u8"), 1);
    m_timers->advance(1s);
    ASSERT_TRUE(runUntil([&] { return m_origin.requestCount("/v/playlist.m3u8") == 2; }));
    // The newly armed timer shows that the second answer has been dealt with; this step then sends
    // the third request, which gets the 503.
    poll();
    EXPECT_EQ(watched->results, std::vector<HlsProbeResult>{live}) << "live and failed polls";
    EXPECT_FALSE(watched->closed);
    // A timer armed after the 503 shows that a failed poll does not end the watch. This step
    // fetches the finished playlist.
    poll();
    ASSERT_TRUE(runUntil([&] { return watched->closed; }));
    // The repeated live result and the failed poll leave no entry; only the change to on demand is
    // emitted.
    EXPECT_EQ(watched->results, (std::vector<HlsProbeResult>{live, vod}));
    EXPECT_EQ(m_origin.requestCount("/v/playlist.m3u8"), 4);
}

TEST_F(HlsModeProbeTest, ACancelledWatchPollsNoMore)
{
    m_origin.script("/v/playlist.m3u8", probePlaylistReply(probePlaylist(3, false)));
    const auto watched = watch();
    ASSERT_TRUE(runUntil([&] { return !watched->results.empty(); }));
    // Cancelling has to hit a poll that is already scheduled, so the test waits until its timer is
    // armed.
    ASSERT_TRUE(runUntil([&] { return m_timers->activeTimers() > 0; }));
    watched->subscription.cancel();
    m_timers->advance(60s);
    // Gives a request that was sent in spite of the cancelling time to reach the origin, before
    // the count is checked.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(m_origin.requestCount("/v/playlist.m3u8"), 1);
    EXPECT_EQ(watched->results, std::vector<HlsProbeResult>{live});
}
