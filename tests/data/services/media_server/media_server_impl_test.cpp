#include "tests/data/services/media_server/media_server_fixture.h"

#include "data/services/media_server/loopback_http_server.h"
#include "tests/core/stream/log_capture.h"

#include <nlohmann/json.hpp>

#include <QElapsedTimer>

#include <sys/resource.h>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

const char *vodPlaylist = "#EXTM3U\n#EXT-X-TARGETDURATION:4\n#EXTINF:4.0,\nseg1.ts\n";

FakeReply playlistReply(std::string text)
{
    FakeReply reply;
    reply.headers = {{"content-type", "application/vnd.apple.mpegurl"}};
    reply.body = QByteArray::fromStdString(text);
    return reply;
}

/// How many of `wanted` sockets this process may open against its own server, where both ends of
/// each are its files: raises the soft limit of open files toward the hard one when it is lower.
int openableSockets(int wanted)
{
    constexpr rlim_t spare = 256; // the test's own files, the fakes' sockets, the database
    const auto needed = rlim_t(wanted) * 2 + spare;
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return wanted;
    if (limit.rlim_cur < needed) {
        limit.rlim_cur = std::min(needed, limit.rlim_max);
        setrlimit(RLIMIT_NOFILE, &limit);
        getrlimit(RLIMIT_NOFILE, &limit);
    }
    if (limit.rlim_cur >= needed)
        return wanted;
    return limit.rlim_cur > spare ? int((limit.rlim_cur - spare) / 2) : 0;
}

/// A fetch on a connection of its own, as a player opening a new one makes it: the status line.
std::string freshConnectionStatus(quint16 port, const std::string &path,
                                  const std::map<std::string, std::string> &headers)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    QByteArray head = "GET " + QByteArray::fromStdString(path) +
                      " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) + "\r\n";
    for (const auto &[name, value] : headers)
        head += QByteArray::fromStdString(name + ": " + value) + "\r\n";
    socket.write(head + "Connection: close\r\n\r\n");
    QByteArray answer;
    runUntil(
        [&] {
            answer += socket.readAll();
            return answer.contains("\r\n");
        },
        10s);
    return answer.left(answer.indexOf("\r\n")).toStdString();
}

} // namespace

namespace zavro {
/// Stands in for the system closing the listening socket under the App, and counts what it holds.
struct MediaServerProbe
{
    static void killListener(MediaServerImpl &server) { server.m_listener->closeForcibly(); }
    static std::size_t openConnections(const MediaServerImpl &server)
    {
        return server.m_listener->openConnections();
    }
};
} // namespace zavro

using MediaServerLifecycle = MediaServerFixture;
using MediaServerProxy = MediaServerFixture;
using MediaServerSafety = MediaServerFixture;

TEST_F(MediaServerLifecycle, FallsBackToTheNextPortAndFailsWhenAllSeventeenAreTaken)
{
    QTcpServer blocker;
    ASSERT_TRUE(blocker.listen(QHostAddress::LocalHost, basePort));
    startServer();
    EXPECT_EQ(server->port(), basePort + 1);
    EXPECT_EQ(server->url(), "http://127.0.0.1:" + std::to_string(basePort + 1));
    blocker.close();

    // A second server over the same range while every port of it is taken.
    std::vector<std::unique_ptr<QTcpServer>> taken;
    for (int i = 0; i < 17; ++i) {
        if (basePort + i == server->port())
            continue; // held by the first server
        taken.push_back(std::make_unique<QTcpServer>());
        ASSERT_TRUE(taken.back()->listen(QHostAddress::LocalHost, basePort + i));
    }
    MediaServerOptions options;
    options.cacheRoot = cacheRoot;
    options.basePort = basePort;
    options.timers = timers;
    MediaServerImpl second(options, handles, credentials, grants, nullptr);
    const auto failed = runTask(second.start());
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.failure().kind(), FailureKind::Network);
    EXPECT_FALSE(second.isBound());
    // A later resume tries the range again from its first port.
    taken.clear();
    ASSERT_TRUE(runTask(second.resume()).ok());
    EXPECT_EQ(second.port(), basePort);
}

