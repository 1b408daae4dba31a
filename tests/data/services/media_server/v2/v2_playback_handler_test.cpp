/*
 * Drives the playback handler, mostly over HTTP, with fake peers in place of the box and the cloud
 * and a recording content object behind the routes. SetUp activates an account and registers two
 * tracks, and the tests build their paths from the handle that registration returned. A request
 * that passes the handler's checks lands in a shared log, where tests read the parsed fields and
 * the cancel token given to a segment. Manifest requests start commands and segment requests join
 * them, so the order of calls inside a test matters.
 */
#include "data/services/media_server/v2/v2_playback_handler.h"

#include "data/services/media_server/upstream_client.h"
#include "data/services/remote/http_client.h"

#include "tests/data/services/media_server/media_server_fixture.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono;

namespace {

/// What the routes handed on, and a gate that holds segment answers back.
struct ContentLog
{
    // Kept in arrival order, so an index picks the nth accepted request. Requests the handler
    // refuses by itself add nothing here.
    std::vector<V2ManifestRequest> manifests;
    std::vector<V2SegmentRequest> segments;
    // Null lets segments answer at once. When set, a segment request is logged first and then
    // suspends until a test completes the outcome.
    std::shared_ptr<SharedOutcome<bool>> segmentGate;
    // Counts forgetAccount calls. An account change and a quiesce are each expected to cause
    // exactly one.
    int forgotten = 0;
};

// Answers manifests and segments with 200 and a fixed body, so any other status seen in a test
// comes from the handler itself. The log is shared because setContent takes ownership of this
// object while the test still has to read what was recorded.
class RecordingContent final : public V2PlaybackContent
{
public:
    explicit RecordingContent(std::shared_ptr<ContentLog> log) : m_log(std::move(log)) {}

    QCoro::Task<MediaResponse> manifest(V2ManifestRequest request) override
    {
        m_log->manifests.push_back(request);
        co_return MediaResponse::text(200, "#EXTM3U\n");
    }
    QCoro::Task<MediaResponse> segment(V2SegmentRequest request) override
    {
        // Copied into the coroutine frame so that nothing of this object is needed after the
        // suspension below.
        const auto log = m_log;
        // Logged before the wait, so a test can tell that a request has arrived while its answer
        // is still held back.
        log->segments.push_back(request);
        // The copy keeps the outcome alive until this request resumes, even if the log's pointer
        // is replaced meanwhile.
        if (const auto gate = log->segmentGate)
            co_await SharedOutcome<bool>::wait(gate);
        co_return MediaResponse::text(200, "ts");
    }
    bool hasLocalSnapshot(const std::string &) const override { return false; }
    void forgetAccount() override { ++m_log->forgotten; }
    QCoro::Task<> quiesce() override { co_return; }

private:
    std::shared_ptr<ContentLog> m_log;
};

// The finished lifecycle matters for the cloud policy test, since permission to use mobile data is
// checked for finished tracks but not for growing ones. Without sources the track can still be
// registered and addressed.
VideoTrack videoTrack(const std::string &id, std::vector<PlaybackSourceDescriptor> sources = {})
{
    VideoTrack track;
    track.trackId = id;
    track.lifecycle = TrackLifecycle::Finalized;
    track.sources = std::move(sources);
    return track;
}

class V2Routes : public MediaServerFixture
{
public:
    void SetUp() override
    {
        MediaServerFixture::SetUp();
        startServer();
        // The same epoch and owner go to registerTracks, so the handle belongs to the active
        // account. Activating epoch 2 later makes its routes answer 404.
        handles.activateAccount(1, "owner-1");
        // The second id holds a space and a slash. It shows that the path is split before it is
        // percent-decoded: "a%20b%2Fc" must arrive as one id.
        registration = handles.registerTracks(
            1, "owner-1", {videoTrack("t1", {recorder()}), videoTrack("a b/c")});
        server->v2Handler().setContent(std::make_unique<RecordingContent>(log));
        handle = registration.handleId;
    }

    // The uri uses the fake box's own base URL, which gives the source the same origin that the
    // box token is bound to in the credentials test.
    PlaybackSourceDescriptor recorder() const
    {
        PlaybackSourceDescriptor source;
        source.kind = SourceKind::Recorder;
        source.manifestUri = box.baseUrl() + "/t1/vod.m3u8";
        return source;
    }

