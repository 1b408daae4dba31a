/*
 * Drives a real SegmentDownloader and SessionDownloadEngine against loopback HTTP peers, a
 * temporary database and a temporary folder, then checks files, rows, request counts, logs and
 * progress. The fixture builds downloader and engine on the first call to engine(), so replies,
 * online state and timers that must apply from the start are set before it. Two kinds of time run
 * side by side: sockets need the Qt event loop pumped in real time, while engine delays pass only
 * when a test advances the virtual timers. Progress reaches the assertions through follow(), which
 * collects it in m_seen. The two deletion tests at the end plant files and rows by hand instead of
 * downloading.
 */
#include "domain/features/downloads/session_download_engine.h"

#include "core/async/timer_source.h"
#include "data/services/download/download_state_repository_impl.h"
#include "data/services/download/download_status_service_impl.h"
#include "data/services/download/segment_downloader.h"
#include "data/services/zavro_db/schema/app_schema_migration.h"
#include "data/services/zavro_db/zavro_db.h"
#include "domain/features/box/zavro_box_state.h"
#include "tests/core/stream/log_capture.h"
#include "tests/fakes/fake_box.h"
#include "tests/fakes/fake_http_peer.h"
#include "tests/fakes/fake_online_state_repository.h"
#include "tests/fakes/fake_watch_box_recordings_use_case.h"
#include "tests/fakes/fake_watch_entity_scene_containers_use_case.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <map>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// Builds a minimal transport stream: 188-byte packets that start with the sync byte 0x47 and are
// otherwise zero. The default of two packets gives 376 bytes, a size the byte count in the first
// test relies on.
QByteArray endToEndTsBody(int packets = 2)
{
    QByteArray body;
    for (int i = 0; i < packets; ++i) {
        QByteArray packet(188, '\0');
        packet[0] = 0x47;
        body += packet;
    }
    return body;
}

// Each segment lasts 2 s, so four of them make a playlist of 8 s. Without the ENDLIST tag an HLS
// playlist may still grow, which is how `closed` tells a finished recording from a running one.
std::string playlistText(int count, bool closed, const std::string &prefix = "")
{
    std::string text = "#EXTM3U\n#EXT-X-TARGETDURATION:2\n";
    for (int i = 0; i < count; ++i)
        text += "#EXTINF:2.0,\n" + prefix + "seg" + std::to_string(i) + ".ts\n";
    if (closed)
        text += "#EXT-X-ENDLIST\n";
    return text;
}

FakeReply endToEndOk(QByteArray body)
{
    return FakeReply{200, "OK", {}, std::move(body)};
}