TEST_F(MediaServerLifecycle, AResumeRebindsADeadListenerAtItsPortAndLeavesAHealthyOneAlone)
{
    startServer();
    const auto port = server->port();
    LogCapture logs;
    const auto rebinds = [&] {
        return std::count_if(logs.records().begin(), logs.records().end(), [](const auto &r) {
            return r.message.find("no longer accepts connections; rebinding") != std::string::npos;
        });
    };
    ASSERT_TRUE(runTask(server->resume()).ok());
    EXPECT_EQ(rebinds(), 0) << "a healthy listener was rebound";

    MediaServerProbe::killListener(*server);
    EXPECT_EQ(get("/m1/HlsHevc/vod.m3u8").status, 0) << "the dead listener still answered";
    ASSERT_TRUE(runTask(server->resume()).ok());
    EXPECT_EQ(rebinds(), 1);
    EXPECT_TRUE(server->isBound());
    EXPECT_EQ(server->port(), port);
    EXPECT_EQ(get("/m1/HlsHevc/vod.m3u8").status, 404) << "the new listener answers";
}

TEST_F(MediaServerLifecycle, PauseKeepsServingWhileAPlaybackHandleIsHeld)
{
    startServer();
    handles.activateAccount(0, "local-community");
    VideoTrack track;
    track.trackId = "t";
    const auto registration = handles.registerTracks(0, "local-community", {track});
    ASSERT_TRUE(runTask(server->pause()).ok());
    EXPECT_TRUE(server->isBound());
    handles.releasePrimary(registration.handleId);
    ASSERT_TRUE(runTask(server->pause()).ok());
    EXPECT_FALSE(server->isBound());
    ASSERT_TRUE(runTask(server->resume()).ok());
    EXPECT_TRUE(server->isBound());
    EXPECT_EQ(get("/m1/HlsHevc/vod.m3u8").status, 404);
}

TEST_F(MediaServerProxy, AnotherMethodIsRefusedWithoutReachingAnySource)
{
    startServer();
    const auto format = boxAndCloudFormat();
    QNetworkRequest request(QUrl(QString::fromStdString(url("/m1/HlsHevc/vod.m3u8"))));
    for (const auto &[name, value] : *format.httpHeaders)
        request.setRawHeader(QByteArray::fromStdString(name), QByteArray::fromStdString(value));
    const auto reply = collect(player.post(request, QByteArray("x")));
    EXPECT_EQ(reply.status, 405);
    EXPECT_EQ(box.totalRequests() + cloud.totalRequests(), 0);
}

TEST_F(MediaServerProxy, ASlowBoxIsCutAt900MillisecondsAndTheCloudAnswers)
{
    startServer();
    FakeReply held = playlistReply(vodPlaylist);
    held.hold = true;
    box.script("/m1/HlsHevc/playlist.m3u8", held);
    cloud.script("/cdn/m1/index.m3u8",
                 playlistReply(std::string(vodPlaylist) + "#EXT-X-ENDLIST\n"));
    auto *pending = send("/m1/HlsHevc/vod.m3u8", *boxAndCloudFormat().httpHeaders);
    ASSERT_TRUE(runUntil([&] { return box.totalRequests() == 1; }));
    timers->advance(899ms);
    QCoreApplication::processEvents();
    EXPECT_EQ(cloud.totalRequests(), 0);
    timers->advance(1ms);
    const auto reply = collect(pending);
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(cloud.requestCount("/cdn/m1/index.m3u8"), 1);
    EXPECT_TRUE(reply.body.contains("#EXT-X-ENDLIST"));
    box.releaseHeld();
}