    // An empty query drops the "?" as well. The purpose goes into the path unescaped, so callers
    // pass plain words such as "live" or "archive".
    std::string manifest(const std::string &query = {}, const std::string &purpose = "live") const
    {
        return "/playback/v1/" + handle + "/t1/" + purpose + "/manifest.m3u8" +
               (query.empty() ? "" : "?" + query);
    }
    // The key is t1:0:5 with its colons escaped. Its first part repeats the track id of the path,
    // and the route table shows that a mismatch is refused.
    std::string segment(const std::string &query = {}) const
    {
        return "/playback/v1/" + handle + "/t1/segments/t1%3A0%3A5" +
               (query.empty() ? "" : "?" + query);
    }

    // Checks the whole answer because the status alone is ambiguous: a manifest that has to wait
    // also gives 503 with retry-after 1, but under another failure name and without cache-control.
    // A missing header makes at() throw, which fails the test too.
    static void expectSuperseded(const PlayerReply &reply)
    {
        EXPECT_EQ(reply.status, 503);
        EXPECT_EQ(reply.body, "playback command superseded");
        EXPECT_EQ(reply.headers.at("retry-after"), "1");
        EXPECT_EQ(reply.headers.at("x-zavro-playback-failure"), "command-superseded");
        EXPECT_EQ(reply.headers.at("cache-control"), "no-cache");
    }

    // Null means either that no segment was logged or that the last one carried no command.
    // Holding the returned pointer keeps the token readable after the handler has dropped the
    // command.
    std::shared_ptr<HttpCancelToken> lastSegmentCancellation() const
    {
        return log->segments.empty() ? nullptr : log->segments.back().commandCancellation;
    }

    std::shared_ptr<ContentLog> log = std::make_shared<ContentLog>();
    // Kept whole because it also carries the player's lease, which one test releases.
    PlaybackHandleRegistration registration;
    std::string handle;
};

} // namespace

