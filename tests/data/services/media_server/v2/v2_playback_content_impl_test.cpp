/*
 * Runs the local playback server end to end: a client asks it for manifests and segments over HTTP
 * while the scripted upstreams box and cloud answer, hold or fail. A test registers a track with
 * its sources, which yields the handle used in the request paths, scripts the upstream, and
 * compares replies with what lies in the cache directory. A segment must first be listed by a
 * manifest, so tests that play one fetch the live playlist beforehand. Real time passes in
 * contentSpin, virtual time through timers. The download tests use another entry point that shares
 * fetches and cache files with the player.
 */
#include "data/services/media_server/v2/v2_playback_content_impl.h"

#include "data/services/media_server/v2/canonical_manifest_store.h"
#include "data/services/media_server/v2/hls_playlist_parser.h"
#include "data/services/media_server/v2/segment_cache_metadata_store.h"

#include "tests/data/services/media_server/media_server_fixture.h"

#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <filesystem>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono;
namespace fs = std::filesystem;

namespace {

/// Segments `from` to `to` of 2 s each, named "<n>.ts" unless a prefix makes them absolute.
std::string contentPlaylist(int from, int to, bool ended = false, const std::string &prefix = {})
{
    // contentPlaylist(3, 4) gives media sequence 3 and the entries 3.ts and 4.ts. A segment's
    // number is thus also its media sequence, and in a playlist that begins at 0, segment n starts
    // at 2n seconds.
    std::string text =
        "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:2\n#EXT-X-MEDIA-SEQUENCE:" +
        std::to_string(from) + "\n";
    for (int n = from; n <= to; ++n)
        text += "#EXTINF:2.0,\n" + prefix + std::to_string(n) + ".ts\n";
    if (ended)
        text += "#EXT-X-ENDLIST\n";
    return text;
}

FakeReply contentPlaylistReply(const std::string &text)
{
    return FakeReply{.headers = {{"content-type", "application/vnd.apple.mpegurl"}},
                     .body = QByteArray::fromStdString(text)};
}

/// Turns of the event loop for a while, or until `done`; no failure either way.
void contentSpin(
    milliseconds span, const std::function<bool()> &done = [] { return false; })
{
    const auto until = steady_clock::now() + span;
    while (steady_clock::now() < until && !done())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

/// Every regular file below a directory, relative to it.
std::vector<std::string> filesBelow(const fs::path &root)
{
    std::vector<std::string> files;
    // The error_code overloads make a missing directory give an empty list instead of an
    // exception, so a check that nothing was left behind also works when the directory was never
    // made.
    std::error_code error;
    for (fs::recursive_directory_iterator it(root, error), end; !error && it != end;
         it.increment(error)) {
        if (it->is_regular_file())
            files.push_back(fs::relative(it->path(), root).string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

/// Answers every request with a head announcing 1000 bytes, sends 900 and closes.
class ShortBodyPeer
{
public:
    ShortBodyPeer()
    {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (auto *socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    if (!socket->readAll().contains("\r\n\r\n"))
                        return;
                    ++requests;
                    socket->write("HTTP/1.1 200 OK\r\ncontent-length: 1000\r\n\r\n" +
                                  QByteArray(900, 'x'));
                    // Closes only after the pending bytes are written, so the client receives 900
                    // of the announced 1000 bytes and then the end of the connection.
                    socket->disconnectFromHost();
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    std::string baseUrl() const
    {
        return "http://127.0.0.1:" + std::to_string(m_server.serverPort());
    }

    int requests = 0;

private:
    QTcpServer m_server;
};

class V2Content : public MediaServerFixture
{
public:
    // The base fixture comes first, then the server, then the account. registerTrack names the
    // same pair, 1 and "owner-1", so the two places must be changed together.
    void SetUp() override
    {
        MediaServerFixture::SetUp();
        startServer();
        handles.activateAccount(1, "owner-1");
    }

    PlaybackSourceDescriptor boxSource() const
    {
        PlaybackSourceDescriptor source;
        source.kind = SourceKind::Recorder;
        source.manifestUri = box.baseUrl() + "/t1/vod.m3u8";
        source.liveManifestUri = box.baseUrl() + "/t1/live.m3u8";
        return source;
    }
    PlaybackSourceDescriptor cloudSource() const
    {
        PlaybackSourceDescriptor source;
        source.kind = SourceKind::Cloud;
        source.manifestUri = cloud.baseUrl() + "/t1/vod.m3u8";
        source.liveManifestUri = cloud.baseUrl() + "/t1/live.m3u8";
        return source;
    }

    void registerTrack(TrackLifecycle lifecycle, std::vector<PlaybackSourceDescriptor> sources)
    {
        VideoTrack track;
        track.trackId = "t1";
        track.lifecycle = lifecycle;
        track.sources = std::move(sources);
        handle = handles.registerTracks(1, "owner-1", {track}).handleId;
    }

    // Dereferences the lookup without a check, so it needs a registered track that still resolves.
    // Tests that switch the account take their file paths beforehand.
    RegisteredPlaybackTrack track() const { return *handles.resolve(handle, "t1"); }

    std::string manifest(const std::string &purpose, const std::string &query = {}) const
    {
        return "/playback/v1/" + handle + "/t1/" + purpose + "/manifest.m3u8" +
               (query.empty() ? "" : "?" + query);
    }
    std::string segment(int n, const std::string &query = {}) const
    {
        // The key is written as track, discontinuity and media sequence with encoded colons:
        // segment 3 of t1 becomes t1%3A0%3A3.
        return "/playback/v1/" + handle + "/t1/segments/t1%3A0%3A" + std::to_string(n) +
               (query.empty() ? "" : "?" + query);
    }

    fs::path segmentFile(int n) const
    {
        return *PlaybackCacheLayout(cacheRoot).segmentFile(track(), SegmentKey{"t1", 0, n});
    }
    fs::path trackDirectory() const
    {
        return *PlaybackCacheLayout(cacheRoot).trackDirectory(track());
    }

    /// A segment placed in the cache as a finished fetch leaves it.
    void cacheSegment(int n, const QByteArray &bytes)
    {
        const auto file = segmentFile(n);
        fs::create_directories(file.parent_path());
        QFile out(QString::fromStdString(file.string()));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        // Closed before hashing, since bytes still in the buffer would be missing from the digest.
        out.close();
        SegmentCacheMetadata record{SegmentKey{"t1", 0, n}, bytes.size(),
                                    *SegmentCacheMetadataStore::sha256Of(file),
                                    SegmentPersistenceStatus::Ephemeral};
        ASSERT_TRUE(runTask(SegmentCacheMetadataStore().writeAtomic(file, record)).ok());
    }

    /// Turns of the loop with virtual time moving on, until `done` or a bound.
    bool advanceUntil(const std::function<bool()> &done)
    {
        // At most 400 rounds of 250 ms, so up to 100 s of virtual time in about 8 s of real time.
        // The short spin lets network events follow each timer step.
        for (int i = 0; i < 400 && !done(); ++i) {
            timers->advance(250ms);
            contentSpin(20ms, done);
        }
        return done();
    }

    std::string handle;
};

} // namespace

TEST_F(V2Content, TheBoxServesThePlaylistWithLocalSegmentsAndTheCloudIsNeverAsked)
{
    // The cloud is listed first and has a live playlist scripted, so its zero requests show that
    // the box is not chosen merely for its place in the list.
    registerTrack(TrackLifecycle::Growing, {cloudSource(), boxSource()});
    box.script("/t1/live.m3u8", contentPlaylistReply(contentPlaylist(3, 4)));
    box.script("/t1/vod.m3u8", contentPlaylistReply(contentPlaylist(0, 4)));
    cloud.script("/t1/live.m3u8", contentPlaylistReply(contentPlaylist(3, 4)));

    auto live = get(manifest("live"));
    EXPECT_EQ(live.status, 200);
    EXPECT_EQ(live.headers["content-type"], "application/vnd.apple.mpegurl");
    EXPECT_EQ(live.headers["cache-control"], "no-cache");
    // The references go up one level because the manifest sits below t1/live/; from there
    // ../segments/ resolves to t1/segments/, the path that segment() builds.
    EXPECT_EQ(live.body.toStdString(), "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:2\n"
                                       "#EXT-X-MEDIA-SEQUENCE:3\n"
                                       "#EXTINF:2.0,\n../segments/t1%3A0%3A3.ts\n"
                                       "#EXTINF:2.0,\n../segments/t1%3A0%3A4.ts\n");

    // The archive is the canonical manifest: the live playlist's segments merged with the
    // archive's, ended although the track still grows.
    auto archive = get(manifest("archive", "command_scope=1&command_generation=2"));
    EXPECT_EQ(archive.status, 200);
    const auto body = archive.body.toStdString();
    // The command in the manifest request is carried over to the segment URIs, so a later segment
    // request names the command it belongs to.
    EXPECT_TRUE(body.ends_with("../segments/t1%3A0%3A4.ts?command_scope=1&command_generation=2\n"
                               "#EXT-X-ENDLIST\n"))
        << body;
    EXPECT_NE(body.find("../segments/t1%3A0%3A0.ts?"), std::string::npos) << body;
    EXPECT_EQ(cloud.totalRequests(), 0);
    EXPECT_TRUE(fs::exists(trackDirectory() / PlaybackCacheLayout::canonicalManifestName));
}

TEST_F(V2Content, SegmentUrisCarryConsumerAndCommandInOrder)
{
    const SegmentKey key{"a b", 1, 7};
    struct Case
    {
        SegmentFetchConsumer consumer;
        std::optional<PlaybackCommandToken> token;
        std::string uri;
    };
    // Only the mirror is named; the primary renderer is what a URI without a consumer means. The
    // token follows the consumer, and generation 0 is written out rather than treated as no token.
    const Case cases[] = {
        {SegmentFetchConsumer::PrimaryRenderer, std::nullopt, "../segments/a%20b%3A1%3A7.ts"},
        {SegmentFetchConsumer::PresentationMirror, std::nullopt,
         "../segments/a%20b%3A1%3A7.ts?consumer=presentationMirror"},
        {SegmentFetchConsumer::PresentationMirror, PlaybackCommandToken{2, 5},
         "../segments/a%20b%3A1%3A7.ts?consumer=presentationMirror&command_scope=2&"
         "command_generation=5"},
        {SegmentFetchConsumer::PrimaryRenderer, PlaybackCommandToken{1, 0},
         "../segments/a%20b%3A1%3A7.ts?command_scope=1&command_generation=0"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(V2PlaybackContentImpl::localSegmentReference(key, c.consumer, c.token), c.uri);

    // Compared fully encoded, so that a signature's %2B turned into a plain plus would be noticed.
    EXPECT_EQ(
        V2PlaybackContentImpl::liveManifestUri(QUrl("https://cdn.test/v/t1/index.m3u8?sig=a%2Bb"))
            .toString(QUrl::FullyEncoded)
            .toStdString(),
        "https://cdn.test/v/t1/live.m3u8?sig=a%2Bb");
    // Without a path there is no last segment to replace, and the address comes back unchanged.
    EXPECT_EQ(V2PlaybackContentImpl::liveManifestUri(QUrl("https://cdn.test?sig=1")),
              QUrl("https://cdn.test?sig=1"));
}

TEST_F(V2Content, ARefusedGrantIsRenewedOnceAndTheLiveGrantNamesLiveM3u8WithItsQuery)
{
    int issued = 0;
    // Each grant has its own number in path and signature, so the requests show which grant was
    // used, and issued shows how often one was asked for.
    playbackGrant = [&](const std::string &trackId) -> std::optional<std::string> {
        ++issued;
        const auto n = std::to_string(issued);
        return cloud.baseUrl() + "/g" + n + "/" + trackId + "/index.m3u8?sig=" + n;
    };
    auto source = cloudSource();
    source.usesGrant = true;
    // With no live address given, the server has to derive it from the grant.
    source.liveManifestUri.reset();
    registerTrack(TrackLifecycle::Growing, {source});

    // The first grant is refused: one renewal, and the renewed grant answers.
    cloud.script("/g1/t1/index.m3u8", FakeReply{.status = 404});
    cloud.script("/g2/t1/index.m3u8", contentPlaylistReply(contentPlaylist(0, 2)));
    EXPECT_EQ(get(manifest("archive")).status, 200);
    EXPECT_EQ(cloud.requestCount("/g1/t1/index.m3u8"), 1);
    EXPECT_EQ(cloud.requestCount("/g2/t1/index.m3u8"), 1);

    // Live asks the current grant with its last segment replaced, the signature kept.
    cloud.script("/g2/t1/live.m3u8", contentPlaylistReply(contentPlaylist(1, 2)));
    EXPECT_EQ(get(manifest("live")).status, 200);
    ASSERT_FALSE(cloud.requests().empty());
    // Still grant 2: a grant that has worked is kept for the next request.
    EXPECT_EQ(cloud.requests().back().target, "/g2/t1/live.m3u8?sig=2");

    // Refused again after the renewal: the source fails, nothing is asked a third time.
    cloud.script("/g2/t1/index.m3u8", FakeReply{.status = 404});
    cloud.script("/g3/t1/index.m3u8", FakeReply{.status = 403});
    // The two requests counted from here are grant 2, now refused, and its renewal, grant 3. The
    // 403 counts as a refusal just like the 404.
    const auto before = cloud.totalRequests();
    auto refused = get(manifest("archive"));
    EXPECT_EQ(refused.status, 503);
    EXPECT_EQ(refused.headers["x-zavro-playback-failure"], "manifest-wait");
    EXPECT_EQ(cloud.totalRequests() - before, 2);
    EXPECT_EQ(issued, 3);
}

TEST_F(V2Content, WithoutSourcesTheCachedIslandsPlayWithTheirOriginAndAGapWaits)
{
    registerTrack(TrackLifecycle::Finalized, {});
    // The address on port 1 serves only as a base for resolving names; the track has no sources,
    // so nothing is to be fetched from it.
    const auto canonical = HlsPlaylistParser::parse(contentPlaylist(0, 20, true),
                                                    QUrl("http://127.0.0.1:1/t1/vod.m3u8"), "t1");
    ASSERT_TRUE(canonical.ok());
    const auto stored = runTask(CanonicalManifestStore(PlaybackCacheLayout(cacheRoot))
                                    .mergeAndPersist(
                                        *canonical, [] { return true; }, track()));
    ASSERT_TRUE(stored.ok() && *stored);
    EXPECT_FALSE(server->v2Handler().hasLocalSnapshot("t1"));
    // Segments 0 to 9 and 15 to 20 are cached, leaving a gap at 10 to 14. At 2 s each, the islands
    // cover 0 to 20 s and 30 to 42 s. The manifest alone did not count as a snapshot; these files
    // make it one.
    for (int n = 0; n <= 20; ++n) {
        if (n <= 9 || n >= 15)
            cacheSegment(n, tsSegment(2));
    }
    EXPECT_TRUE(server->v2Handler().hasLocalSnapshot("t1"));

    struct Case
    {
        std::string query;
        int status;
        std::string originKey;
        std::string offset;
        std::string duration;
    };
    // The latest island starts at 15 * 2 s = 30 s and lasts 6 * 2 s = 12 s. Position 5 s falls in
    // segment 2 and so in the first island, which is also the choice without a query. Position 24
    // s falls in segment 12, inside the gap, so the caller is told to wait.
    const Case cases[] = {
        {"island=latest", 200, "t1:0:15", "30000000", "12000000"},
        {"position_us=5000000", 200, "t1:0:0", "0", "20000000"},
        {"", 200, "t1:0:0", "0", "20000000"},
        {"position_us=24000000", 503, "", "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.query);
        auto reply = get(manifest("archive", c.query));
        EXPECT_EQ(reply.status, c.status);
        if (c.status != 200) {
            EXPECT_EQ(reply.body, "manifest unavailable");
            EXPECT_EQ(reply.headers["x-zavro-playback-failure"], "manifest-wait");
            continue;
        }
        EXPECT_EQ(reply.headers["x-zavro-playback-origin-key"], c.originKey);
        EXPECT_EQ(reply.headers["x-zavro-playback-origin-offset-us"], c.offset);
        EXPECT_EQ(reply.headers["x-zavro-playback-view-duration-us"], c.duration);
        EXPECT_TRUE(reply.body.endsWith("#EXT-X-ENDLIST\n"));
    }
}

TEST_F(V2Content, TwoPlayersShareOneUpstreamFetchAndTheCopyIsEphemeral)
{
    registerTrack(TrackLifecycle::Growing, {boxSource()});
    const auto bytes = tsSegment(20);
    box.script("/t1/live.m3u8", contentPlaylistReply(contentPlaylist(0, 1)));
    // Held, so that the first request is still open when the second player asks.
    box.script("/t1/0.ts", FakeReply{.body = bytes, .hold = true});

    // Until a playlist lists it, the segment is unknown.
    EXPECT_EQ(get(segment(0)).body, "unknown segment");
    ASSERT_EQ(get(manifest("live")).status, 200);

    auto *first = send(segment(0), {});
    auto *second = send(segment(0), {});
    ASSERT_TRUE(runUntil([&] { return box.requestCount("/t1/0.ts") == 1; }));
    // Gives the second request time to reach the server, and an unwanted second upstream fetch
    // time to show itself, before the answer is released.
    contentSpin(100ms);
    box.releaseHeld();
    for (auto *reply : {first, second}) {
        auto answer = collect(reply);
        EXPECT_EQ(answer.status, 200);
        EXPECT_EQ(answer.headers["content-type"], "video/mp2t");
        EXPECT_EQ(answer.body, bytes);
    }
    EXPECT_EQ(box.requestCount("/t1/0.ts"), 1);
    const auto sidecar = SegmentCacheMetadataStore::readSync(segmentFile(0));
    ASSERT_TRUE(sidecar);
    EXPECT_EQ(sidecar->persistenceStatus, SegmentPersistenceStatus::Ephemeral);
    EXPECT_EQ(sidecar->length, bytes.size());
    // An exact list, so a temporary file left by the download would fail here.
    EXPECT_EQ(filesBelow(segmentFile(0).parent_path()),
              (std::vector<std::string>{"0.ts", "0.ts.metadata-v1.json"}));

    // Served from the cache now.
    EXPECT_EQ(get(segment(0)).body, bytes);
    EXPECT_EQ(box.requestCount("/t1/0.ts"), 1);
}

TEST_F(V2Content, ABrokenCacheEntryIsDeletedAndFetchedAnew)
{
    registerTrack(TrackLifecycle::Growing, {boxSource()});
    // Three fills tell the copies apart: 'n' comes from the upstream, 'o' is in the cache and 'p'
    // is the damage.
    const auto bytes = tsSegment(4, 'n');
    box.script("/t1/live.m3u8", contentPlaylistReply(contentPlaylist(0, 1)));
    box.script("/t1/0.ts", FakeReply{.body = bytes});
    ASSERT_EQ(get(manifest("live")).status, 200);

    struct Case
    {
        const char *name;
        std::function<void()> breakIt;
    };
    const Case cases[] = {
        {"no sidecar", [&] { fs::remove(SegmentCacheMetadataStore::fileFor(segmentFile(0))); }},
        {"another media sequence",
         [&] {
             // The digest fits the file; the key is what is wrong, with sequence 1 recorded beside
             // segment 0.
             SegmentCacheMetadata other{SegmentKey{"t1", 0, 1}, 4 * 188,
                                        *SegmentCacheMetadataStore::sha256Of(segmentFile(0)),
                                        SegmentPersistenceStatus::Ephemeral};
             ASSERT_TRUE(
                 runTask(SegmentCacheMetadataStore().writeAtomic(segmentFile(0), other)).ok());
         }},
        {"other bytes",
         [&] {
             QFile file(QString::fromStdString(segmentFile(0).string()));
             ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
             // Only the fill differs from the cached copy, so the digest has to reveal the change.
             file.write(tsSegment(4, 'p'));
         }},
    };
    int expected = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        cacheSegment(0, tsSegment(4, 'o'));
        c.breakIt();
        auto reply = get(segment(0));
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(reply.body, bytes);
        // One more upstream request per case: the broken entry must not be served, and the valid
        // one left by the previous case has been overwritten by cacheSegment.
        EXPECT_EQ(box.requestCount("/t1/0.ts"), ++expected);
        EXPECT_TRUE(SegmentCacheMetadataStore::isValidSegment(segmentFile(0), {"t1", 0, 0}));
    }
}

TEST_F(V2Content, AShortBodyLeavesNoFileAndTheRequestWaits)
{
    ShortBodyPeer shortPeer;
    registerTrack(TrackLifecycle::Growing, {boxSource()});
    // The prefix makes the segment addresses absolute, so the playlist comes from the box and the
    // bodies from the short peer.
    box.script("/t1/live.m3u8",
               contentPlaylistReply(contentPlaylist(0, 1, false, shortPeer.baseUrl() + "/")));
    ASSERT_EQ(get(manifest("live")).status, 200);

    auto *pending = send(segment(0), {});
    // Virtual time is moved on so that waits inside the server can run out without a real delay.
    ASSERT_TRUE(advanceUntil([&] { return pending->isFinished(); }));
    auto reply = collect(pending);
    EXPECT_EQ(reply.status, 503);
    EXPECT_EQ(reply.body, "segment temporarily unavailable");
    EXPECT_EQ(reply.headers["x-zavro-playback-failure"], "segment-wait");
    EXPECT_EQ(reply.headers["retry-after"], "1");
    // A lower bound, because the number of tries within the wait is not fixed here.
    EXPECT_GE(shortPeer.requests, 1);
    const auto left = filesBelow(trackDirectory());
    EXPECT_EQ(left, (std::vector<std::string>{PlaybackCacheLayout::canonicalManifestName.data()}));
}

TEST_F(V2Content, DestroyingTheServerWhileTheBoxIsSlowEndsItsRequestsCleanly)
{
    struct Case
    {
        const char *name;
        const char *path;
        FakeReply reply;
    };
    const Case cases[] = {
        {"the playlist's head is late", "/t1/live.m3u8", FakeReply{.hold = true}},
        {"the segment's body is half sent", "/t1/0.ts",
         FakeReply{.body = tsSegment(8), .firstBodyBytes = 188}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The previous case destroyed the server, so the fixture is set up again. An ASSERT that
        // fails in SetUp only returns from SetUp, hence the check afterwards.
        if (!server) {
            SetUp();
            ASSERT_FALSE(HasFatalFailure());
        }
        registerTrack(TrackLifecycle::Growing, {boxSource()});
        box.script("/t1/live.m3u8", contentPlaylistReply(contentPlaylist(0, 1)));
        box.script(c.path, c.reply);
        const bool segment = std::string_view(c.path) == "/t1/0.ts";
        if (segment) {
            ASSERT_EQ(get(manifest("live")).status, 200);
        }
        const int before = box.requestCount(c.path);
        auto *pending = send(segment ? this->segment(0) : manifest("live"), {});
        ASSERT_TRUE(runUntil([&] { return box.requestCount(c.path) == before + 1; }));
        contentSpin(50ms);

        // The upstream request is open at this moment. The steps below fire timers and deliver the
        // held data, and the case passes if nothing crashes; the client's own answer is not
        // checked.
        server.reset();
        // Whatever still waits on the upstream resumes now and must find nothing freed.
        timers->advance(minutes{1});
        box.releaseHeld();
        box.releaseBodies();
        contentSpin(200ms, [&] { return pending->isFinished(); });
        contentSpin(50ms);
        pending->abort();
        pending->deleteLater();
        contentSpin(20ms);
    }
}

TEST_F(V2Content, AnAccountSwitchDuringAFetchLeavesNoSegment)
{
    registerTrack(TrackLifecycle::Growing, {boxSource()});
    box.script("/t1/live.m3u8", contentPlaylistReply(contentPlaylist(0, 1)));
    box.script("/t1/0.ts", FakeReply{.body = tsSegment(8), .firstBodyBytes = 188});
    ASSERT_EQ(get(manifest("live")).status, 200);
    // Taken before the switch, because track() needs the handle to resolve.
    const auto file = segmentFile(0);

    auto *pending = send(segment(0), {});
    ASSERT_TRUE(runUntil([&] { return box.requestCount("/t1/0.ts") == 1; }));
    // Lets the first 188 bytes arrive, so the account changes in the middle of the body.
    contentSpin(100ms);
    handles.activateAccount(2, "owner-2");
    box.releaseBodies();
    auto reply = collect(pending);
    EXPECT_EQ(reply.status, 503);
    contentSpin(100ms);
    // Neither the segment, its sidecar nor a partial file may remain of what the former account
    // was fetching.
    EXPECT_EQ(filesBelow(file.parent_path()), std::vector<std::string>{});
}

TEST_F(V2Content, ASupersededCommandAnswersItsWaitingSegmentAndStopsTheDownload)
{
    registerTrack(TrackLifecycle::Growing, {boxSource()});
    box.script("/t1/live.m3u8", contentPlaylistReply(contentPlaylist(0, 1)));
    box.script("/t1/0.ts", FakeReply{.body = tsSegment(8), .hold = true});
    // This manifest makes generation 0 current; the one requested below for generation 1
    // supersedes it within the same scope.
    ASSERT_EQ(get(manifest("live", "command_scope=1&command_generation=0")).status, 200);

    auto *pending = send(segment(0, "command_scope=1&command_generation=0"), {});
    ASSERT_TRUE(runUntil([&] { return box.requestCount("/t1/0.ts") == 1; }));
    ASSERT_EQ(get(manifest("live", "command_scope=1&command_generation=1")).status, 200);
    // The box is still holding its answer, so this reply comes from the newer command and not from
    // the upstream.
    auto reply = collect(pending);
    EXPECT_EQ(reply.status, 503);
    EXPECT_EQ(reply.headers["x-zavro-playback-failure"], "segment-wait");
    // The waiting request was the only holder of the fetch, so the connection to the box is
    // dropped as well.
    EXPECT_TRUE(runUntil([&] { return box.abandonedRequests() == 1; }));
    EXPECT_FALSE(fs::exists(segmentFile(0)));
}

namespace {

V2DownloadSourceUri fixedUri(std::optional<std::string> uri)
{
    return [uri]() -> QCoro::Task<std::optional<QUrl>> {
        // The coroutine is an inner lambda without captures that takes the text by value. Captures
        // live in the closure, which may be gone when a coroutine resumes, while parameters are
        // kept in its frame.
        return [](std::optional<std::string> text) -> QCoro::Task<std::optional<QUrl>> {
            if (!text)
                co_return std::nullopt;
            co_return QUrl(QString::fromStdString(*text));
        }(uri);
    };
}

// The outer optional stays empty until the download has ended, which lets a test poll it. The
// inner one is the server's answer, where nullopt means that it does not take the segment. Both
// server and out must outlive the task.
QCoro::Task<> downloadInto(MediaServerImpl *server, std::shared_ptr<HttpCancelToken> cancel,
                           V2DownloadSourceUri uri, std::string reference,
                           std::optional<std::optional<V2DownloadSegmentResult>> *out)
{
    auto download = server->downloadRegisteredSegment(
        std::move(cancel), {}, std::move(uri), std::move(reference), SourceKind::Recorder, "t1");
    out->emplace(co_await std::move(download));
}

} // namespace

TEST_F(V2Content, SegmentReferencesMatchByTheirFileName)
{
    // In the first case the name is taken from the path parameter, not from "sign", the address's
    // own last part. Percent encoding is undone, so "7%20b.ts" becomes "7 b.ts".
    const std::pair<std::string, std::string> cases[] = {
        {"https://cdn.test/sign?path=%2Fv%2Ft1%2F7.ts&sig=abc", "7.ts"},
        {"https://cdn.test/v/t1/7.ts?sig=abc", "7.ts"},
        {"7.ts", "7.ts"},
        {"dir/7%20b.ts", "7 b.ts"},
        {"", ""},
    };
    for (const auto &[reference, identity] : cases)
        EXPECT_EQ(V2PlaybackContentImpl::segmentIdentity(reference), identity) << reference;
}

TEST_F(V2Content, ADownloadOfACachedSegmentKeepsItOnlyWithACapability)
{
    registerTrack(TrackLifecycle::Growing, {boxSource()});
    const auto bytes = tsSegment(6);
    box.script("/t1/live.m3u8", contentPlaylistReply(contentPlaylist(0, 1)));
    box.script("/t1/0.ts", FakeReply{.body = bytes});
    ASSERT_EQ(get(manifest("live")).status, 200);
    ASSERT_EQ(get(segment(0)).body, bytes);
    const auto uri = box.baseUrl() + "/dl/0.ts";

    int progressed = 0;
    const auto download = [&](std::optional<std::string> source, std::string reference,
                              std::string trackId) {
        return runTask(server->downloadRegisteredSegment(
            nullptr, [&] { ++progressed; }, fixedUri(std::move(source)), std::move(reference),
            SourceKind::Recorder, std::move(trackId)));
    };
    // An unknown track, or a file name the playlist does not list, gives nullopt. A known segment
    // without a source address gives an error instead, even though its bytes are already cached.
    EXPECT_EQ(download(uri, "0.ts", "t9"), std::nullopt);
    EXPECT_EQ(download(uri, "https://box.test/other/9.ts", "t1"), std::nullopt);
    EXPECT_EQ(download(std::nullopt, "0.ts", "t1"),
              (V2DownloadSegmentResult{std::nullopt, "download capability was rejected"}));
    EXPECT_EQ(SegmentCacheMetadataStore::readSync(segmentFile(0))->persistenceStatus,
              SegmentPersistenceStatus::Ephemeral);
    EXPECT_EQ(progressed, 0);

    // Host and query differ from the playlist's, but the file name 0.ts matches. The cached copy
    // is promoted, and the progress callback runs once.
    EXPECT_EQ(download(uri, "https://box.test/t1/0.ts?token=x", "t1"),
              (V2DownloadSegmentResult{bytes.size(), std::nullopt}));
    EXPECT_EQ(progressed, 1);
    EXPECT_EQ(SegmentCacheMetadataStore::readSync(segmentFile(0))->persistenceStatus,
              SegmentPersistenceStatus::Persistent);
    // The capability is asked for but its address is not used, since the cached copy is enough.
    // The single request to /t1/0.ts came from the player.
    EXPECT_EQ(box.requestCount("/dl/0.ts"), 0);
    EXPECT_EQ(box.requestCount("/t1/0.ts"), 1);
}

TEST_F(V2Content, ADownloadAndAPlayerShareOneFetchAndACancelledDownloadLeavesThePlayerIt)
{
    registerTrack(TrackLifecycle::Growing, {boxSource()});
    const auto bytes = tsSegment(6);
    box.script("/t1/live.m3u8", contentPlaylistReply(contentPlaylist(0, 1)));
    box.script("/dl/0.ts", FakeReply{.body = bytes, .hold = true});
    ASSERT_EQ(get(manifest("live")).status, 200);

    // The download starts the fetch at the URI it names; the player joins it.
    const auto cancel = std::make_shared<HttpCancelToken>();
    std::optional<std::optional<V2DownloadSegmentResult>> cancelled;
    auto first = downloadInto(server.get(), cancel, fixedUri(box.baseUrl() + "/dl/0.ts"), "0.ts",
                              &cancelled);
    // Waits for the fetch to start before the player asks; otherwise the player could start it at
    // the playlist's address.
    ASSERT_TRUE(runUntil([&] { return box.requestCount("/dl/0.ts") == 1; }));
    auto *player = send(segment(0), {});
    contentSpin(100ms);
    // The player still holds the fetch, so only this download ends, and it does so while the box
    // is still holding the answer.
    cancel->cancel();
    ASSERT_TRUE(runUntil([&] { return cancelled.has_value(); }));
    EXPECT_EQ(*cancelled, (V2DownloadSegmentResult{std::nullopt, "download consumer cancelled"}));

    std::optional<std::optional<V2DownloadSegmentResult>> joined;
    auto second =
        downloadInto(server.get(), nullptr, fixedUri(box.baseUrl() + "/dl/0.ts"), "0.ts", &joined);
    // Lets the second download join while the answer is held; later it might find a finished file
    // instead of a running fetch.
    contentSpin(100ms);
    box.releaseHeld();
    EXPECT_EQ(collect(player).body, bytes);
    ASSERT_TRUE(runUntil([&] { return joined.has_value(); }));
    EXPECT_EQ(*joined, (V2DownloadSegmentResult{bytes.size(), std::nullopt}));
    EXPECT_EQ(box.requestCount("/dl/0.ts"), 1);
    EXPECT_EQ(box.requestCount("/t1/0.ts"), 0);
    // Persistent because of the second download; the player alone would have left the copy
    // ephemeral.
    EXPECT_EQ(SegmentCacheMetadataStore::readSync(segmentFile(0))->persistenceStatus,
              SegmentPersistenceStatus::Persistent);
}

TEST_F(V2Content, AnAccountSwitchBeforeThePromotionRejectsTheDownloadAndLeavesTheCopy)
{
    registerTrack(TrackLifecycle::Growing, {boxSource()});
    const auto bytes = tsSegment(6);
    box.script("/t1/live.m3u8", contentPlaylistReply(contentPlaylist(0, 1)));
    box.script("/t1/0.ts", FakeReply{.body = bytes});
    ASSERT_EQ(get(manifest("live")).status, 200);
    ASSERT_EQ(get(segment(0)).body, bytes);
    const auto file = segmentFile(0);

    // The engine's capability ask is where the account changes.
    auto *registry = &handles;
    // The outer lambda is a plain function, so the switch takes effect as soon as the server calls
    // it, before the inner coroutine that yields the address is created.
    V2DownloadSourceUri switching = [registry]() -> QCoro::Task<std::optional<QUrl>> {
        registry->activateAccount(2, "owner-2");
        return [](QUrl uri) -> QCoro::Task<std::optional<QUrl>> {
            co_return uri;
        }(QUrl("http://127.0.0.1:1/dl/0.ts"));
    };
    int progressed = 0;
    EXPECT_EQ(runTask(server->downloadRegisteredSegment(
                  nullptr, [&] { ++progressed; }, switching, "0.ts", SourceKind::Recorder, "t1")),
              (V2DownloadSegmentResult{std::nullopt, "download capability was rejected"}));
    EXPECT_EQ(progressed, 0);
    // Unlike a change while the promotion is writing, a switch before it leaves both files in
    // place.
    EXPECT_EQ(filesBelow(file.parent_path()),
              (std::vector<std::string>{"0.ts", "0.ts.metadata-v1.json"}));
    EXPECT_EQ(SegmentCacheMetadataStore::readSync(file)->persistenceStatus,
              SegmentPersistenceStatus::Ephemeral);
}

TEST_F(V2Content, ALiveReloadWritesOnlyTheSegmentItAddsAndLeavesSidecarsAlone)
{
    registerTrack(TrackLifecycle::Growing, {boxSource()});
    box.script("/t1/vod.m3u8", contentPlaylistReply(contentPlaylist(0, 9)));
    ASSERT_EQ(get(manifest("archive")).status, 200);
    // Segment 7 lies in all three live windows, 5 to 10, 6 to 11 and 7 to 12, so a reload that
    // touched the sidecars of known segments would change this one.
    cacheSegment(7, QByteArray(188, 'v'));
    const auto manifestFile = trackDirectory() / PlaybackCacheLayout::canonicalManifestName;
    const auto appended = fs::path(manifestFile.string() + ".appended");
    const auto sidecar = SegmentCacheMetadataStore::fileFor(segmentFile(7));
    const auto read = [](const fs::path &file) {
        QFile in(QString::fromStdString(file.string()));
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray{};
    };
    const auto stored = read(manifestFile);
    const auto sidecarBytes = read(sidecar);
    const auto sidecarTime = fs::last_write_time(sidecar);

    // Each reload brings one new segment; the window repeats five known ones.
    for (int head = 10; head <= 12; ++head) {
        box.script("/t1/live.m3u8", contentPlaylistReply(contentPlaylist(head - 5, head)));
        ASSERT_EQ(get(manifest("live")).status, 200);
        ASSERT_EQ(get(manifest("live")).status, 200); // nothing new: nothing written
    }
    EXPECT_EQ(read(manifestFile), stored);
    const auto lines = read(appended).split('\n');
    // Each added segment takes one line, here for 10, 11 and 12. Empty pieces are left out because
    // a final line break makes split() return one.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const auto &l) { return !l.isEmpty(); }),
              3);
    EXPECT_EQ(read(sidecar), sidecarBytes);
    EXPECT_EQ(fs::last_write_time(sidecar), sidecarTime);

    // What the store reads back is the whole track, and so is the archive served from it.
    const auto loaded =
        runTask(CanonicalManifestStore(PlaybackCacheLayout(cacheRoot)).load(track()));
    ASSERT_TRUE(loaded);
    // Segments 0 to 12 make 13, and the last one starts at 12 * 2 s = 24 s.
    ASSERT_EQ(loaded->segments.size(), 13u);
    EXPECT_EQ(loaded->segments.back().mediaPosition, seconds{24});
    const auto archive = get(manifest("archive")).body.toStdString();
    EXPECT_NE(archive.find("../segments/t1%3A0%3A12.ts\n#EXT-X-ENDLIST\n"), std::string::npos)
        << archive;
}