TEST_F(MediaServerProxy, ALongSegmentBodyIsNotCutByTheHeadBudget)
{
    startServer();
    const auto body = tsSegment(40000); // 7.5 MB: several chunks of the server
    FakeReply slow;
    slow.headers = {{"content-type", "video/mp2t"}};
    slow.body = body;
    slow.firstBodyBytes = 1000;
    box.script("/m1/HlsHevc/seg1.ts", slow);
    auto *pending = send("/m1/HlsHevc/seg1.ts", *boxAndCloudFormat().httpHeaders);
    ASSERT_TRUE(runUntil([&] { return pending->bytesAvailable() > 0; }));
    timers->advance(3s); // far past the 900 ms of the box
    box.releaseBodies();
    const auto reply = collect(pending);
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body.size(), body.size());
    EXPECT_TRUE(reply.body == body);
    EXPECT_EQ(cloud.totalRequests(), 0);
}

TEST_F(MediaServerProxy, ALivePlaylistWarmsUpEvery500MillisecondsOfVirtualTime)
{
    startServer();
    FakeReply notYet;
    notYet.status = 404;
    box.scriptSequence("/m1/HlsHevc/live.m3u8",
                       {notYet, notYet, notYet, playlistReply("#EXTM3U\n#EXTINF:2,\nlive1.ts\n")});
    ProxyHlsRequest live;
    live.mediaId = "m1";
    live.type = "HlsHevc";
    live.liveSource = box.baseUrl() + "/m1/HlsHevc/live.m3u8";
    const auto format = *server->proxyHlsMediaFormat(live);
    auto *pending = send("/m1/HlsHevc/live.m3u8", *format.httpHeaders);
    ASSERT_TRUE(runUntil([&] { return box.totalRequests() == 1; }));
    for (int attempt = 2; attempt <= 4; ++attempt) {
        SCOPED_TRACE(attempt);
        // Every attempt runs under a timer of its own (the box's budget, the warm-up's end, the
        // connect time-out): give the proxy a moment of real time to take the 404 and start
        // waiting, then the one timer left is the 500 ms wait.
        QElapsedTimer settle;
        settle.start();
        runUntil([&] { return settle.elapsed() > 200; });
        ASSERT_TRUE(runUntil([&] { return timers->activeTimers() == 1; }));
        timers->advance(499ms);
        QCoreApplication::processEvents();
        EXPECT_EQ(box.totalRequests(), attempt - 1);
        timers->advance(1ms);
        ASSERT_TRUE(runUntil([&] { return box.totalRequests() == attempt; }));
    }
    const auto reply = collect(pending);
    EXPECT_EQ(reply.status, 200);
    EXPECT_TRUE(reply.body.contains("live1.ts"));
}

TEST_F(MediaServerProxy, EverySourceMarkedUnreachableFailsFastWithoutAnUpstreamRequest)
{
    startServer();
    auto state = FakeOnlineStateRepository::offline();
    online.set(state);
    const auto reply = get("/m1/HlsHevc/vod.m3u8", *boxAndCloudFormat().httpHeaders);
    EXPECT_EQ(reply.status, 503);
    EXPECT_EQ(reply.headers.at("x-zavro-no-source"), "1");
    EXPECT_EQ(reply.body, "No reachable source");
    EXPECT_EQ(box.totalRequests() + cloud.totalRequests(), 0);
}