/// The real downloader, status service and state rows over a temporary folder and database, a
/// fake box, cloud and object storage on loopback, and the engine on a virtual clock.
class SessionDownloadEndToEndTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_online.set(boxOnline());
        // Eight segments cover the longest playlist made by playlistText here, which has six. The
        // box's playlists are not scripted, so a test that downloads from the box supplies its
        // own; a test that needs a held or failing segment scripts that path again.
        for (int i = 0; i < 8; ++i) {
            const auto name = "seg" + std::to_string(i) + ".ts";
            m_box.peer().script("/hls/m1/" + name, endToEndOk(endToEndTsBody()));
            m_box.peer().script("/hls/r2/" + name, endToEndOk(endToEndTsBody()));
            m_storage.script("/v/g1/" + name, endToEndOk(endToEndTsBody()));
        }
        // The cloud side lists exactly seg0 to seg3, so a test that falls back to it without
        // another script expects four files.
        m_storage.script("/v/g1/stream.m3u8",
                         endToEndOk(QByteArray::fromStdString(playlistText(4, true))));
    }
    void TearDown() override
    {
        // Disposing comes before the held replies are let go, so that their arrival does not set a
        // still running engine to work during teardown.
        if (m_engine)
            m_engine->dispose();
        m_box.peer().releaseHeld();
        settleFor(50);
        // The engine was given a reference to the downloader, so it has to be destroyed first.
        m_engine.reset();
        m_downloader.reset();
        // The database answers in order: once this comes back, every queued state write has.
        ASSERT_TRUE(runTask(m_db.customSelect("SELECT 1")).ok());
        settleFor(50);
    }

    OnlineState boxOnline()
    {
        return FakeOnlineStateRepository::online(ConnectedRecorderInfo{"box-1", m_box.baseUrl()});
    }
    // Each turn handles pending events for at most about 5 ms, and virtual time stands still
    // meanwhile.
    void settleFor(int turns)
    {
        for (int i = 0; i < turns; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }

    // Creates what is missing and returns the same engine afterwards. The options are read once,
    // so m_downloaderTimers must be changed before the first call, and follow() counts as one.
    // After m_engine.reset() the next call builds a new engine over the existing downloader.
    SessionDownloadEngine &engine()
    {
        if (!m_downloader) {
            SegmentDownloaderOptions options;
            options.downloadRoot = m_root;
            options.cloudBaseUrl = m_cloud.baseUrl();
            options.storageOrigins = {m_storage.baseUrl()};
            options.timers = m_downloaderTimers;
            // The argument is ignored: whichever video is asked for, the grant leads to the same
            // playlist under /v/g1. That is why cloud tests look for their requests there and not
            // under the video's id.
            options.capabilityLoader = [this](std::string) -> QCoro::Task<Result<std::string>> {
                return grant();
            };
            m_downloader = std::make_unique<SegmentDownloader>(std::move(options));
        }
        if (!m_engine)
            m_engine = std::make_unique<SessionDownloadEngine>(SessionDownloadEngine::Dependencies{
                .downloader = *m_downloader,
                .timers = m_timers,
                .clock =
                    [timers = m_timers] {
                        // The clock reads the same source as the timers, so a deadline and the
                        // time it is compared with move together. The lambda holds its own shared
                        // pointer and does not depend on the fixture.
                        return std::chrono::steady_clock::time_point(timers->elapsed());
                    },
                .statusService = &m_status,
                .watchSession = [this](std::string, std::string) { return m_session.stream(); },
                .watchBoxRecordings = &m_recordings,
                .watchEntitySceneContainers = &m_containers,
                .onlineState = &m_online,
                .stateRepository = &m_rows,
                .cloudOrigins = {m_cloud.baseUrl(), m_storage.baseUrl()}});
        return *m_engine;
    }
    // Stands in for the cloud's permission to read a video and counts how often it was asked for.
    // As a member coroutine it keeps the fixture pointer in its frame, independent of the lambda
    // that calls it.
    QCoro::Task<Result<std::string>> grant()
    {
        ++m_grants;
        co_return m_storage.baseUrl() + "/v/g1/stream.m3u8";
    }

    // The recorder's address comes first and the server's second; the test with a refused port
    // relies on this when it replaces front(). The id is part of both addresses, so "m1" is read
    // from /hls/m1/ on the box.
    Media video(const std::string &id)
    {
        Media media;
        media.uuid = id;
        MediaFormat format;
        format.type = "HlsH264";
        format.remoteUrls = {
            {m_box.baseUrl() + "/hls/" + id + "/index.m3u8", MediaSource::Recorder},
            {m_cloud.baseUrl() + "/api/v1/videos/" + id + "/stream.m3u8", MediaSource::Server}};
        media.format = format;
        return media;
    }
    // Feeds the stream that the engine gets from watchSession. The subject replays its latest
    // value, so a session published before the engine subscribes is still seen.
    void publishSession(std::vector<Media> media)
    {
        Session session;
        session.sessionId = "s1";
        session.media = std::move(media);
        m_session.add(session);
    }

    /// Follows the session's progress from now on.
    void follow()
    {
        // The subscription is kept in m_progress because listening lasts no longer than it does.
        // Calling this again subscribes to the current engine but leaves earlier entries in
        // m_seen.
        m_progress = engine().watchProgress("s1").listen(
            [this](const SessionDownloadEngine::ProgressResult &p) {
                // Failed results are dropped, so m_seen holds progress values and nothing else.
                if (p)
                    m_seen.push_back(*p);
            });
    }
    bool completed() const
    {
        // Looks at the latest value alone, so a session that completed and then went back to work
        // no longer counts. With nothing seen yet the answer is false.
        return !m_seen.empty() && m_seen.back().status == DownloadStatus::Completed;
    }
    /// Lets loopback traffic flow for up to `ms` of real time, or until `done` holds.
    void waitReal(int ms, const std::function<bool()> &done)
    {
        // A nested event loop sleeps until its 10 ms timer ends it, so sockets are served without
        // spinning. A limit of 150 allows at most 15 rounds, and none if the condition already
        // holds.
        for (int waited = 0; waited < ms && !done(); waited += 10) {
            QEventLoop loop;
            QTimer::singleShot(10, &loop, &QEventLoop::quit);
            loop.exec();
        }
    }
    /// Moves virtual time on in steps that stay inside every transfer's own time-outs, letting
    /// the traffic of each step flow, until `done` holds or `limit` passed.
    bool advanceUntil(const std::function<bool()> &done, std::chrono::milliseconds limit,
                      std::chrono::milliseconds step = 500ms)
    {
        // Traffic gets its real time before the clock moves, otherwise a time-out could fire on a
        // reply that is merely still on its way. Because the limit is included, 5 s in steps of
        // 500 ms makes 11 rounds, for 0 to 5000 ms, which costs about 1.65 s of real waiting at
        // worst.
        for (auto passed = 0ms; passed <= limit; passed += step) {
            waitReal(150, done);
            if (done())
                return true;
            m_timers->advance(step);
        }
        // Covers a condition that the last advance itself made true; no further traffic is pumped
        // here.
        return done();
    }
    bool onDisk(const std::string &media, const std::string &name) const
    {
        return fs::exists(m_root / media / "HlsH264" / name);
    }

    // Declared first because the root and the database path are derived from it, which also makes
    // it the last of the members to be destroyed, after the database in it has closed.
    QTemporaryDir m_dir;
    fs::path m_root = fs::path(m_dir.path().toStdString()) / "media_downloads";
    // Must stay ahead of the status service and the state repository, which are constructed from
    // it and from m_root.
    ZavroDb m_db{m_dir.filePath("zavro_db.sqlite").toStdString(), appSchemaMigration()};
    DownloadStatusServiceImpl m_status{m_db, m_root};
    DownloadStateRepositoryImpl m_rows{m_db, m_root};
    FakeBox m_box;
    FakeHttpPeer m_cloud;
    FakeHttpPeer m_storage;
    FakeOnlineStateRepository m_online;
    FakeWatchBoxRecordingsUseCase m_recordings;
    FakeWatchEntitySceneContainersUseCase m_containers;
    BehaviorSubject<Result<Session>> m_session;
    std::shared_ptr<ManualTimerSource> m_timers = std::make_shared<ManualTimerSource>();
    /// The downloader's own time-outs; a test that moves virtual time on in long steps gives it
    /// real ones, so that no step cuts a transfer still under way.
    std::shared_ptr<TimerSource> m_downloaderTimers = m_timers;
    // Stands before the engine so that the default destruction order, the reverse of declaration,
    // also removes the engine first.
    std::unique_ptr<SegmentDownloader> m_downloader;
    std::unique_ptr<SessionDownloadEngine> m_engine;
    Subscription m_progress;
    std::vector<SessionDownloadProgress> m_seen;
    int m_grants = 0;
};

} // namespace

