#include "tests/data/services/media_server/media_server_fixture.h"

#include "data/services/media_server/proxy_handler.h"
#include "data/services/media_server/upstream_client.h"

#include <QElapsedTimer>

#include <fstream>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

const char *proxyVodPlaylist = "#EXTM3U\n#EXT-X-TARGETDURATION:4\n#EXTINF:4.0,\nseg1.ts\n";

FakeReply proxyPlaylistReply(std::string text)
{
    FakeReply reply;
    reply.headers = {{"content-type", "application/vnd.apple.mpegurl"}};
    reply.body = QByteArray::fromStdString(text);
    return reply;
}

/// A port on 127.0.0.1 whose handshakes never complete: its one-place backlog holds a connection
/// that nobody accepts, so the kernel drops every further SYN and a connect stays pending.
class UnansweredPort
{
public:
    UnansweredPort()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), length) ||
            ::listen(m_listener, 0) ||
            ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length))
            return;
        m_port = ntohs(address.sin_port);
        m_filler = ::socket(AF_INET, SOCK_STREAM, 0);
        if (m_filler < 0 || ::connect(m_filler, reinterpret_cast<sockaddr *>(&address), length))
            m_port = 0;
    }
    ~UnansweredPort()
    {
        if (m_filler >= 0)
            ::close(m_filler);
        if (m_listener >= 0)
            ::close(m_listener);
    }
    quint16 port() const { return m_port; }

private:
    int m_listener = -1;
    int m_filler = -1;
    quint16 m_port = 0;
};

} // namespace

TEST(UpstreamClientConnect, AConnectionThatNeverComesUpIsGivenUpAfterItsConnectTimeOut)
{
    UnansweredPort unanswered;
    ASSERT_NE(unanswered.port(), 0);
    auto timers = std::make_shared<ManualTimerSource>();
    UpstreamClient client(timers);
    UpstreamRequest request;
    request.url =
        QUrl(QStringLiteral("http://127.0.0.1:%1/m1/HlsHevc/live.m3u8").arg(unanswered.port()));
    auto outcome = std::make_shared<std::optional<UpstreamOutcome>>();
    auto fetching = [](UpstreamClient &c, UpstreamRequest r,
                       std::shared_ptr<std::optional<UpstreamOutcome>> out) -> QCoro::Task<> {
        out->emplace(co_await c.fetch(std::move(r)));
    }(client, request, outcome);
    // The socket began connecting: the connect time-out is the one timer running.
    ASSERT_TRUE(runUntil([&] { return timers->activeTimers() == 1; }, 5s));
    timers->advance(2999ms);
    QCoreApplication::processEvents();
    EXPECT_FALSE(outcome->has_value());
    timers->advance(1ms);
    ASSERT_TRUE(runUntil([&] { return outcome->has_value(); }, 5s));
    const auto *failure = std::get_if<UpstreamFailure>(&**outcome);
    ASSERT_NE(failure, nullptr);
    EXPECT_TRUE(failure->connectTimedOut);
    EXPECT_FALSE(failure->budgetExceeded);
    EXPECT_FALSE(failure->cancelled);
}

TEST(UpstreamClientConnect, AConnectionThatCameUpIsNotCutByTheConnectTimeOut)
{
    FakeHttpPeer box;
    FakeReply held = proxyPlaylistReply(proxyVodPlaylist);
    held.hold = true;
    box.script("/live.m3u8", held);
    auto timers = std::make_shared<ManualTimerSource>();
    UpstreamClient client(timers);
    UpstreamRequest request;
    request.url = QUrl(QString::fromStdString(box.baseUrl() + "/live.m3u8"));
    auto outcome = std::make_shared<std::optional<UpstreamOutcome>>();
    auto fetching = [](UpstreamClient &c, UpstreamRequest r,
                       std::shared_ptr<std::optional<UpstreamOutcome>> out) -> QCoro::Task<> {
        out->emplace(co_await c.fetch(std::move(r)));
    }(client, request, outcome);
    ASSERT_TRUE(runUntil([&] { return box.totalRequests() == 1 && timers->activeTimers() == 0; }));
    timers->advance(5s);
    QCoreApplication::processEvents();
    EXPECT_FALSE(outcome->has_value());
    box.releaseHeld();
    ASSERT_TRUE(runUntil([&] { return outcome->has_value(); }));
    const auto *head = std::get_if<UpstreamHead>(&**outcome);
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->status, 200);
}