TEST_F(MediaServerProxy, SignedCloudSegmentsAreRoutedThroughTheServer)
{
    startServer();
    online.set(FakeOnlineStateRepository::online()); // no box connected
    QCoreApplication::processEvents();
    const auto signedUrl = storage.baseUrl() + "/bucket/m1/seg1.ts?X-Amz-Signature=abc";
    const auto otherA = storage.baseUrl() + "/a/seg2.ts?sig=1";
    const auto otherB = storage.baseUrl() + "/b/seg2.ts?sig=2";
    cloud.script("/cdn/m1/index.m3u8",
                 playlistReply("#EXTM3U\n#EXTINF:4,\n" + signedUrl + "\n#EXTINF:4,\n" + otherA +
                               "\n#EXTINF:4,\n" + otherB + "\n#EXT-X-ENDLIST\n"));
    FakeReply segment;
    segment.body = tsSegment(2);
    storage.script("/bucket/m1/seg1.ts", segment);
    const auto headers = *boxAndCloudFormat().httpHeaders;
    const auto playlist = get("/m1/HlsHevc/vod.m3u8", headers);
    ASSERT_EQ(playlist.status, 200);
    EXPECT_TRUE(playlist.body.contains("\nseg1.ts\n"));
    EXPECT_TRUE(playlist.body.contains(QByteArray::fromStdString(otherA)));
    EXPECT_TRUE(playlist.body.contains(QByteArray::fromStdString(otherB)));
    const auto routed = get("/m1/HlsHevc/seg1.ts", headers);
    EXPECT_EQ(routed.status, 200);
    EXPECT_TRUE(routed.body == tsSegment(2));
    EXPECT_EQ(storage.requestCount("/bucket/m1/seg1.ts"), 1);
    EXPECT_EQ(storage.requests().back().target, "/bucket/m1/seg1.ts?X-Amz-Signature=abc");
}

TEST_F(MediaServerProxy, AGzipSegmentIsPassedOnDecoded)
{
    startServer();
    FakeReply gz;
    gz.body = tsSegment(3);
    gz.gzip = true;
    box.script("/m1/HlsHevc/seg1.ts", gz);
    const auto reply = get("/m1/HlsHevc/seg1.ts", *boxAndCloudFormat().httpHeaders);
    EXPECT_EQ(reply.status, 200);
    EXPECT_TRUE(reply.body == tsSegment(3));
    EXPECT_EQ(reply.headers.count("content-encoding"), 0u);
    EXPECT_EQ(reply.headers.at("warning"), "214 zavro-media-proxy\"GZIP decoded\"");
}

TEST_F(MediaServerSafety, TheBoxTokenReachesOnlyTheBoxAndThePlayersCredentialsNothing)
{
    startServer();
    server->setAuthHeader(MediaSource::Recorder,
                          UpstreamAuthorization{"Bearer box-token",
                                                "http://127.0.0.1:" + std::to_string(box.port())});
    FakeReply redirect;
    redirect.status = 302;
    redirect.headers = {{"location", cloud.baseUrl() + "/elsewhere/seg1.ts"}};
    box.script("/m1/HlsHevc/seg1.ts", redirect);
    FakeReply segment;
    segment.body = tsSegment(2);
    cloud.script("/elsewhere/seg1.ts", segment);
    auto headers = *boxAndCloudFormat().httpHeaders;
    headers["authorization"] = "Bearer player-secret";
    headers["cookie"] = "session=player";
    const auto reply = get("/m1/HlsHevc/seg1.ts", headers);
    EXPECT_EQ(reply.status, 200);
    ASSERT_EQ(box.totalRequests(), 1);
    EXPECT_EQ(box.requests()[0].headers.at("authorization"), "Bearer box-token");
    EXPECT_EQ(box.requests()[0].headers.count("cookie"), 0u);
    ASSERT_EQ(cloud.totalRequests(), 1);
    EXPECT_EQ(cloud.requests()[0].headers.count("authorization"), 0u);
    EXPECT_EQ(cloud.requests()[0].headers.count("cookie"), 0u);
}

TEST_F(MediaServerSafety, ARemoteHeaderNamingAForeignOriginIsNoConfiguration)
{
    startServer();
    boxAndCloudFormat(); // the builder knows the box and the cloud, not the storage
    nlohmann::json header{{"recorder", {{"baseUrl", storage.baseUrl() + "/m1/HlsHevc"}}}};
    const auto reply = get("/m1/HlsHevc/seg1.ts", {{"x-remote-urls", header.dump()}});
    EXPECT_EQ(reply.status, 404);
    EXPECT_EQ(reply.body, "No remote configuration available.");
    EXPECT_EQ(storage.totalRequests(), 0);
}

