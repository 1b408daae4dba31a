/*
 * Drives the session watch through fakes and checks which playback source each video ends up with,
 * and when a session is emitted at all. Behaviour subjects supply the documents, tags and sign-in
 * token, a fake server records the cloud URL requests, and a manual timer source decides when
 * retries and renewals fire. A test sets up its inputs, calls listen, then answers requests, moves
 * timers or changes inputs, and reads the collected results. Delivery is expected to be
 * synchronous, so assertions follow each step without waiting. The last test covers the tag colour
 * parser on its own.
 */
#include "domain/features/sessions/use_cases/watch_session_use_case.h"

#include "domain/features/sessions/playback/session_playback_resolver.h"
#include "tests/domain/crdt/document_builder.h"
#include "tests/fakes/fake_media_cache_repository.h"
#include "tests/fakes/fake_media_server.h"
#include "tests/fakes/fake_missing_document_reporter.h"
#include "tests/fakes/fake_online_state_repository.h"
#include "tests/fakes/fake_server_repo.h"
#include "tests/fakes/fake_video_thumbnail_resolver.h"

#include "core/async/timer_source.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QRandomGenerator>

#include <stdexcept>

using namespace zavro;
using namespace std::chrono;
using zavro::test::DocumentBuilder;
using Json = nlohmann::ordered_json;