using ProxyTimeOuts = MediaServerFixture;
using ProxyDefaultRoad = MediaServerFixture;

namespace {

/// The format of live media "m1" streamed from `base`.
MediaFormat liveFormat(MediaServerImpl &server, const std::string &base)
{
    ProxyHlsRequest live;
    live.mediaId = "m1";
    live.type = "HlsHevc";
    live.liveSource = base + "/m1/HlsHevc/live.m3u8";
    return *server.proxyHlsMediaFormat(live);
}

/// Moves virtual time in small steps, letting the loop turn between them, until the reply is
/// in or `limit` of virtual time has passed.
void stepUntilFinished(ManualTimerSource &timers, QNetworkReply *reply,
                       std::chrono::milliseconds limit)
{
    while (!reply->isFinished() && timers.elapsed() < limit) {
        timers.advance(50ms);
        QElapsedTimer turn;
        turn.start();
        while (turn.elapsed() < 3)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
}

} // namespace

TEST_F(ProxyTimeOuts, ABoxThatAcceptsAndStaysSilentEndsTheWarmUpWithinItsEightSeconds)
{
    startServer();
    FakeReply silent;
    silent.hold = true;
    box.script("/m1/HlsHevc/live.m3u8", silent);
    auto *pending = send("/m1/HlsHevc/live.m3u8", *liveFormat(*server, box.baseUrl()).httpHeaders);
    ASSERT_TRUE(runUntil([&] { return box.totalRequests() == 1; }));
    stepUntilFinished(*timers, pending, 20s);
    ASSERT_TRUE(pending->isFinished()) << "the warm-up outlasted its span";
    // The box's 900 ms, then 8 s of warm-up: no try outlasts it.
    EXPECT_LE(timers->elapsed(), ProxyHandler::recorderBudget + ProxyHandler::warmUpSpan + 1s);
    EXPECT_GE(box.totalRequests(), 2);
    const auto reply = collect(pending);
    EXPECT_EQ(reply.status, 503);
    EXPECT_EQ(reply.body, "Remote media temporarily unavailable");
    EXPECT_EQ(reply.headers.at("retry-after"), "1");
    box.releaseHeld();
}

TEST_F(ProxyTimeOuts, ALiveCloudStreamWhoseConnectionNeverComesUpIsGivenUpAfterThreeSeconds)
{
    startServer();
    UnansweredPort unanswered;
    ASSERT_NE(unanswered.port(), 0);
    ProxyHlsRequest live;
    live.mediaId = "m1";
    live.type = "HlsHevc";
    live.primarySource = MediaSource::Server;
    live.liveSource = "http://127.0.0.1:" + std::to_string(unanswered.port()) + "/cdn/live.m3u8";
    const auto format = *server->proxyHlsMediaFormat(live);
    auto *pending = send("/m1/HlsHevc/live.m3u8", *format.httpHeaders);
    stepUntilFinished(*timers, pending, 30s);
    ASSERT_TRUE(pending->isFinished());
    // The first try ends at the connect time-out, not at the stream's 8 s budget, and the
    // warm-up's tries end with it. Virtual time runs on while the loop delivers the answer (a
    // step per few real milliseconds), so a loaded machine overshoots by some steps; a try that
    // waited out the stream's budget would overshoot by seconds.
    EXPECT_LE(timers->elapsed(), ProxyHandler::connectTimeout + ProxyHandler::warmUpSpan + 1s);
    const auto reply = collect(pending);
    EXPECT_EQ(reply.status, 503);
    EXPECT_EQ(reply.body, "Remote media temporarily unavailable");
}

TEST_F(ProxyDefaultRoad, TheCloudCountsAsUsableOnANetworkAndFollowsItsProbeOnlyOffline)
{
    startServer();
    box.script("/m1/HlsHevc/playlist.m3u8", proxyPlaylistReply(proxyVodPlaylist));
    cloud.script("/cdn/m1/index.m3u8", proxyPlaylistReply(proxyVodPlaylist));
    const auto headers = *boxAndCloudFormat().httpHeaders;
    struct Case
    {
        const char *name;
        ConnectivityStatus network;
        bool serverReachable;
        int status;
        bool cloudAsked;
    };
    const Case cases[] = {
        {"wifi, probe failed", ConnectivityStatus::Wifi, false, 200, true},
        {"offline, probe answered", ConnectivityStatus::Offline, true, 200, true},
        {"offline, probe failed", ConnectivityStatus::Offline, false, 503, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        OnlineState state;
        state.network = c.network;
        state.serverReachable = c.serverReachable;
        state.recorderReachable = false;
        online.set(state);
        QCoreApplication::processEvents();
        const auto boxBefore = box.totalRequests();
        const auto cloudBefore = cloud.totalRequests();
        const auto reply = get("/m1/HlsHevc/vod.m3u8", headers);
        EXPECT_EQ(reply.status, c.status);
        EXPECT_EQ(box.totalRequests(), boxBefore) << "the box is marked unreachable";
        EXPECT_EQ(cloud.totalRequests() > cloudBefore, c.cloudAsked);
        if (!c.cloudAsked) {
            EXPECT_EQ(reply.headers.at("x-zavro-no-source"), "1");
        }
    }
}

TEST_F(ProxyDefaultRoad, AnAccountSwitchForgetsTheBoxToken)
{
    startServer();
    server->setAuthHeader(MediaSource::Recorder,
                          UpstreamAuthorization{"Bearer box-token",
                                                "http://127.0.0.1:" + std::to_string(box.port())});
    FakeReply segment;
    segment.body = tsSegment(2);
    box.script("/m1/HlsHevc/seg1.ts", segment);
    const auto headers = *boxAndCloudFormat().httpHeaders;
    ASSERT_EQ(get("/m1/HlsHevc/seg1.ts", headers).status, 200);
    ASSERT_EQ(box.requests().back().headers.count("authorization"), 1u);
    runTask(server->quiescePlayback());
    EXPECT_EQ(get("/m1/HlsHevc/seg1.ts", headers).status, 200);
    EXPECT_EQ(box.requests().back().headers.count("authorization"), 0u)
        << "the previous account's box token went on";
}

TEST_F(ProxyDefaultRoad, APlaylistEverySourceAnswers404IsReportedAsNotFoundThen404)
{
    startServer();
    std::vector<MediaPlaybackFailure> failures;
    auto listening =
        server->failures().listen([&](const MediaPlaybackFailure &f) { failures.push_back(f); });
    FakeReply gone;
    gone.status = 404;
    gone.body = "no such recording";
    box.script("/m1/HlsHevc/playlist.m3u8", gone);
    cloud.script("/cdn/m1/index.m3u8", gone);
    const auto reply = get("/m1/HlsHevc/vod.m3u8", *boxAndCloudFormat().httpHeaders);
    EXPECT_EQ(reply.status, 404);
    EXPECT_EQ(reply.body, "no such recording");
    ASSERT_TRUE(runUntil([&] { return !failures.empty(); }, 5s));
    EXPECT_EQ(failures.front().mediaId, "m1");
    EXPECT_EQ(failures.front().failure.kind(), FailureKind::NotFound);
    EXPECT_EQ(failures.front().failure.message(), "Remote media was not found");
}

TEST_F(ProxyDefaultRoad, AFinishedPlaylistIsServedFromTheCacheForTenSeconds)
{
    startServer();
    online.set(FakeOnlineStateRepository::online()); // no box
    QCoreApplication::processEvents();
    cloud.script("/cdn/m1/index.m3u8",
                 proxyPlaylistReply(std::string(proxyVodPlaylist) + "#EXT-X-ENDLIST\n"));
    const auto headers = *boxAndCloudFormat().httpHeaders;
    ASSERT_EQ(get("/m1/HlsHevc/vod.m3u8", headers).status, 200);
    timers->advance(9999ms);
    const auto cached = get("/m1/HlsHevc/vod.m3u8", headers);
    EXPECT_EQ(cached.status, 200);
    EXPECT_TRUE(cached.body.contains("seg1.ts"));
    EXPECT_EQ(cloud.requestCount("/cdn/m1/index.m3u8"), 1);
    timers->advance(1ms);
    EXPECT_EQ(get("/m1/HlsHevc/vod.m3u8", headers).status, 200);
    EXPECT_EQ(cloud.requestCount("/cdn/m1/index.m3u8"), 2) << "an expired entry was served";

    // A growing playlist is never cached.
    cloud.script("/cdn/m1/index.m3u8", proxyPlaylistReply(proxyVodPlaylist));
    timers->advance(10s);
    get("/m1/HlsHevc/vod.m3u8", headers);
    get("/m1/HlsHevc/vod.m3u8", headers);
    EXPECT_EQ(cloud.requestCount("/cdn/m1/index.m3u8"), 4);
}

TEST_F(ProxyDefaultRoad, ALivePlaylistTheBoxNeverHasFallsBackToThePartialDownload)
{
    startServer();
    std::vector<MediaPlaybackFailure> failures;
    auto listening =
        server->failures().listen([&](const MediaPlaybackFailure &f) { failures.push_back(f); });
    const auto dir = cacheRoot / "m1" / "HlsHevc";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "playlist-vod.m3u8")
        << "#EXTM3U\n#EXT-X-TARGETDURATION:4\n#EXTINF:4.0,\nseg1.ts\n#EXTINF:4.0,\nseg2.ts\n";
    std::ofstream(dir / "seg1.ts", std::ios::binary) << tsSegment(2).toStdString();
    FakeReply notYet;
    notYet.status = 404;
    box.script("/m1/HlsHevc/live.m3u8", notYet);
    auto *pending = send("/m1/HlsHevc/live.m3u8", *liveFormat(*server, box.baseUrl()).httpHeaders);
    stepUntilFinished(*timers, pending, 20s);
    const auto reply = collect(pending);
    EXPECT_EQ(reply.status, 200);
    EXPECT_TRUE(reply.body.contains("seg1.ts"));
    EXPECT_FALSE(reply.body.contains("seg2.ts")) << "a segment not downloaded was listed";
    EXPECT_GT(box.requestCount("/m1/HlsHevc/live.m3u8"), 2) << "no warm-up before the fallback";
    QCoreApplication::processEvents();
    EXPECT_TRUE(failures.empty()) << "a warming-up live playlist reported a failure";
}

TEST_F(ProxyDefaultRoad, TheRequestsQueryFollowsThePlaylistsOwnQuery)
{
    startServer();
    online.set(FakeOnlineStateRepository::online()); // no box
    QCoreApplication::processEvents();
    ProxyHlsRequest request;
    request.mediaId = "m1";
    request.type = "HlsHevc";
    request.primarySource = MediaSource::Server;
    request.vodSource = cloud.baseUrl() + "/cdn/m1/index.m3u8?token=abc";
    request.vodPlaylistName = "vod.m3u8";
    cloud.script("/cdn/m1/index.m3u8", proxyPlaylistReply(proxyVodPlaylist));
    const auto headers = *server->proxyHlsMediaFormat(request)->httpHeaders;
    EXPECT_EQ(get("/m1/HlsHevc/vod.m3u8?start=4&end=8", headers).status, 200);
    ASSERT_EQ(cloud.totalRequests(), 1);
    EXPECT_EQ(cloud.requests().back().target, "/cdn/m1/index.m3u8?token=abc&start=4&end=8");
}