TEST_F(MediaServerSafety, AnUndecodableRemoteHeaderFailsTheRequestWithoutAnUpstreamRequest)
{
    startServer();
    boxAndCloudFormat();
    struct Case
    {
        const char *name;
        std::string header;
    };
    const Case cases[] = {
        {"not JSON", "{not json"},
        {"nested past the reader's depth", std::string(20, '[') + std::string(20, ']')},
        {"invalid UTF-8", "{\"recorder\":\"http://box/\xff\"}"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(get("/m1/HlsHevc/seg1.ts", {{"x-remote-urls", c.header}}).status, 500);
    }
    EXPECT_EQ(box.totalRequests() + cloud.totalRequests(), 0);
}

TEST_F(MediaServerSafety, RefusesForeignHostsOriginsAndUnsafePathSegments)
{
    startServer();
    const auto port = std::to_string(server->port());
    struct Case
    {
        std::string name;
        std::string head;
        std::string status;
    };
    const Case cases[] = {
        {"foreign host", "GET /m1/HlsHevc/vod.m3u8 HTTP/1.1\r\nHost: evil.test:" + port, "403"},
        {"origin",
         "GET /m1/HlsHevc/vod.m3u8 HTTP/1.1\r\nHost: localhost:" + port +
             "\r\nOrigin: http://evil.test",
         "403"},
        {"no host", "GET /m1/HlsHevc/vod.m3u8 HTTP/1.1", "403"},
        {"dot dot", "GET /m1/../vod.m3u8 HTTP/1.1\r\nHost: 127.0.0.1:" + port, "404"},
        {"encoded slash", "GET /m1/a%2Fb/vod.m3u8 HTTP/1.1\r\nHost: 127.0.0.1:" + port, "404"},
        {"encoded nul", "GET /m1/a%00/vod.m3u8 HTTP/1.1\r\nHost: 127.0.0.1:" + port, "404"},
        {"encoded dot dot", "GET /m1/%2E%2E/vod.m3u8 HTTP/1.1\r\nHost: localhost:" + port, "404"},
        {"a body",
         "GET /m1/HlsHevc/vod.m3u8 HTTP/1.1\r\nHost: 127.0.0.1:" + port + "\r\nContent-Length: 3",
         "400"},
    };
    const auto remotes = (*boxAndCloudFormat().httpHeaders)["x-remote-urls"];
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto answer = raw(QByteArray::fromStdString(c.head + "\r\nx-remote-urls: " + remotes +
                                                          "\r\nConnection: close\r\n\r\n"));
        EXPECT_TRUE(answer.startsWith(QByteArray::fromStdString("HTTP/1.1 " + c.status)))
            << answer.left(40).toStdString();
    }
    EXPECT_EQ(box.totalRequests() + cloud.totalRequests(), 0);
}