// The plain case: the recorder is reachable and its playlist already final, so the storage peer
// must not see a single request.
TEST_F(SessionDownloadEndToEndTest, AFinishedBoxRecordingDownloadsAndItsProgressClimbsToCompleted)
{
    m_box.peer().script("/hls/m1/index.m3u8",
                        endToEndOk(QByteArray::fromStdString(playlistText(4, true))));
    // Following starts before the download, otherwise the first value, Reconciling, could be
    // missed and the check on front() would fail.
    follow();
    ASSERT_TRUE(
        runTask(engine().startSessionDownload("s1", {video("m1")}, DownloadOrigin::Manual), 10s)
            .ok());
    ASSERT_TRUE(advanceUntil([this] { return completed(); }, 5s));
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(onDisk("m1", "seg" + std::to_string(i) + ".ts"));
    // Four segments of 2 s give 8 s, and four bodies of two 188-byte packets give 4 * 376 = 1504
    // bytes.
    EXPECT_EQ(m_seen.back().downloadedDuration(), 8s);
    EXPECT_EQ(m_seen.back().bytesDownloaded(), 4 * 376);
    EXPECT_EQ(m_seen.front().status, DownloadStatus::Reconciling);
    EXPECT_EQ(m_storage.totalRequests(), 0);
    // Starting a download by hand also has to leave the session marked in the database.
    EXPECT_TRUE(runTask(m_status.isSessionMarkedForDownload("s1")).value());
}