namespace {

const std::string sessionId = "session_abc123def456";
const std::string entityId = "entity_1";
const std::string boxNode = "node-box-1";
// The connected box in watchSessionBox has another host and port than this URL; only the path is
// kept when the URL is rebased onto it.
const std::string boxUrl = "http://10.0.0.5:8080/hls/v1/stream.m3u8";
const std::string signedUrl = "https://cdn.example.test/v1/index.m3u8?sig=abc";
// Equals 2024-03-01T10:00:00Z, the startedAt of watchSessionVideoEntry, so scene times can be
// checked as offsets from it.
const system_clock::time_point videoStart = system_clock::time_point{} + seconds{1'709'287'200};

// The entry runs 60 s from videoStart, to 10:01:00Z. The optional keys are left out, not written
// as null, when no value is given.
Json watchSessionVideoEntry(const std::string &id, const std::string &storageState,
                            std::optional<std::string> localUrl = std::nullopt,
                            std::optional<std::string> recorderNodeId = std::nullopt)
{
    Json entry{{"id", id},
               {"cameraId", "cam-1"},
               {"startedAt", "2024-03-01T10:00:00Z"},
               {"durationMs", 60'000},
               {"storageState", storageState}};
    if (localUrl)
        entry["localUrl"] = *localUrl;
    if (recorderNodeId)
        entry["recorderNodeId"] = *recorderNodeId;
    return entry;
}

ConnectedRecorderInfo watchSessionBox(std::string baseUrl = "http://192.168.8.1:9000")
{
    return ConnectedRecorderInfo{boxNode, std::move(baseUrl)};
}

SceneTagDefinition watchSessionDefinition(std::string id, std::string label,
                                          std::optional<std::string> categoryId,
                                          bool deleted = false, bool showsInSceneList = true)
{
    SceneTagDefinition d;
    d.id = std::move(id);
    d.label = std::move(label);
    d.categoryId = std::move(categoryId);
    d.deleted = deleted;
    d.showsInSceneList = showsInSceneList;
    return d;
}

class WatchSessionUseCaseTest : public ::testing::Test
{
protected:
    // A fixed seed makes each run draw the same random numbers; the back-off test still asserts
    // bounds, not exact waits.
    WatchSessionUseCaseTest() : m_random(42) {}

    /// Builds the use case; tests choose which optional services exist first.
    WatchSessionUseCase &useCase()
    {
        // Built on first use and then kept, so m_withServer must be set before the first listen or
        // useCase call; tests that need fresh state reset m_useCase.
        if (!m_useCase) {
            WatchSessionInputs inputs;
            // The id passed in is ignored: each source returns the one matching subject of the
            // fixture.
            inputs.watchDocument = [this](const std::string &) { return m_document.stream(); };
            inputs.watchChildren = [this](const std::string &) { return m_children.stream(); };
            inputs.watchTagCategories = [this](const std::string &) {
                return m_categories.stream();
            };
            inputs.watchTagDefinitions = [this](const std::string &) {
                return m_definitions.stream();
            };
            inputs.watchToken = [this] { return m_token.stream(); };
            WatchSessionServices services;
            services.mediaServer = &m_mediaServer;
            services.onlineState = &m_online;
            services.missingDocuments = &m_reporter;
            services.serverRepo = m_withServer ? &m_server : nullptr;
            services.thumbnails = &m_thumbnails;
            services.mediaCache = &m_cache;
            services.timers = m_timers;
            // Reads m_now, which stays put when m_timers advances; the two clocks are independent.
            services.clock = [this] { return m_now; };
            services.random = &m_random;
            m_useCase = std::make_unique<WatchSessionUseCase>(std::move(inputs), services);
        }
        return *m_useCase;
    }

    void setSession(std::vector<std::pair<std::string, Json>> videos)
    {
        // Each call builds a whole new document with just these videos and pushes it to the
        // subject; called before listen, it becomes the value the watch starts with.
        DocumentBuilder builder(sessionId, "session");
        builder.field("title", "Derby");
        for (auto &[id, entry] : videos)
            builder.video(id, entry);
        m_document.add(builder.build());
    }

    void listen()
    {
        // Values delivered during listen itself already land in m_results, which is why tests
        // count them right after this call.
        m_subscription =
            useCase().call({entityId, sessionId}).listen([this](const Result<Session> &r) {
                m_results.push_back(r);
            });
    }

    // Call it only once a result has arrived: the EXPECT lines report but do not stop, and back()
    // needs an element. The reference points into m_results, so the next emission may invalidate
    // it.
    const Session &lastSession() const
    {
        EXPECT_FALSE(m_results.empty());
        EXPECT_TRUE(m_results.back().ok());
        return m_results.back().value();
    }

    // Starts as a missing document, which the watch reports as a failure. The other subjects also
    // start with a value, so no input has to be filled in before the first emission.
    BehaviorSubject<std::optional<CrdtDocument>> m_document{std::optional<CrdtDocument>{}};
    BehaviorSubject<std::vector<CrdtDocument>> m_children{std::vector<CrdtDocument>{}};
    BehaviorSubject<std::vector<SceneTagCategory>> m_categories{std::vector<SceneTagCategory>{}};
    BehaviorSubject<std::vector<SceneTagDefinition>> m_definitions{
        std::vector<SceneTagDefinition>{}};
    BehaviorSubject<std::optional<std::string>> m_token{std::optional<std::string>{"token-a"}};
    FakeOnlineStateRepository m_online;
    FakeMediaServer m_mediaServer;
    FakeMissingDocumentReporter m_reporter;
    FakeServerRepo m_server;
    FakeVideoThumbnailResolver m_thumbnails;
    FakeMediaCacheRepository m_cache;
    std::shared_ptr<ManualTimerSource> m_timers = std::make_shared<ManualTimerSource>();
    system_clock::time_point m_now = videoStart + minutes{30};
    QRandomGenerator m_random;
    bool m_withServer = true;
    // Declared after the fakes it points to, so it is destroyed before them; m_subscription comes
    // last and is released first.
    std::unique_ptr<WatchSessionUseCase> m_useCase;
    std::vector<Result<Session>> m_results;
    Subscription m_subscription;
};

} // namespace

// The session is held back while its only video waits for a cloud URL, so the failures show in the
// request count and the timers, not in m_results.
TEST_F(WatchSessionUseCaseTest, ACloudVideoWithoutItsUrlEmitsNothingWhileRetriesBackOff)
{
    setSession({{"v1", watchSessionVideoEntry("v1", "cloud")}});
    listen();
    EXPECT_TRUE(m_results.empty());
    ASSERT_EQ(m_server.callCount(), 1u);

    // Each failure schedules one retry, inside its attempt's bounds; nothing is emitted meanwhile.
    const std::pair<milliseconds, milliseconds> bounds[] = {
        {milliseconds{50}, milliseconds{100}},
        {milliseconds{100}, milliseconds{200}},
        {milliseconds{200}, milliseconds{400}},
        {milliseconds{400}, milliseconds{800}},
    };
    for (std::size_t attempt = 0; attempt < std::size(bounds); ++attempt) {
        SCOPED_TRACE(attempt + 1);
        m_server.answerLast(Failure::network("Not connected to server"));
        EXPECT_EQ(m_timers->activeTimers(), 1u);
        // First round: 49 ms pass without a request, then another 51 ms reach 100 ms, by which
        // time the retry must have run. The bounds double with each further failure.
        m_timers->advance(bounds[attempt].first - milliseconds{1});
        EXPECT_EQ(m_server.callCount(), attempt + 1); // not before half the capped wait
        m_timers->advance(bounds[attempt].second - bounds[attempt].first + milliseconds{1});
        EXPECT_EQ(m_server.callCount(), attempt + 2); // at the latest at the whole wait
        EXPECT_TRUE(m_results.empty());
    }

    m_server.answerLast(signedUrl);
    ASSERT_EQ(m_results.size(), 1u);
    const Media &media = lastSession().media.at(0);
    EXPECT_FALSE(media.isLive);
    ASSERT_TRUE(media.format);
    EXPECT_EQ(media.format->remoteUrls, (std::vector<RemoteUrl>{{signedUrl, MediaSource::Server}}));
    EXPECT_EQ(useCase().lastResolutionFor("v1")->mode, SessionPlaybackMode::VodCloud);
    EXPECT_EQ(useCase().lastResolutionFor("v1")->reason,
              "vodCloud: no recorder URL, falling back to S3");
}

TEST_F(WatchSessionUseCaseTest, AnAnswerThatIsNotAUrlWithASchemeCountsAsAFailure)
{
    setSession({{"v1", watchSessionVideoEntry("v1", "both")}});
    listen();
    m_server.answerLast(std::string{"just text"});
    EXPECT_TRUE(m_results.empty());
    EXPECT_EQ(m_timers->activeTimers(), 1u); // a retry waits
    // 100 ms is the upper bound of the first wait, so the retry has run whatever the random part
    // was.
    m_timers->advance(milliseconds{100});
    ASSERT_EQ(m_server.callCount(), 2u);
    // The index counts requests from zero, so this makes the second one throw.
    m_server.fail(1, "socket closed"); // a thrown request is retried too
    EXPECT_EQ(m_timers->activeTimers(), 1u);
    EXPECT_TRUE(m_results.empty());
}

TEST_F(WatchSessionUseCaseTest, ATokenChangeWhileARequestRunsDiscardsItsAnswerAndAsksAgain)
{
    setSession({{"v1", watchSessionVideoEntry("v1", "cloud")}});
    listen();
    ASSERT_EQ(m_server.callCount(), 1u);

    // A media id has one request running at a time, so the new token does not start a second one;
    // the arrival of the stale answer is what lets the next request go out.
    m_token.add(std::string{"token-b"});
    EXPECT_EQ(m_server.callCount(), 1u); // the old request still runs for this media id
    m_server.answer(0, std::string{"https://cdn.example.test/old?sig=for-token-a"});
    EXPECT_TRUE(m_results.empty());      // not stored under the new token
    ASSERT_EQ(m_server.callCount(), 2u); // asked again at once, without a back-off wait
    EXPECT_EQ(m_timers->activeTimers(), 0u);

    m_server.answer(1, signedUrl);
    ASSERT_EQ(m_results.size(), 1u);
    EXPECT_EQ(useCase().lastResolutionFor("v1")->cloudUrl, signedUrl);
}

TEST_F(WatchSessionUseCaseTest, SigningOutDropsKnownUrlsAndStopsAsking)
{
    setSession({{"v1", watchSessionVideoEntry("v1", "cloud")}});
    listen();
    m_server.answerLast(signedUrl);
    ASSERT_EQ(m_results.size(), 1u);

    // Without a token no URL can come, so the session is not held back for one; it is emitted with
    // the video marked unavailable.
    m_token.add(std::nullopt);
    ASSERT_EQ(m_results.size(), 2u); // nothing is pending without a token
    EXPECT_EQ(useCase().lastResolutionFor("v1")->mode, SessionPlaybackMode::Unresolved);
    EXPECT_EQ(lastSession().media.at(0).unavailableReason,
              MediaUnavailabilityReason::NoKnownSource);
    EXPECT_EQ(m_server.callCount(), 1u);
    EXPECT_EQ(m_timers->activeTimers(), 0u); // the refresh timer went with the URL
}

TEST_F(WatchSessionUseCaseTest, AKnownUrlIsRenewedAfter13800SecondsAndTheSessionWaitsForIt)
{
    setSession({{"v1", watchSessionVideoEntry("v1", "cloud")}});
    listen();
    m_server.answerLast(signedUrl);
    ASSERT_EQ(m_results.size(), 1u);

    // 13,800 s is 3 h 50 min. One millisecond earlier nothing has happened, which pins the renewal
    // to that moment.
    m_timers->advance(seconds{13800} - milliseconds{1});
    EXPECT_EQ(m_server.callCount(), 1u);
    m_timers->advance(milliseconds{1});
    EXPECT_EQ(m_server.callCount(), 2u);
    EXPECT_EQ(m_results.size(), 1u); // the cloud video's session is not emitted in between

    const std::string renewed = "https://cdn.example.test/v1/index.m3u8?sig=renewed";
    m_server.answerLast(renewed);
    ASSERT_EQ(m_results.size(), 2u);
    EXPECT_EQ(useCase().lastResolutionFor("v1")->selectedUrl, renewed);
}

TEST_F(WatchSessionUseCaseTest, ADownloadedOrOtherwisePlayableCloudVideoIsNotPending)
{
    struct Case
    {
        const char *name;
        bool snapshot;
        OnlineState online;
        Json entry;
        SessionPlaybackMode mode;
    };
    // The cloud URL request stays unanswered in these rows, so a result right after listen proves
    // that the session is not held back. The plain offline row is emitted too, as Unresolved:
    // being offline ends the wait even without a source.
    const Case cases[] = {
        {"local copy", true, FakeOnlineStateRepository::online(),
         watchSessionVideoEntry("v1", "cloud"), SessionPlaybackMode::VodLocal},
        {"offline", false, FakeOnlineStateRepository::offline(),
         watchSessionVideoEntry("v1", "both"), SessionPlaybackMode::Unresolved},
        {"offline with a local copy", true, FakeOnlineStateRepository::offline(),
         watchSessionVideoEntry("v1", "cloud"), SessionPlaybackMode::VodLocal},
        {"served by the box", false, FakeOnlineStateRepository::online(watchSessionBox()),
         watchSessionVideoEntry("v1", "both", boxUrl, boxNode), SessionPlaybackMode::VodLocal},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh use case, so URLs or retry state of the previous row cannot influence this one.
        m_useCase.reset();
        m_results.clear();
        m_mediaServer.snapshots.clear();
        if (c.snapshot)
            m_mediaServer.snapshots.insert("v1");
        m_online.set(c.online);
        setSession({{"v1", c.entry}});
        listen();
        ASSERT_EQ(m_results.size(), 1u);
        EXPECT_EQ(useCase().lastResolutionFor("v1")->mode, c.mode);
        // The URL is still asked for, so the cloud copy can take over later.
        EXPECT_GE(m_server.openCount(), 1u);
        // Comes before the next reset, so that no subscription to the old use case is left when it
        // is destroyed.
        m_subscription.cancel();
    }
}

TEST_F(WatchSessionUseCaseTest, ADownloadedSessionPlaysTheLocalCopyThroughTheLocalFormat)
{
    m_mediaServer.snapshots.insert("v1");
    m_online.set(FakeOnlineStateRepository::offline());
    setSession({{"v1", watchSessionVideoEntry("v1", "cloud")}});
    listen();
    ASSERT_EQ(m_results.size(), 1u);
    const Media &media = lastSession().media.at(0);
    EXPECT_EQ(media.format, m_mediaServer.localHlsMediaFormat("v1", "HlsHevc"));
    EXPECT_EQ(useCase().lastResolutionFor("v1")->reason,
              "vodLocal: snapshot cached without recorder URL");
    EXPECT_FALSE(media.requiresRecorder());
}

TEST_F(WatchSessionUseCaseTest, ARecordingTheBoxServesIsParkedUntilTheBoxGoes)
{
    m_online.set(FakeOnlineStateRepository::online(watchSessionBox()));
    setSession({{"v1", watchSessionVideoEntry("v1", "recording", boxUrl, boxNode)}});
    listen();
    ASSERT_EQ(m_results.size(), 1u);
    EXPECT_TRUE(lastSession().media.at(0).isLive);

    m_server.answerLast(Failure::network("Not connected to server"));
    EXPECT_EQ(m_timers->activeTimers(), 0u); // parked: no retry while the box serves it
    m_cache.bump();                          // a re-evaluation does not ask again either
    EXPECT_EQ(m_server.callCount(), 1u);

    m_online.set(FakeOnlineStateRepository::online());
    EXPECT_EQ(m_server.callCount(), 2u);
}

TEST_F(WatchSessionUseCaseTest, RetryCloudPlaybackAsksAtOnceWithoutWaitingForTheBackOff)
{
    m_online.set(FakeOnlineStateRepository::online(watchSessionBox()));
    setSession({{"v1", watchSessionVideoEntry("v1", "recording", boxUrl, boxNode)},
                {"v2", watchSessionVideoEntry("v2", "uploading")}});
    listen();
    m_server.answer(0, Failure::network("down"));
    m_server.answer(1, Failure::network("down"));
    EXPECT_EQ(m_timers->activeTimers(), 1u); // v2 waits, v1 is parked
    useCase().retryCloudPlayback();
    // Two requests from listen plus one new one for each video; the retry reaches the parked video
    // as well and removes the timer of v2.
    EXPECT_EQ(m_server.callCount(), 4u);
    EXPECT_EQ(m_timers->activeTimers(), 0u);
}

TEST_F(WatchSessionUseCaseTest, AMissingSessionIsAnErrorUntilItsDocumentExists)
{
    // The subject still holds std::nullopt at this point. The failure is an emitted value, not the
    // end of the stream, so the same subscription goes on to deliver the session.
    listen();
    ASSERT_EQ(m_results.size(), 1u);
    ASSERT_FALSE(m_results[0].ok());
    EXPECT_EQ(m_results[0].failure().kind(), FailureKind::Network);
    EXPECT_EQ(m_results[0].failure().message(), "Session not found");

    setSession({});
    ASSERT_EQ(m_results.size(), 2u);
    EXPECT_EQ(lastSession().name, "Derby");
    EXPECT_EQ(lastSession().sessionId, sessionId);
}

TEST_F(WatchSessionUseCaseTest, AFailingInputArrivesAsAnErrorValueAndTheWatchGoesOn)
{
    m_withServer = false;
    setSession({});
    listen();
    // The exception becomes a failed Result whose message is the what() text; the subscription
    // survives it, so the next children value arrives as the third result.
    m_children.addError(std::make_exception_ptr(std::runtime_error("database is locked")));
    ASSERT_EQ(m_results.size(), 2u);
    ASSERT_FALSE(m_results[1].ok());
    EXPECT_EQ(m_results[1].failure().kind(), FailureKind::Unknown);
    EXPECT_EQ(m_results[1].failure().message(), "database is locked");

    m_children.add({});
    ASSERT_EQ(m_results.size(), 3u);
    EXPECT_TRUE(m_results[2].ok());
}

TEST_F(WatchSessionUseCaseTest, ARequestAnsweredAtOnceStillEmitsInOrder)
{
    // The answer arrives while the request is still being made, inside listen. Exactly one result
    // must come out, already resolved to the cloud URL.
    m_server.answerAtOnce = Result<std::string>(signedUrl);
    setSession({{"v1", watchSessionVideoEntry("v1", "cloud")}});
    listen();
    ASSERT_EQ(m_results.size(), 1u);
    EXPECT_EQ(useCase().lastResolutionFor("v1")->mode, SessionPlaybackMode::VodCloud);
}

TEST_F(WatchSessionUseCaseTest, BuildsFormatsFromTheDecision)
{
    struct Case
    {
        const char *name;
        OnlineState online;
        Json entry;
        bool cloudUrl;
        ProxyHlsRequest expected;
    };
    // Scheme, host and port come from the connected box, the path from boxUrl: port 8080 becomes
    // 9000 while /hls/v1/stream.m3u8 stays.
    const std::string rebased = "http://192.168.8.1:9000/hls/v1/stream.m3u8";
    // The live row leaves the third value empty and passes the box URL as the fourth, without a
    // playlist name; the other rows do the reverse and name vod.m3u8. Only the live row carries
    // the cloud URL as an extra remote.
    const Case cases[] = {
        {"live from the connected box, the cloud as a second remote",
         FakeOnlineStateRepository::online(watchSessionBox()),
         watchSessionVideoEntry("v1", "recording", boxUrl, boxNode), true,
         ProxyHlsRequest{"v1",
                         "HlsHevc",
                         std::nullopt,
                         rebased,
                         MediaSource::Recorder,
                         std::nullopt,
                         {{MediaSource::Server, signedUrl}}}},
        {"finished on the connected box", FakeOnlineStateRepository::online(watchSessionBox()),
         watchSessionVideoEntry("v1", "local", boxUrl, boxNode), false,
         ProxyHlsRequest{
             "v1", "HlsHevc", rebased, std::nullopt, MediaSource::Recorder, "vod.m3u8", {}}},
        {"cloud copy, box not connected", FakeOnlineStateRepository::online(),
         watchSessionVideoEntry("v1", "both", boxUrl, boxNode), true,
         ProxyHlsRequest{
             "v1", "HlsHevc", signedUrl, std::nullopt, MediaSource::Server, "vod.m3u8", {}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        m_useCase.reset();
        m_results.clear();
        m_mediaServer.proxyRequests.clear();
        m_online.set(c.online);
        // Set before listen, because the request goes out and is answered during that call. The
        // failure in the second row must not disturb playback from the box.
        m_server.answerAtOnce =
            c.cloudUrl
                ? std::optional(Result<std::string>(signedUrl))
                : std::optional(Result<std::string>(Failure::network("Not connected to server")));
        setSession({{"v1", c.entry}});
        listen();
        ASSERT_FALSE(m_mediaServer.proxyRequests.empty());
        EXPECT_EQ(m_mediaServer.proxyRequests.back(), c.expected);
        m_subscription.cancel();
    }
}

TEST_F(WatchSessionUseCaseTest, AnInvalidRecorderUrlIsIgnored)
{
    const char *urls[] = {"ftp://10.0.0.5/hls/v1/stream.m3u8", "http:///no-host", "not a url"};
    for (const char *url : urls) {
        SCOPED_TRACE(url);
        m_useCase.reset();
        m_results.clear();
        // With no server there is no cloud URL to wait for or fall back to, so the bad recorder
        // URL alone decides the outcome.
        m_withServer = false;
        m_online.set(FakeOnlineStateRepository::online(watchSessionBox()));
        setSession({{"v1", watchSessionVideoEntry("v1", "local", std::string{url}, boxNode)}});
        listen();
        ASSERT_EQ(m_results.size(), 1u);
        const auto resolution = useCase().lastResolutionFor("v1");
        EXPECT_EQ(resolution->recorderHlsUrl, std::nullopt);
        EXPECT_EQ(resolution->mode, SessionPlaybackMode::Unresolved);
        EXPECT_EQ(lastSession().media.at(0).unavailableReason,
                  MediaUnavailabilityReason::NoKnownSource);
        m_subscription.cancel();
    }
}

TEST_F(WatchSessionUseCaseTest, AdaptsVideoFieldsAndTheRefreshInputsReEvaluate)
{
    m_withServer = false;
    DocumentBuilder builder(sessionId, "session");
    Json entry = watchSessionVideoEntry("v1", "local");
    // Only v1 gets a size and a camera name; v2 shows the defaults, 1920 by 1080 and the name
    // Recording.
    entry["width"] = 1280;
    entry["height"] = 720;
    entry["cameraName"] = "Tribüne";
    builder.video("v1", entry).video("v2", watchSessionVideoEntry("v2", "local"));
    m_document.add(builder.build());
    listen();
    ASSERT_EQ(m_results.size(), 1u);
    const auto &media = lastSession().media;
    ASSERT_EQ(media.size(), 2u);
    EXPECT_EQ(media[0].size, (MediaSize{1280, 720}));
    EXPECT_EQ(media[0].name, "Tribüne");
    EXPECT_EQ(media[1].size, (MediaSize{1920, 1080}));
    EXPECT_EQ(media[1].name, "Recording");
    EXPECT_TRUE(media[1].isStatic);
    EXPECT_TRUE(media[1].isTrackingReleased);

    // The result added here may move the storage of m_results, and media refers into it, so from
    // now on lastSession is asked again.
    m_thumbnails.publish("v2", "https://cdn.example.test/thumb.jpg");
    ASSERT_EQ(m_results.size(), 2u);
    EXPECT_EQ(lastSession().media[1].thumbnailUrl, "https://cdn.example.test/thumb.jpg");
    m_cache.bump();
    EXPECT_EQ(m_results.size(), 3u);
}

TEST_F(WatchSessionUseCaseTest, ScenesCarryTheirTagsAndLeaveRecordingGaps)
{
    m_withServer = false;
    m_categories.add({SceneTagCategory{"cat-1", "Offense", "#FF0000"}});
    // One definition each for a plain tag, a deleted one, and one that is hidden and names a
    // category that does not exist. t-unknown, used by a scene below, has no definition at all.
    m_definitions.add({watchSessionDefinition("t-live", "Shot", "cat-1"),
                       watchSessionDefinition("t-gone", "Old label", "cat-1", true),
                       watchSessionDefinition("t-hidden", "Noise", "cat-missing", false, false)});
    DocumentBuilder builder(sessionId, "session");
    Json first = watchSessionVideoEntry("v1", "local");
    Json second = watchSessionVideoEntry("v2", "local");
    second["startedAt"] = "2024-03-01T10:01:04Z"; // 4 s after the first video's end
    second["continuationOf"] = "v1";
    builder.video("v1", first).video("v2", second);
    m_document.add(builder.build());
    // The later scene is added first, so the order of session.events below shows sorting by time,
    // not input order.
    m_children.add({DocumentBuilder("scene_inside_gap", "scene")
                        .parent(sessionId)
                        .field("timestamp", "2024-03-01T10:01:02Z")
                        .set("tags", {"t-gone", "t-unknown"}),
                    DocumentBuilder("scene_early", "scene")
                        .parent(sessionId)
                        .field("timestamp", "2024-03-01T10:00:30Z")
                        .field("durationMs", 5000)
                        .set("tags", {"t-live", "t-hidden"})});
    listen();
    m_cache.bump(); // a second evaluation reports the unknown tag again
    ASSERT_EQ(m_results.size(), 2u);
    const Session &session = lastSession();

    ASSERT_EQ(session.availableTags.size(), 2u); // the deleted definition is not offered
    EXPECT_EQ(session.availableTags[0].category.color, 0xFFFF0000u);
    // cat-missing has no category entry, so the tag falls into the uncategorized group instead of
    // being dropped.
    EXPECT_EQ(session.availableTags[1].category.uuid, "uncategorized");
    EXPECT_EQ(session.hiddenSceneListTagIds, (std::set<std::string>{"t-hidden"}));

    ASSERT_EQ(session.events.size(), 2u);
    const auto &early = std::get<Scene>(session.events[0]);
    const auto &inGap = std::get<Scene>(session.events[1]);
    EXPECT_EQ(early.uuid, "scene_early");
    EXPECT_EQ(early.duration, milliseconds{5000});
    // The gap runs from 60 s to 64 s after videoStart and the scene's timestamp lies at 62 s, so
    // its start becomes 64 s.
    EXPECT_EQ(inGap.startTime, videoStart + seconds{64}); // moved to where recording resumed
    EXPECT_EQ(inGap.duration, milliseconds{0});
    ASSERT_EQ(inGap.tags.size(), 2u);
    // A deleted definition still supplies its label to scenes that carry the tag, whereas a tag
    // without a definition shows its own id.
    EXPECT_EQ(inGap.tags[0].name, "Old label");
    EXPECT_EQ(inGap.tags[1].name, "t-unknown");
    EXPECT_EQ(inGap.tags[1].category.name, "Uncategorized");
    // One report for each of the two evaluations: repeats are not filtered out. t-gone is absent
    // because its definition is still found.
    EXPECT_EQ(m_reporter.reported, (std::vector<std::string>{"t-unknown", "t-unknown"}));
}

// The leading # is optional. Six digits get FF as alpha, while the other lengths tried here are
// taken as they stand, so abc becomes 0x00000ABC. Text that is not hexadecimal, or a # alone,
// gives the grey 0xFF9E9E9E.
TEST(ParseTagColor, ReadsRgbAsOpaqueAndOtherLengthsAsArgb)
{
    struct Case
    {
        const char *text;
        std::uint32_t color;
    };
    const Case cases[] = {
        {"#FF0000", 0xFFFF0000}, {"00ff00", 0xFF00FF00}, {"#80112233", 0x80112233},
        {"abc", 0x00000ABC},     {"#", 0xFF9E9E9E},      {"", 0xFF9E9E9E},
        {"#GG0000", 0xFF9E9E9E}, {"red", 0xFF9E9E9E},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseTagColor(c.text), c.color);
    }
}