TEST_F(MediaServerProxy, BuildsPlayerUrlsAndTheRemoteHeaderOfEachSource)
{
    startServer();
    const auto format = boxAndCloudFormat();
    // Never "localhost": it may resolve to ::1 first, where any process can take the port.
    const auto base = "http://127.0.0.1:" + std::to_string(server->port());
    EXPECT_EQ(format.url, base + "/m1/HlsHevc/vod.m3u8");
    EXPECT_EQ(format.liveUrl, std::nullopt);
    const auto header = nlohmann::ordered_json::parse(format.httpHeaders->at("x-remote-urls"));
    const nlohmann::ordered_json expected = {
        {"recorder",
         {{"baseUrl", box.baseUrl() + "/m1/HlsHevc"},
          {"playlists", {{"vod.m3u8", box.baseUrl() + "/m1/HlsHevc/playlist.m3u8"}}}}},
        {"server",
         {{"baseUrl", cloud.baseUrl() + "/cdn/m1"},
          {"playlists", {{"vod.m3u8", cloud.baseUrl() + "/cdn/m1/index.m3u8"}}}}},
    };
    EXPECT_EQ(header, expected);
    EXPECT_EQ(format.httpHeaders->at("x-media-id"), "m1");
    ASSERT_EQ(format.remoteUrls.size(), 2u);
    EXPECT_EQ(format.remoteUrls[0].source, MediaSource::Recorder);

    const auto local = server->localHlsMediaFormat("m1", "HlsHevc");
    EXPECT_EQ(local.url, base + "/m1/HlsHevc/vod.m3u8");
    EXPECT_TRUE(local.remoteUrls.empty());

    const auto registry = base + "/playback/v1/h/t/archive/manifest.m3u8";
    EXPECT_TRUE(server->registeredHlsMediaFormat(registry, std::nullopt).ok());
    const auto otherPort = "http://127.0.0.1:" + std::to_string(server->port() + 1) +
                           "/playback/v1/h/t/archive/manifest.m3u8";
    EXPECT_FALSE(server->registeredHlsMediaFormat(otherPort, std::nullopt).ok());
    const auto byName = "http://localhost:" + std::to_string(server->port()) +
                        "/playback/v1/h/t/archive/manifest.m3u8";
    EXPECT_FALSE(server->registeredHlsMediaFormat(byName, std::nullopt).ok());

    // The URL as the player gets it reaches this server's own socket.
    QNetworkRequest asked(QUrl(QString::fromStdString(local.url)));
    const auto reply = collect(player.get(asked));
    EXPECT_EQ(reply.status, 404);
    EXPECT_EQ(reply.body, "No remote configuration available.");
    EXPECT_FALSE(
        server->registeredHlsMediaFormat(base + "/m1/HlsHevc/vod.m3u8", std::nullopt).ok());
}