// All rows run against one server, so the log afterwards holds the accepted requests in table
// order.
TEST_F(V2Routes, AnswersEveryRouteAndTokenShapeAsTheProtocolSays)
{
    struct Case
    {
        std::string path;
        int status;
        QByteArray body;
    };
    const std::string base = "/playback/v1/" + handle;
    // A command needs both numbers in plain decimal, with a scope of at least 1 and a generation
    // of at least 0. An unknown handle gives 404 even with a bad token, so the handle is looked up
    // first. The position is checked for an archive without an island word: "abc" passes beside
    // island=latest, and -5 passes on a live manifest. One ".ts" is stripped from a key, so
    // "t1:0:6.ts.ts" leaves "6.ts", which is not a number.
    const Case cases[] = {
        {manifest(), 200, "#EXTM3U\n"},
        {manifest() + "/", 404, ""},
        {base + "/t1/live", 404, ""},
        {"/playback/v1/unknown/t1/live/manifest.m3u8?command_scope=0&command_generation=0", 404,
         ""},
        {base + "/t9/live/manifest.m3u8", 404, ""},
        {manifest("command_scope=0&command_generation=0"), 400, "bad playback command"},
        {manifest("command_scope=1&command_generation=0"), 200, "#EXTM3U\n"},
        {manifest("command_generation=3"), 400, "bad playback command"},
        {manifest("command_scope=4"), 400, "bad playback command"},
        {manifest("command_scope=0x10&command_generation=1"), 400, "bad playback command"},
        {manifest("command_scope=2&command_generation=-1"), 400, "bad playback command"},
        {manifest("command_scope=2&command_generation=1.0"), 400, "bad playback command"},
        {base + "/t1/segments/manifest.m3u8", 404, ""},
        {base + "/t1/live/other.m3u8", 404, ""},
        {base + "/t1/vod/manifest.m3u8", 404, ""},
        {base + "/t1/segments/t2%3A0%3A5", 400, "bad segment key"},
        {base + "/t1/segments/t1%3A0", 400, "bad segment key"},
        {base + "/t1/segments/t1%3A0%3A-5", 400, "bad segment key"},
        {segment(), 200, "ts"},
        {base + "/t1/segments/t1%3A0%3A6.ts", 200, "ts"},
        {base + "/t1/segments/t1%3A0%3A6.ts.ts", 400, "bad segment key"},
        {manifest("island=latest&position_us=abc", "archive"), 200, "#EXTM3U\n"},
        {manifest("position_us=-5", "archive"), 400, "bad archive selection"},
        {manifest("position_us=1500000", "archive"), 200, "#EXTM3U\n"},
        {manifest("position_us=-5&island=earliest"), 200, "#EXTM3U\n"},
        {base + "/a%20b%2Fc/live/manifest.m3u8", 200, "#EXTM3U\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        const auto reply = get(c.path);
        EXPECT_EQ(reply.status, c.status);
        EXPECT_EQ(reply.body, c.body);
    }

    // Fatal on mismatch, because the indexed reads below would otherwise run past the end.
    ASSERT_EQ(log->manifests.size(), 6u);
    // A request without command parameters has no token at all, which differs from a token of
    // zeros.
    EXPECT_EQ(log->manifests[0].token, std::nullopt);
    EXPECT_EQ(log->manifests[1].token, (PlaybackCommandToken{1, 0}));
    EXPECT_EQ(log->manifests[2].purpose, PlaybackManifestPurpose::Archive);
    EXPECT_EQ(log->manifests[2].selection, ArchiveIslandSelection::LatestAvailable);
    // With no island word the position picks the island: 1500000 µs is 1.5 s, and the part
    // containing that point is wanted.
    EXPECT_EQ(log->manifests[3].selection, ArchiveIslandSelection::ContainingTarget);
    EXPECT_EQ(log->manifests[3].targetPosition, microseconds{1500000});
    EXPECT_EQ(log->manifests[4].purpose, PlaybackManifestPurpose::Live);
    EXPECT_EQ(log->manifests[4].targetPosition, std::nullopt);
    EXPECT_EQ(log->manifests[5].track.track.trackId, "a b/c");
    ASSERT_EQ(log->segments.size(), 2u);
    EXPECT_EQ(log->segments[0].key, (SegmentKey{"t1", 0, 5}));
    // Without a command there is no cancel token, so a later command has nothing through which to
    // stop this segment.
    EXPECT_EQ(log->segments[0].commandCancellation, nullptr);
    // The playlists' ".ts" ending is no part of the key.
    EXPECT_EQ(log->segments[1].key, (SegmentKey{"t1", 0, 6}));
}

TEST_F(V2Routes, OwnsEveryPlaybackPathSoNoneReachesTheProxy)
{
    // Headers the proxy would follow to the box, had the request been passed down.
    const auto format = boxAndCloudFormat();
    const auto reply = get("/playback/v1/unknown/m1/HlsHevc/manifest.m3u8", *format.httpHeaders);
    EXPECT_EQ(reply.status, 404);
    EXPECT_EQ(reply.body, "");
    // Sent raw: a client library would decode "%76" to "v" before it leaves.
    QByteArray head = "GET /playback/%761/unknown/m1/HlsHevc/manifest.m3u8 HTTP/1.1\r\nHost: "
                      "127.0.0.1:" +
                      QByteArray::number(server->port()) + "\r\nConnection: close\r\n";
    for (const auto &[name, value] : *format.httpHeaders)
        head += QByteArray::fromStdString(name + ": " + value + "\r\n");
    // The extra line break ends the request head; the loop above added only header lines.
    const auto answer = raw(head + "\r\n");
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 404")) << answer.toStdString();
    // An answer that ends with the blank line after its headers has no body.
    EXPECT_TRUE(answer.endsWith("\r\n\r\n")) << answer.toStdString();
    // The zero counts are the real proof, since a 404 by itself could also have been passed on
    // from a peer.
    EXPECT_EQ(box.totalRequests(), 0);
    EXPECT_EQ(cloud.totalRequests(), 0);

    // The handler is called directly here with a path that answers 200 to GET, so the 405 can only
    // come from the method.
    for (const char *method : {"POST", "HEAD"}) {
        SCOPED_TRACE(method);
        auto request = std::make_shared<MediaRequest>();
        request->method = method;
        request->target = manifest();
        const auto answer = runTask(server->v2Handler().handle(request));
        EXPECT_EQ(answer.status, 405);
        EXPECT_TRUE(answer.body.isEmpty());
    }
}

// Commands compare by scope first and then by generation. After (2,7), the pair (2,5) is older and
// refused, while (3,0) is newer although its generation is smaller.
TEST_F(V2Routes, ALaterCommandSupersedesAnEarlierOneOfTheSameConsumer)
{
    EXPECT_EQ(get(manifest("command_scope=2&command_generation=7")).status, 200);
    expectSuperseded(get(manifest("command_scope=2&command_generation=5")));
    EXPECT_EQ(get(segment("command_scope=2&command_generation=7")).status, 200);
    // Held across the next requests to see which of them cancels it.
    const auto first = lastSegmentCancellation();
    ASSERT_NE(first, nullptr);

    // The same command again changes nothing.
    EXPECT_EQ(get(manifest("command_scope=2&command_generation=7")).status, 200);
    EXPECT_FALSE(first->isCancelled());
    EXPECT_EQ(get(segment("command_scope=2&command_generation=7")).status, 200);
    // Compares pointers: repeating the current command must reuse its token, or segments already
    // running would lose their link to it.
    EXPECT_EQ(lastSegmentCancellation(), first);

    // A higher scope outranks any generation of a lower one.
    EXPECT_EQ(get(manifest("command_scope=3&command_generation=0")).status, 200);
    EXPECT_TRUE(first->isCancelled());
    expectSuperseded(get(segment("command_scope=2&command_generation=7")));
    // Generation 9 is above the earlier 7, yet scope 2 is below the current scope 3, so it cannot
    // take over.
    expectSuperseded(get(manifest("command_scope=2&command_generation=9")));
    EXPECT_EQ(get(segment("command_scope=3&command_generation=0")).status, 200);
    EXPECT_FALSE(lastSegmentCancellation()->isCancelled());
    // Three accepted manifests leave one entry, because a command replaces the earlier one of its
    // consumer instead of adding to it.
    EXPECT_EQ(server->v2Handler().commandScopeCount(), 1u);
}

TEST_F(V2Routes, ThePlayerAndTheMirrorHoldSeparateCommands)
{
    // A segment may only join a command its consumer's manifest started.
    expectSuperseded(
        get(segment("consumer=presentationMirror&command_scope=2&command_generation=7")));

    EXPECT_EQ(get(manifest("command_scope=2&command_generation=7")).status, 200);
    // Generation 5 would be too old for the player, which stands at 7. It is accepted because the
    // mirror has its own order.
    EXPECT_EQ(
        get(manifest("consumer=presentationMirror&command_scope=2&command_generation=5")).status,
        200);
    EXPECT_EQ(log->manifests.back().consumer, SegmentFetchConsumer::PresentationMirror);
    EXPECT_EQ(get(segment("command_scope=2&command_generation=7")).status, 200);
    const auto primary = lastSegmentCancellation();
    EXPECT_EQ(log->segments.back().consumer, SegmentFetchConsumer::PrimaryRenderer);
    EXPECT_EQ(
        get(segment("consumer=presentationMirror&command_scope=2&command_generation=5")).status,
        200);
    const auto mirror = lastSegmentCancellation();
    EXPECT_NE(primary, mirror);
    // Any other consumer word is the main player.
    expectSuperseded(get(segment("consumer=mirror&command_scope=2&command_generation=5")));

    // Releasing the player's lease ends the player's command only.
    auto mirrorLease = handles.acquire(handle, PlaybackHandleConsumer::PresentationMirror);
    // The mirror's lease was taken first, so the handle still has a holder when the player gives
    // its own back.
    handles.release(registration.primaryLease);
    EXPECT_TRUE(primary->isCancelled());
    EXPECT_FALSE(mirror->isCancelled());
    // The command ended with the lease, so even the player's latest token no longer matches
    // anything a segment could join.
    expectSuperseded(get(segment("command_scope=2&command_generation=7")));
    EXPECT_EQ(
        get(segment("consumer=presentationMirror&command_scope=2&command_generation=5")).status,
        200);
    handles.release(mirrorLease);
}

TEST_F(V2Routes, AnAccountChangeCancelsEveryRequestCommandAndSourceRest)
{
    box.script("/held.ts", FakeReply{.hold = true});
    EXPECT_EQ(get(manifest("command_scope=1&command_generation=0")).status, 200);
    EXPECT_EQ(get(segment("command_scope=1&command_generation=0")).status, 200);
    const auto command = lastSegmentCancellation();
    auto &upstream = server->v2Handler().upstream();
    // Copied, because the handle stops resolving after the account change while the source checks
    // below still need the track.
    const auto track = *handles.resolve(handle, "t1");
    // Three failures in a row: the box rests for 4 s.
    for (int i = 0; i < 3; ++i)
        upstream.recordSourceFailure(track, SourceKind::Recorder);
    ASSERT_TRUE(upstream.orderedSources(track).empty());

    // Two levels tell two states apart: an empty optional means the call has not returned, and a
    // null pointer inside means it returned without a response.
    std::optional<std::shared_ptr<V2ActiveResponse>> fetched;
    // Everything is passed as a parameter and nothing is captured. Parameters are moved into the
    // coroutine frame, but captures would die with the temporary lambda at the first suspension.
    auto fetching = [](V2UpstreamSources *sources, PlaybackSourceDescriptor source, QUrl uri,
                       RegisteredPlaybackTrack track,
                       std::optional<std::shared_ptr<V2ActiveResponse>> *out) -> QCoro::Task<> {
        out->emplace(co_await sources->get(source, uri, V2FetchBudgets{10s, 10s, 60s}, track));
    }(&upstream, recorder(), QUrl(QString::fromStdString(box.baseUrl() + "/held.ts")), track,
                                                                              &fetched);
    // Waits until the box has the request, so that the account change hits one that is really in
    // flight.
    ASSERT_TRUE(runUntil([&] { return box.requestCount("/held.ts") == 1; }));

    handles.activateAccount(2, "owner-2");
    EXPECT_TRUE(command->isCancelled());
    EXPECT_EQ(server->v2Handler().commandScopeCount(), 0u);
    EXPECT_EQ(log->forgotten, 1);
    ASSERT_TRUE(runUntil([&] { return fetched.has_value(); }));
    EXPECT_EQ(*fetched, nullptr);
    // The box must see its connection dropped; a null result alone would not show that the
    // transfer stopped.
    EXPECT_TRUE(runUntil([&] { return box.abandonedRequests() == 1; }));
    EXPECT_EQ(upstream.activeRequests(), 0u);
    EXPECT_EQ(get(manifest()).status, 404);
    // The rests were cleared: only the aborted request's own failure counts now (1 s, not 8 s).
    timers->advance(1s);
    // On top of the three old failures the rest would have doubled from 4 s to 8 s, and this list
    // would still be empty after one second.
    EXPECT_EQ(upstream.orderedSources(track).size(), 1u);
}

TEST_F(V2Routes, QuiesceCancelsEverythingAndWaitsForTheRequestsBeingAnswered)
{
    // Set before the segment is sent, because the content looks at the gate once, when the request
    // arrives.
    log->segmentGate = std::make_shared<SharedOutcome<bool>>();
    EXPECT_EQ(get(manifest("command_scope=1&command_generation=0")).status, 200);
    // Sent without waiting for the reply, as the gate holds it back and a blocking get could not
    // finish.
    auto *pending = send(segment("command_scope=1&command_generation=0"), {});
    ASSERT_TRUE(runUntil([&] { return log->segments.size() == 1; }));
    const auto command = lastSegmentCancellation();

    bool quiesced = false;
    auto quiescing = [](MediaServerImpl *media, bool *done) -> QCoro::Task<> {
        co_await media->quiescePlayback();
        *done = true;
    }(server.get(), &quiesced);
    // Checked before any event runs: a QCoro task starts at once, so cancelling and forgetting
    // must happen before its first suspension.
    EXPECT_TRUE(command->isCancelled());
    EXPECT_EQ(log->forgotten, 1);
    // A wait that should not end has no condition to wait for, so a fixed number of rounds gives a
    // premature finish the chance to show.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    EXPECT_FALSE(quiesced);

    log->segmentGate->complete(true);
    const auto reply = collect(pending);
    // The request already being answered still completes normally, although its command was
    // cancelled. Quiesce waits for it and does not cut it off.
    EXPECT_EQ(reply.status, 200);
    EXPECT_TRUE(runUntil([&] { return quiesced; }));
}

TEST_F(V2Routes, WithoutContentAManifestWaitsAndNamesACloudPolicyBlock)
{
    server->v2Handler().setContent(nullptr);
    auto reply = get(manifest());
    EXPECT_EQ(reply.status, 503);
    EXPECT_EQ(reply.body, "manifest unavailable");
    EXPECT_EQ(reply.headers.at("retry-after"), "1");
    EXPECT_EQ(reply.headers.at("x-zavro-playback-failure"), "manifest-wait");
    // Sets this answer apart from a superseded command, which does send cache-control.
    EXPECT_EQ(reply.headers.count("cache-control"), 0u);
    EXPECT_EQ(get(segment()).body, "unknown segment");

    PlaybackSourceDescriptor cloudSource;
    cloudSource.kind = SourceKind::Cloud;
    cloudSource.manifestUri = cloud.baseUrl() + "/t1/vod.m3u8";
    // The track gets a cloud source alone, because a policy block needs a cloud source that the
    // policy holds back.
    handles.updateTrack(handle, videoTrack("t1", {cloudSource}));
    server->setMobileDataPermission([] { return false; });
    online.publish(true, ConnectivityStatus::MobileData);
    // Lets the new connectivity state be delivered before the next request is judged by it.
    QCoreApplication::processEvents();
    reply = get(manifest());
    EXPECT_EQ(reply.headers.at("x-zavro-playback-failure"), "cloud-policy-block");
}

TEST_F(V2Routes, UpstreamRequestsCarryTheBoxTokenOnlyToTheBox)
{
    server->setAuthHeader(
        MediaSource::Recorder,
        UpstreamAuthorization{"Bearer box-token",
                              originOf(QUrl(QString::fromStdString(box.baseUrl())))});
    box.script("/t1/0.ts", FakeReply{.body = "ts"});
    cloud.script("/t1/0.ts", FakeReply{.body = "ts"});
    auto &upstream = server->v2Handler().upstream();
    const auto track = *handles.resolve(handle, "t1");
    // Both fetches use the recorder source and differ only in the address, so the target's origin
    // decides whether the token goes along.
    for (const auto *peer : {&box, &cloud}) {
        const auto uri = QUrl(QString::fromStdString(peer->baseUrl() + "/t1/0.ts"));
        auto response = runTask(upstream.get(
            recorder(), uri, V2UpstreamSources::budgetsFor(SourceKind::Recorder), track));
        ASSERT_NE(response, nullptr);
        response->close();
    }
    EXPECT_EQ(box.requests().back().headers.at("authorization"), "Bearer box-token");
    EXPECT_EQ(cloud.requests().back().headers.count("authorization"), 0u);

    // A guest box's key goes to the guest box's own origin only.
    PlaybackSourceDescriptor guest;
    guest.kind = SourceKind::GuestBox;
    guest.manifestUri = cloud.baseUrl() + "/guest/vod.m3u8";
    // The source carries an id, not the header itself. The key is registered for the owner and
    // epoch that are active now.
    guest.credentialId = credentials.registerHeaders({"owner-1", 1}, {{"x-guest-key", "g1"}});
    // The guest's manifest lies on the cloud peer, which makes that peer the guest's origin. The
    // cloud must get the key and the box must not.
    for (const auto *peer : {&cloud, &box}) {
        const auto uri = QUrl(QString::fromStdString(peer->baseUrl() + "/t1/0.ts"));
        auto response = runTask(
            upstream.get(guest, uri, V2UpstreamSources::budgetsFor(SourceKind::GuestBox), track));
        ASSERT_NE(response, nullptr);
    }
    EXPECT_EQ(cloud.requests().back().headers.at("x-guest-key"), "g1");
    EXPECT_EQ(box.requests().back().headers.count("x-guest-key"), 0u);
    // The address is the box's own origin, but the source is a guest box, so the box token stays
    // out as well.
    EXPECT_EQ(box.requests().back().headers.count("authorization"), 0u);

    // The box unreachable: the handler no longer asks it.
    online.publish(false, ConnectivityStatus::Wifi);
    QCoreApplication::processEvents();
    // The recorder is the track's one source and has not failed here, so the empty list comes from
    // the lost connection and not from a rest.
    EXPECT_TRUE(upstream.orderedSources(track).empty());
}