TEST_F(SessionDownloadEndToEndTest, AGrowingBoxPlaylistIsFollowedUntilItEnds)
{
    int asked = 0;
    m_box.peer().responder = [&asked](const RecordedRequest &request) -> std::optional<FakeReply> {
        // Returning nothing hands the request on to the scripted replies, so segments are still
        // served from SetUp.
        if (request.path() != "/hls/m1/index.m3u8")
            return std::nullopt;
        ++asked;
        // The first two requests see an open playlist of two segments, the third and later ones a
        // closed one of five. The expected total is therefore 5 * 2 s = 10 s, and seg4.ts can
        // exist only if the playlist was read again.
        const auto text = asked < 3 ? playlistText(2, false) : playlistText(5, true);
        return endToEndOk(QByteArray::fromStdString(text));
    };
    follow();
    ASSERT_TRUE(
        runTask(engine().startSessionDownload("s1", {video("m1")}, DownloadOrigin::Manual), 10s)
            .ok());
    // An open playlist whose segments are all here already counts as complete: wait for the end.
    ASSERT_TRUE(
        advanceUntil([this] { return completed() && m_seen.back().manifestIsFinal(); }, 10s));
    EXPECT_TRUE(onDisk("m1", "seg4.ts"));
    EXPECT_EQ(m_seen.back().totalDuration(), 10s);
    EXPECT_TRUE(m_seen.back().manifestIsFinal());
    // Once the end was read, polling has to stop. The 5 s that follow are longer than two target
    // durations of 2 s, so a reload timer left running would show up as another request.
    const auto askedAtEnd = asked;
    m_timers->advance(5s);
    settleFor(20);
    EXPECT_EQ(asked, askedAtEnd);
}