TEST_F(MediaServerSafety, TheBoxTokenGoesOnlyWithThePlaylistsAndSegmentsTheAppNamed)
{
    startServer();
    server->setAuthHeader(MediaSource::Recorder,
                          UpstreamAuthorization{"Bearer box-token",
                                                "http://127.0.0.1:" + std::to_string(box.port())});
    const auto issued = boxAndCloudFormat().httpHeaders->at("x-remote-urls");
    const auto other = [this](const std::string &folder, const std::string &vodPlaylist = {}) {
        nlohmann::json descriptor{{"baseUrl", box.baseUrl() + folder}};
        if (!vodPlaylist.empty())
            descriptor["playlists"] = {{"vod.m3u8", box.baseUrl() + vodPlaylist}};
        return nlohmann::json{{"recorder", descriptor}}.dump();
    };
    box.script("/m1/HlsHevc/playlist.m3u8", playlistReply(vodPlaylist));
    FakeReply bytes;
    bytes.body = tsSegment(2);
    for (const char *path : {"/m1/HlsHevc/seg1.ts", "/m1/HlsHevc/info", "/api/admin/info",
                             "/api/admin/seg1.ts", "/api/admin/export.m3u8"})
        box.script(path, bytes);
    struct Case
    {
        const char *name;
        std::string header;
        std::string request;
        std::string upstream;
        bool token;
    };
    const Case cases[] = {
        {"the App's playlist", issued, "/m1/HlsHevc/vod.m3u8", "/m1/HlsHevc/playlist.m3u8", true},
        {"a segment beside it", issued, "/m1/HlsHevc/seg1.ts", "/m1/HlsHevc/seg1.ts", true},
        {"another path of the box", other("/api/admin"), "/m1/HlsHevc/info", "/api/admin/info",
         false},
        {"a segment name in another folder", other("/api/admin"), "/m1/HlsHevc/seg1.ts",
         "/api/admin/seg1.ts", false},
        {"a playlist the App never named", other("/m1/HlsHevc", "/api/admin/export.m3u8"),
         "/m2/HlsHevc/vod.m3u8", "/api/admin/export.m3u8", false},
        {"a name beside the App's playlist that is no segment", issued, "/m1/HlsHevc/info",
         "/m1/HlsHevc/info", false},
        {"a way out of the App's folder", other("/m1/HlsHevc/../../api/admin"), "/m1/HlsHevc/info",
         "/api/admin/info", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = box.requests().size();
        get(c.request, {{"x-remote-urls", c.header}});
        const auto &requests = box.requests();
        const auto reached =
            std::find_if(requests.begin() + std::ptrdiff_t(before), requests.end(),
                         [&](const RecordedRequest &r) { return r.path() == c.upstream; });
        ASSERT_NE(reached, requests.end());
        EXPECT_EQ(reached->headers.count("authorization"), c.token ? 1u : 0u);
        if (c.token) {
            EXPECT_EQ(reached->headers.at("authorization"), "Bearer box-token");
        }
    }
}

TEST_F(MediaServerSafety, MalformedOrAmbiguousHeadsAreAnswered400)
{
    startServer();
    const auto host = "Host: 127.0.0.1:" + std::to_string(server->port());
    const auto remotes = (*boxAndCloudFormat().httpHeaders)["x-remote-urls"];
    struct Case
    {
        const char *name;
        std::string headers;
    };
    const Case cases[] = {
        {"a blank before the colon of Origin", host + "\r\nOrigin : http://evil.test"},
        {"a blank before the colon of Transfer-Encoding", host + "\r\nTransfer-Encoding : chunked"},
        {"a tab inside a name", host + "\r\nx\tmedia-id: m1"},
        {"a folded line", host + "\r\nx-media-id: m1\r\n  more"},
        {"two Hosts", host + "\r\nHost: 127.0.0.1:" + std::to_string(server->port())},
        {"two Hosts of which one is foreign", host + "\r\nHost: evil.test"},
        {"two Content-Lengths", host + "\r\nContent-Length: 0\r\nContent-Length: 0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto answer = raw(QByteArray::fromStdString(
            "GET /m1/HlsHevc/vod.m3u8 HTTP/1.1\r\n" + c.headers + "\r\nx-remote-urls: " + remotes +
            "\r\nConnection: close\r\n\r\n"));
        EXPECT_TRUE(answer.startsWith("HTTP/1.1 400")) << answer.left(40).toStdString();
    }
    EXPECT_EQ(box.totalRequests() + cloud.totalRequests(), 0);
}

TEST_F(MediaServerSafety, ConnectionsPastTheCapAreRefusedWith503UntilOneCloses)
{
    startServer();
    const LoopbackLimits limits;
    // Each held connection waits for its answer: one that only stays open would make room.
    FakeReply stalled = playlistReply(vodPlaylist);
    stalled.hold = true;
    box.script("/m1/HlsHevc/playlist.m3u8", stalled);
    QByteArray head = "GET /m1/HlsHevc/vod.m3u8 HTTP/1.1\r\nHost: 127.0.0.1:" +
                      QByteArray::number(server->port()) + "\r\n";
    const auto headers = *boxAndCloudFormat().httpHeaders;
    for (const auto &[name, value] : headers)
        head += QByteArray::fromStdString(name + ": " + value) + "\r\n";
    head += "\r\n";
    LogCapture logs;
    const auto asked = [&] {
        return std::count_if(logs.records().begin(), logs.records().end(), [](const auto &r) {
            return r.message.starts_with("Requesting /m1/HlsHevc/vod.m3u8");
        });
    };
    std::vector<std::unique_ptr<QTcpSocket>> held;
    for (std::size_t i = 0; i < limits.maxConnections; ++i) {
        held.push_back(std::make_unique<QTcpSocket>());
        held.back()->connectToHost(QHostAddress::LocalHost, server->port());
        held.back()->write(head);
    }
    ASSERT_TRUE(runUntil([&] { return std::size_t(asked()) == limits.maxConnections; }));
    // Not the fixture's raw(): a refused connection may close before it is ever seen connected.
    const auto ask = [this] {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, server->port());
        socket.write("GET /m1/HlsHevc/vod.m3u8 HTTP/1.1\r\nHost: 127.0.0.1:" +
                     QByteArray::number(server->port()) + "\r\nConnection: close\r\n\r\n");
        QByteArray answer;
        QElapsedTimer waited;
        waited.start();
        while (!answer.contains("\r\n\r\n") && waited.elapsed() < 5000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            answer += socket.readAll();
        }
        return answer;
    };
    const auto refused = ask();
    EXPECT_TRUE(refused.startsWith("HTTP/1.1 503")) << refused.left(40).toStdString();
    EXPECT_TRUE(refused.toLower().contains("retry-after: 1"));

    held.front()->abort();
    held.erase(held.begin());
    QByteArray answer;
    for (int attempt = 0; attempt < 20 && !answer.startsWith("HTTP/1.1 404"); ++attempt)
        answer = ask(); // the server sees the close on a later turn of its loop
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 404")) << answer.left(40).toStdString();
    box.releaseHeld();
}

TEST_F(MediaServerSafety, HalfOpenSocketsOfAnyLocalProcessNeverKeepThePlayerOut)
{
    startServer();
    const LoopbackLimits limits;
    box.script("/m1/HlsHevc/playlist.m3u8", playlistReply(vodPlaylist));
    FakeReply segment;
    segment.body = tsSegment(2);
    box.script("/m1/HlsHevc/seg1.ts", segment);
    const auto headers = *boxAndCloudFormat().httpHeaders;
    const auto port = server->port();
    const QByteArray partialHead =
        "GET /m1/HlsHevc/seg1.ts HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) +
        "\r\nX-Pad: ";
    struct Case
    {
        const char *name;
        int sockets;
        /// Sockets opened per round of at least 120 ms: the flood stays below the accept rate,
        /// whose 503 is a protection of its own, and the listen backlog.
        int perRound;
        /// A socket the server closed is opened again, as often as this many times the sockets.
        int reopenings;
    };
    const Case cases[] = {
        {"64 sockets, opened again when closed", 64, 64, 10},
        {"2000 sockets", 2000, 40, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const int sockets = openableSockets(c.sockets);
        // Below what both ends of the flood need, the hard limit of open files scales it down.
        ASSERT_GE(sockets, int(limits.maxConnections)) << "too few open files for a flood";
        std::vector<std::unique_ptr<QTcpSocket>> flood;
        int opened = 0;
        int reopened = 0;
        const auto open = [&](std::unique_ptr<QTcpSocket> &slot) {
            slot = std::make_unique<QTcpSocket>();
            slot->connectToHost(QHostAddress::LocalHost, port);
            slot->write(partialHead);
        };
        const int rounds = std::max(15, (sockets + c.perRound - 1) / c.perRound);
        for (int round = 0; round < rounds; ++round) {
            int budget = c.perRound;
            for (auto &socket : flood) {
                if (socket->state() == QAbstractSocket::ConnectedState)
                    socket->write("a"); // a byte now and then keeps the head coming
                else if (socket->state() == QAbstractSocket::UnconnectedState && budget > 0 &&
                         reopened < c.reopenings * c.sockets) {
                    open(socket);
                    ++reopened;
                    --budget;
                }
            }
            for (; budget > 0 && opened < sockets; --budget, ++opened)
                open(flood.emplace_back());
            QElapsedTimer paced;
            paced.start();
            runUntil([&] { return paced.elapsed() >= 120; });
            EXPECT_LE(MediaServerProbe::openConnections(*server), limits.maxConnections);

            const auto path = round % 2 ? "/m1/HlsHevc/vod.m3u8" : "/m1/HlsHevc/seg1.ts";
            EXPECT_EQ(freshConnectionStatus(port, path, headers), "HTTP/1.1 200 OK")
                << "round " << round;
            EXPECT_EQ(get(path, headers).status, 200) << "round " << round;
        }
        EXPECT_EQ(opened, sockets);
    }
}