TEST_F(SessionDownloadEndToEndTest, WithTheBoxGoneTheCloudAndItsStorageDeliver)
{
    // Online, but with no recorder connected. The video still carries its box address, so the zero
    // requests to the box show that the engine does not even try it.
    m_online.set(FakeOnlineStateRepository::online());
    follow();
    ASSERT_TRUE(
        runTask(engine().startSessionDownload("s1", {video("m1")}, DownloadOrigin::Manual), 10s)
            .ok());
    ASSERT_TRUE(advanceUntil([this] { return completed(); }, 5s));
    EXPECT_EQ(m_box.peer().totalRequests(), 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(m_storage.requestCount("/v/g1/seg" + std::to_string(i) + ".ts"), 1);
    EXPECT_TRUE(onDisk("m1", "seg3.ts"));
    // A lower bound, because the test does not fix how often the permission is renewed.
    EXPECT_GE(m_grants, 1);
}

TEST_F(SessionDownloadEndToEndTest, AnEngineBuiltAnewFetchesOnlyTheMissingSegments)
{
    m_box.peer().script("/hls/m1/index.m3u8",
                        endToEndOk(QByteArray::fromStdString(playlistText(6, true))));
    // A held reply is accepted by the peer but not answered until releaseHeld(). In each sequence
    // the first request hangs and the second gets its body, which leaves seg3 to seg5 unfinished
    // when the first engine goes.
    auto held = endToEndOk(endToEndTsBody());
    held.hold = true;
    for (const auto *name : {"seg3.ts", "seg4.ts", "seg5.ts"})
        m_box.peer().scriptSequence(std::string("/hls/m1/") + name,
                                    {held, endToEndOk(endToEndTsBody())});
    ASSERT_TRUE(
        runTask(engine().startSessionDownload("s1", {video("m1")}, DownloadOrigin::Manual), 10s)
            .ok());
    ASSERT_TRUE(advanceUntil([this] { return onDisk("m1", "seg2.ts"); }, 5s));
    // The request must have reached the peer before the engine is dropped, otherwise the count of
    // two at the end would not hold.
    ASSERT_TRUE(runUntil([this] { return m_box.peer().requestCount("/hls/m1/seg5.ts") == 1; }));

    // Only the engine is replaced; downloader, database and folder stay as they are, so finished
    // work has to be recognised from what those still hold.
    m_engine->dispose();
    m_engine.reset();
    settleFor(20);
    // Subscribes only now, so m_seen describes the second engine alone and completed() cannot be
    // answered by the first.
    follow();
    ASSERT_TRUE(
        runTask(engine().startSessionDownload("s1", {video("m1")}, DownloadOrigin::Manual), 10s)
            .ok());
    ASSERT_TRUE(advanceUntil([this] { return completed(); }, 5s));
    // Segments that were finished before the restart are not fetched again, while the held ones
    // were asked for once by each engine.
    for (const auto *name : {"seg0.ts", "seg1.ts", "seg2.ts"})
        EXPECT_EQ(m_box.peer().requestCount(std::string("/hls/m1/") + name), 1) << name;
    for (const auto *name : {"seg3.ts", "seg4.ts", "seg5.ts"})
        EXPECT_EQ(m_box.peer().requestCount(std::string("/hls/m1/") + name), 2) << name;
    // The final playlist on disk needs no second request.
    EXPECT_EQ(m_box.peer().requestCount("/hls/m1/index.m3u8"), 1);
}

TEST_F(SessionDownloadEndToEndTest, AStalledBoxRequestMovesOnToTheCloud)
{
    m_box.peer().script("/hls/m1/index.m3u8",
                        endToEndOk(QByteArray::fromStdString(playlistText(1, true))));
    // Scripted with script() and not as a sequence, so the box never answers this segment, however
    // often it is asked.
    auto silent = endToEndOk(endToEndTsBody());
    silent.hold = true;
    m_box.peer().script("/hls/m1/seg0.ts", silent);
    follow();
    ASSERT_TRUE(
        runTask(engine().startSessionDownload("s1", {video("m1")}, DownloadOrigin::Manual), 10s)
            .ok());
    ASSERT_TRUE(runUntil([this] { return m_box.peer().requestCount("/hls/m1/seg0.ts") == 1; }));
    // Waiting for the request first makes sure that the stall is under way before the clock moves.
    // Here the downloader shares the virtual timers, so steps of 5 s up to 70 s can run out its
    // time-out in at most 15 rounds of 150 ms real time.
    ASSERT_TRUE(advanceUntil([this] { return completed(); }, 70s, 5s));
    EXPECT_EQ(m_storage.requestCount("/v/g1/seg0.ts"), 1);
    // The timed-out box is not asked a second time for this segment.
    EXPECT_EQ(m_box.peer().requestCount("/hls/m1/seg0.ts"), 1);
}

// The download starts through observeSession, without startSessionDownload: the session is
// published and marked beforehand, and observing it picks up the mark.
TEST_F(SessionDownloadEndToEndTest, ARecordingAppearingOnTheBoxMidDownloadJoinsIt)
{
    m_box.peer().script("/hls/m1/index.m3u8",
                        endToEndOk(QByteArray::fromStdString(playlistText(3, true))));
    m_box.peer().script("/hls/r2/live.m3u8",
                        endToEndOk(QByteArray::fromStdString(playlistText(2, true))));
    // Holding the last segment of m1 keeps the download unfinished for as long as the test needs
    // to publish the recording.
    auto held = endToEndOk(endToEndTsBody());
    held.hold = true;
    m_box.peer().scriptSequence("/hls/m1/seg2.ts", {held, endToEndOk(endToEndTsBody())});
    publishSession({video("m1")});
    ASSERT_TRUE(runTask(m_status.markSessionForDownload("s1", DownloadOrigin::Manual)).ok());
    runTask(engine().observeSession("e1", "s1"), 10s);
    follow();
    ASSERT_TRUE(runUntil([this] { return m_box.peer().requestCount("/hls/m1/seg2.ts") == 1; }));

    // The recording belongs to the download through its sessionId, and its uuid becomes the media
    // id and the folder name. Segment names resolve against the playlist's address, so live.m3u8
    // leads to /hls/r2/seg0.ts and seg1.ts.
    BoxRecording recording;
    recording.uuid = "r2";
    recording.sessionId = "s1";
    recording.type = BoxRecordingType::Finished;
    recording.urlVod = m_box.baseUrl() + "/hls/r2/live.m3u8";
    recording.videoFormat = "HlsH264";
    m_recordings.publish(std::vector<BoxRecording>{recording});
    // r2 arrives on disk while m1 is still held, which shows that it joined the running download
    // and did not wait for a later one.
    ASSERT_TRUE(runUntil([this] { return onDisk("r2", "seg1.ts"); }));
    m_box.peer().releaseHeld();
    ASSERT_TRUE(advanceUntil([this] { return completed(); }, 5s));
    std::vector<std::string> media;
    for (const auto &m : m_seen.back().media)
        media.push_back(m.mediaId);
    EXPECT_EQ(media, (std::vector<std::string>{"m1", "r2"}));
}

TEST_F(SessionDownloadEndToEndTest, ABoxThatRefusesConnectionsIsPausedAndTheCloudDelivers)
{
    // A port that was just free on loopback: nothing listens there, so connecting is refused.
    QTcpServer probe;
    // Port 0 lets the system choose a free port; its number has to be read before the probe is
    // closed.
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const auto closed = "http://127.0.0.1:" + std::to_string(probe.serverPort());
    probe.close();
    m_online.set(FakeOnlineStateRepository::online(ConnectedRecorderInfo{"box-1", closed}));
    auto media = video("m1");
    // The online state and the video's recorder address must both point at the closed port, so
    // that neither leads to the working fake box.
    media.format->remoteUrls.front().url = closed + "/hls/m1/index.m3u8";
    // Capturing has to begin before the download starts, because the warning is counted over the
    // whole run.
    LogCapture logs;
    follow();
    ASSERT_TRUE(
        runTask(engine().startSessionDownload("s1", {media}, DownloadOrigin::Manual), 10s).ok());
    ASSERT_TRUE(advanceUntil([this] { return completed(); }, 10s));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(m_storage.requestCount("/v/g1/seg" + std::to_string(i) + ".ts"), 1);
    // One warning for the whole outage; the requests it paused failed without a word.
    int warnings = 0;
    // Each match adds one to the count. Four segments and a playlist could each have run into the
    // refused port, yet a single warning is expected.
    for (const auto &record : logs.records())
        warnings += record.level == LogLevel::Warning &&
                    record.message.starts_with("Download source recorder is unavailable");
    EXPECT_EQ(warnings, 1);
}

// Both segments fail once and then succeed, so each is requested twice. What tells the two errors
// apart is the log: the 500 uses up one of three attempts, the 502 is retried without being
// counted.
TEST_F(SessionDownloadEndToEndTest, AServerErrorCostsASegmentAnAttemptAndABadGatewayDoesNot)
{
    m_online.set(FakeOnlineStateRepository::online());
    m_storage.scriptSequence("/v/g1/seg0.ts", {FakeReply{500, "Internal Server Error", {}, {}},
                                               endToEndOk(endToEndTsBody())});
    m_storage.scriptSequence("/v/g1/seg1.ts",
                             {FakeReply{502, "Bad Gateway", {}, {}}, endToEndOk(endToEndTsBody())});
    LogCapture logs;
    follow();
    ASSERT_TRUE(
        runTask(engine().startSessionDownload("s1", {video("m1")}, DownloadOrigin::Manual), 10s)
            .ok());
    ASSERT_TRUE(advanceUntil([this] { return completed(); }, 30s));
    EXPECT_EQ(m_storage.requestCount("/v/g1/seg0.ts"), 2);
    EXPECT_EQ(m_storage.requestCount("/v/g1/seg1.ts"), 2);
    std::vector<std::string> attempts;
    // Only lines that count a first attempt are kept, cut before " (" so that the reason does not
    // matter. "Failed to download seg0.ts (attempt 1/3)" becomes "Failed to download seg0.ts", and
    // a line for seg1 would make the lists differ.
    for (const auto &record : logs.records())
        if (record.message.find("(attempt 1/3)") != std::string::npos)
            attempts.push_back(record.message.substr(0, record.message.find(" (")));
    EXPECT_EQ(attempts, (std::vector<std::string>{"Failed to download seg0.ts"}));
}

TEST_F(SessionDownloadEndToEndTest, APlaylistRefusedForItsSizeIsAskedAgainOnlyAfterABackOffOrByHand)
{
    // One segment more than the reader takes, from the box and from the cloud's storage alike.
    std::string huge = "#EXTM3U\n#EXT-X-TARGETDURATION:1\n";
    // The bound is inclusive, so the loop writes 100001 segments, one more than the 100000 named
    // in the expected message.
    for (int i = 0; i <= 100'000; ++i)
        huge += "#EXTINF:1,\ns" + std::to_string(i) + ".ts\n";
    m_box.peer().script("/hls/m1/index.m3u8", endToEndOk(QByteArray::fromStdString(huge)));
    m_storage.script("/v/g1/stream.m3u8", endToEndOk(QByteArray::fromStdString(huge)));
    const auto asked = [this] {
        return std::pair(m_box.peer().requestCount("/hls/m1/index.m3u8"),
                         m_storage.requestCount("/v/g1/stream.m3u8"));
    };
    // Has to happen before follow(), which builds the downloader. With virtual timers the 30 s
    // steps below could time out the transfer of these large playlists.
    m_downloaderTimers = qtTimerSource();
    // Needed by observeSession further down; the manual start gets its videos as an argument.
    publishSession({video("m1")});
    follow();
    const auto started =
        runTask(engine().startSessionDownload("s1", {video("m1")}, DownloadOrigin::Manual), 20s);
    ASSERT_FALSE(started.ok());
    EXPECT_TRUE(isPlaylistRefusedForSize(started.failure())) << started.failure().toString();
    EXPECT_EQ(started.failure().message(), "Playlist lists more than 100000 segments");
    ASSERT_FALSE(m_seen.empty());
    EXPECT_EQ(m_seen.back().status, DownloadStatus::Failed);
    // The refusal by the box still leads on to the cloud, so each source was asked exactly once.
    EXPECT_EQ(asked(), std::pair(1, 1));

    // What asks again by itself: the session page, the automatic start's retries, and the online
    // state, which comes again every 30 s.
    runTask(engine().observeSession("e1", "s1"), 20s);
    // Two steps of 30 s make a minute, and the online state is sent again after each. The
    // condition is always false, so each step waits its full 200 ms and a request that should not
    // happen has time to show: four minutes cost 1.6 s.
    const auto passMinutes = [this](int minutes) {
        for (int step = 0; step < 2 * minutes; ++step) {
            m_timers->advance(30s);
            m_online.set(boxOnline());
            waitReal(200, [] { return false; });
        }
    };
    passMinutes(4);
    EXPECT_EQ(asked(), std::pair(1, 1));
    EXPECT_EQ(m_seen.back().status, DownloadStatus::Failed);

    // The first wait of the back-off ends within 10 minutes; the next is 10 minutes at least.
    passMinutes(7);
    EXPECT_TRUE(runUntil([&] { return asked() == std::pair(2, 2); }));

    // The user asks: at once.
    const auto again =
        runTask(engine().startSessionDownload("s1", {video("m1")}, DownloadOrigin::Manual), 20s);
    EXPECT_TRUE(!again.ok() && isPlaylistRefusedForSize(again.failure()));
    EXPECT_EQ(asked(), std::pair(3, 3));
}

TEST_F(SessionDownloadEndToEndTest, ASegmentClaimingAHugeDurationIsBoundByItsPlaylistsTarget)
{
    m_online.set(FakeOnlineStateRepository::online());
    // A target of 1 s bounds a segment to 20 MB at the assumed peak rate; the line's own claim
    // of 100000 s would allow the ceiling of 512 MiB.
    m_storage.script("/v/g1/stream.m3u8",
                     endToEndOk("#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:100000,\nseg0.ts\n"
                                "#EXTINF:1.0,\nseg1.ts\n#EXT-X-ENDLIST\n"));
    // 106400 packets of 188 bytes are 3200 bytes more than the 20000000 allowed, so the transfer
    // fails on the bound by a narrow margin and far below the ceiling.
    m_storage.script("/v/g1/seg0.ts", endToEndOk(endToEndTsBody(106'400))); // 20003200 bytes
    LogCapture logs;
    follow();
    ASSERT_TRUE(
        runTask(engine().startSessionDownload("s1", {video("m1")}, DownloadOrigin::Manual), 10s)
            .ok());
    // The session can only end as Failed, since seg0 exceeds the bound on each try; seg1 must be
    // stored all the same.
    ASSERT_TRUE(advanceUntil(
        [this] { return !m_seen.empty() && m_seen.back().status == DownloadStatus::Failed; }, 30s));
    EXPECT_TRUE(onDisk("m1", "seg1.ts"));
    EXPECT_FALSE(onDisk("m1", "seg0.ts"));
    // A transfer that was cut off must not leave its temporary file in the folder.
    for (const auto &entry : fs::directory_iterator(m_root / "m1" / "HlsH264"))
        EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos)
            << entry.path();
    // Checks the reason as well, since a failure of another kind would also leave seg0 missing.
    EXPECT_TRUE(std::any_of(logs.records().begin(), logs.records().end(), [](const auto &r) {
        return r.message.ends_with("The segment is larger than its bound of 20000000 bytes");
    }));
}

namespace {

/// Every file below `dir` with a digest of its content, by path relative to `dir`.
std::map<std::string, QByteArray> treeOf(const fs::path &dir)
{
    std::map<std::string, QByteArray> tree;
    for (const auto &entry : fs::recursive_directory_iterator(dir)) {
        // Directories are not recorded, so an empty folder left after a deletion makes no
        // difference to a comparison.
        if (!entry.is_regular_file())
            continue;
        QFile file(QString::fromStdString(entry.path().string()));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // Forward slashes and paths relative to `dir` give keys such as "m1/HlsH264/seg0.ts",
        // which the prefix checks of the deletion test depend on. The digest reveals a changed
        // file as well as a missing one.
        tree[entry.path().lexically_relative(dir).generic_string()] =
            QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
    }
    return tree;
}

// Creates missing parent folders and replaces an existing file. The stream is a temporary, so it
// is flushed and closed before the function returns.
void put(const fs::path &path, const std::string &bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

} // namespace

TEST_F(SessionDownloadEndToEndTest, DeletingASessionLeavesNoneOfItsVideosAndNothingElseChanges)
{
    // A legacy copy, a v2 copy of the same video, and a box-only recording in both layouts.
    for (const auto *media : {"m1", "r2"}) {
        put(m_root / media / "HlsH264" / "seg0.ts", "legacy");
        put(m_root / media / "hls_h264" / "playlist-vod.m3u8", "#EXTM3U\n");
        put(m_root / "v2" / "owner" / "1" / media / "0" / "1.ts", "v2");
        put(m_root / "v2" / "owner" / "2" / media / "canonical-manifest-v1.json", "{}");
    }
    // Everything else: another session's video, the v2 tree's own files, and a file beside the
    // download folder.
    put(m_root / "other" / "HlsH264" / "seg0.ts", "other");
    put(m_root / "v2" / "owner" / "1" / "other" / "0" / "1.ts", "other v2");
    put(m_root / "v2" / "marker.json", "{}");
    put(m_root / "seg.ts", "loose");
    put(m_root.parent_path() / "beside.ts", "beside");
    auto expected = treeOf(m_root);
    // The legacy layouts begin with the video's id, while the v2 tree has it in the middle, as in
    // "v2/owner/1/m1/0/1.ts". The slashes keep ids that merely start alike from matching.
    std::erase_if(expected, [](const auto &entry) {
        const auto &path = entry.first;
        return path.starts_with("m1/") || path.starts_with("r2/") ||
               path.find("/m1/") != std::string::npos || path.find("/r2/") != std::string::npos;
    });

    SessionDownloadProgress rows;
    rows.sessionId = "s1";
    // Besides the two real ids, the rows hold values that would lead elsewhere if joined to the
    // root as they are: ".." to the parent, "." and the empty id to the root itself, "v2" to the
    // whole v2 tree and "m1/../other" to another session's video. None of those places may change.
    for (const auto *id : {"m1", "r2", "..", ".", "../..", "v2", "", "m1/../other"}) {
        MediaDownloadProgress media;
        media.mediaId = id;
        media.formatType = "HlsH264";
        rows.media.push_back(media);
    }
    ASSERT_TRUE(runTask(m_rows.persist(rows)).ok());
    ASSERT_TRUE(runTask(m_status.markSessionForDownload("s1", DownloadOrigin::Manual)).ok());

    // Only m1 is handed over. That r2 belongs to the session can be learned from the persisted
    // rows alone, which is why they are written first.
    ASSERT_TRUE(runTask(engine().deleteSessionDownloads({video("m1")}, "s1"), 10s).ok());
    EXPECT_EQ(treeOf(m_root), expected);
    EXPECT_TRUE(fs::exists(m_root.parent_path() / "beside.ts"));
    // The rows with unusual ids must be gone too, although no folder was deleted for them.
    EXPECT_TRUE(runTask(m_rows.mediaIdsOfSession("s1")).value().empty());
    EXPECT_FALSE(runTask(m_status.isSessionMarkedForDownload("s1")).value());
}

TEST_F(SessionDownloadEndToEndTest, DeletingEverythingEmptiesBothTablesAndTheFolder)
{
    put(m_root / "m1" / "HlsH264" / "seg0.ts", "legacy");
    SessionDownloadProgress rows;
    rows.sessionId = "s1";
    rows.media.push_back(MediaDownloadProgress{.mediaId = "m1", .formatType = "HlsH264"});
    ASSERT_TRUE(runTask(m_rows.persist(rows)).ok());
    // The mark is set for a different session than the rows, so each table holds something to
    // delete and neither session covers for the other.
    ASSERT_TRUE(runTask(m_status.markSessionForDownload("s2", DownloadOrigin::Auto)).ok());

    ASSERT_TRUE(runTask(engine().deleteAllDownloads(), 10s).ok());
    for (const auto *table : {"download_state_v2", "download_origin_v1"}) {
        const auto count =
            runTask(m_db.customSelect(std::string("SELECT COUNT(*) AS n FROM ") + table));
        ASSERT_TRUE(count.ok());
        // COUNT(*) without grouping yields one row even for an empty table, so front() exists once
        // the query succeeded.
        EXPECT_EQ(std::get<std::int64_t>(*count.value().front().find("n")), 0) << table;
    }
    EXPECT_FALSE(fs::exists(m_root / "m1"));
    EXPECT_FALSE(runTask(m_status.isSessionMarkedForDownload("s2")).value());
}
