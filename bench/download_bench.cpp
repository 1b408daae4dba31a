// Whole-session downloads: a loopback origin serves 3 videos of 200 segments of 1 MB, the
// download engine fetches them with its 3 workers and, in the same run, curl fetches the same URLs
// three at a time; the target is an engine rate of at least 0.7 of curl's. Also one queue pick
// among 10,000 queued segments and one progress emission over 3 x 3,600 segments, each against a
// plain pass over the same data. `make bench` installs curl; without it the transfer run skips.
#include "domain/features/downloads/session_download_engine.h"

#include "bench/await_task.h"
#include "bench/cpu_time_reporter.h"
#include "core/async/timer_source.h"
#include "core/log/log_hub.h"
#include "data/services/download/segment_downloader.h"
#include "domain/features/online/online_state.h"
#include "tests/fakes/fake_download_status_service.h"
#include "tests/fakes/fake_http_peer.h"
#include "tests/fakes/fake_online_state_repository.h"
#include "tests/fakes/fake_segment_download_service.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace zavro {

/// The bench's way to the engine's worker side.
struct SessionDownloadEngineProbe
{
    // The local pointer dies on return, so the reference stays good only while the engine's
    // m_downloads keeps its share of the state.
    static ActiveDownloadState &add(SessionDownloadEngine &engine, ActiveDownloadState state)
    {
        auto shared = std::make_shared<ActiveDownloadState>(std::move(state));
        engine.m_downloads.add(shared);
        return *shared;
    }
    static void emit(SessionDownloadEngine &engine, ActiveDownloadState &state)
    {
        engine.m_progress.emitProgress(state);
    }
};

} // namespace zavro

using namespace zavro;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// The playlist, the URLs, the completion check and the rates all follow from these two counts: 3 x
// 200 = 600 segments of 2 s, or 1,200 s of video.
constexpr int videos = 3;
constexpr int segmentsPerVideo = 200;
/// Whole transport-stream packets, just under 1 MB.
constexpr int packetsPerSegment = 5577;

// Written by engineAgainstCurl only after both transfers have succeeded, and read again in main. A
// curl rate still at 0 tells main that there is no result to print.
double g_engineRate = 0;
double g_curlRate = 0;

// 5,577 packets of 188 bytes make 1,048,476 bytes, 100 short of 1 MiB. Each packet starts with the
// transport stream's sync byte 0x47 and is zero otherwise.
QByteArray segmentBody()
{
    QByteArray body(packetsPerSegment * 188, '\0');
    for (int i = 0; i < packetsPerSegment; ++i)
        body[i * 188] = 0x47;
    return body;
}

std::string mediaId(int video)
{
    return "m" + std::to_string(video);
}

/// The origin: every video's closed playlist and its segments, all from memory.
class Origin
{
public:
    // The responder captures this, so an Origin must stay where it was built: a copy would still
    // answer from the first object. m_peer is declared last and so destroyed first, before the
    // bodies its responder reads.
    Origin() : m_body(segmentBody())
    {
        std::string playlist = "#EXTM3U\n#EXT-X-TARGETDURATION:2\n";
        for (int i = 0; i < segmentsPerVideo; ++i)
            playlist += "#EXTINF:2.0,\nseg" + std::to_string(i) + ".ts\n";
        playlist += "#EXT-X-ENDLIST\n";
        m_playlist = QByteArray::fromStdString(playlist);
        m_peer.responder = [this](const test::RecordedRequest &request) {
            const auto path = request.path();
            // The size test comes first because size() - 5 would wrap around on a shorter path.
            // Any path without the .m3u8 ending gets the segment body, with status 200 whatever
            // its name.
            const bool isPlaylist = path.size() > 5 && path.substr(path.size() - 5) == ".m3u8";
            return std::optional<test::FakeReply>(
                test::FakeReply{200, "OK", {}, isPlaylist ? m_playlist : m_body});
        };
    }
    std::string segmentUrl(int video, int segment) const
    {
        return m_peer.baseUrl() + "/hls/" + mediaId(video) + "/seg" + std::to_string(segment) +
               ".ts";
    }
    std::string baseUrl() const { return m_peer.baseUrl(); }

private:
    QByteArray m_body;
    QByteArray m_playlist;
    test::FakeHttpPeer m_peer;
};

// Runs this thread's events until done holds or the limit passes. The condition is asked once more
// at the end, so one that came true during the last pass still counts; false means the time ran
// out.
bool spinUntil(const std::function<bool()> &done, std::chrono::seconds limit)
{
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < until)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    return done();
}

// Decimal megabytes of one whole transfer: 600 x 1,048,476 bytes is about 629.1. Both rates divide
// this same figure, so their ratio is purely one of times.
double megabytes()
{
    return double(videos) * segmentsPerVideo * packetsPerSegment * 188 / 1e6;
}

void engineAgainstCurl(benchmark::State &state)
{
    QProcess probe;
    probe.start("curl", {"--version"});
    // exitCode() means something only once the process has finished, hence the order of the tests.
    // A curl that cannot be started already fails the first one.
    if (!probe.waitForFinished(10'000) || probe.exitCode() != 0) {
        state.SkipWithError("curl is not installed");
        return;
    }
    Origin origin;
    for (auto _ : state) {
        // A new directory for each iteration, so no segment is on disk beforehand. Declared ahead
        // of the downloader and the engine, it is removed after both are gone.
        QTemporaryDir dir;
        const fs::path root = fs::path(dir.path().toStdString()) / "media_downloads";
        SegmentDownloaderOptions options;
        options.downloadRoot = root;
        SegmentDownloader downloader(std::move(options));
        test::FakeDownloadStatusService status;
        FakeOnlineStateRepository online(
            FakeOnlineStateRepository::online(ConnectedRecorderInfo{"box-1", origin.baseUrl()}));
        SessionDownloadEngine engine(
            {.downloader = downloader, .statusService = &status, .onlineState = &online});
        // Listening begins before the download starts, so that early emissions are not missed.
        // Only successful results replace the value, which stays empty until one arrives.
        std::optional<SessionDownloadProgress> last;
        auto watching = engine.watchProgress("s1").listen(
            [&last](const SessionDownloadEngine::ProgressResult &p) {
                if (p)
                    last = *p;
            });
        std::vector<Media> media;
        for (int v = 0; v < videos; ++v) {
            Media m;
            m.uuid = mediaId(v);
            // The address has the same path shape as segmentUrl, so the playlist's relative names
            // resolve to the very URLs that curl is given later.
            m.format = MediaFormat{
                "HlsH264",
                {},
                {{origin.baseUrl() + "/hls/" + m.uuid + "/index.m3u8", MediaSource::Recorder}},
                {},
                {}};
            media.push_back(m);
        }
        // The clock starts before the start call, so reading the playlists counts as engine time,
        // while curl is handed its segment URLs directly.
        const auto engineStart = std::chrono::steady_clock::now();
        const auto started =
            bench::await(engine.startSessionDownload("s1", media, DownloadOrigin::Manual));
        if (!started) {
            state.SkipWithError(started.failure().toString().c_str());
            return;
        }
        // Completed alone is not taken as the end: the downloaded duration must also equal 2 x 3 x
        // 200 = 1,200 s, which takes every segment of all three videos.
        const bool done = spinUntil(
            [&] {
                return last && last->status == DownloadStatus::Completed &&
                       last->downloadedDuration() ==
                           std::chrono::seconds{2 * videos * segmentsPerVideo};
            },
            300s);
        const double engineSeconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - engineStart).count();
        // Disposed after its time is taken and before curl starts, so that the engine does not
        // compete with the transfer it is compared to.
        engine.dispose();
        if (!done) {
            state.SkipWithError("the engine did not finish");
            return;
        }

        // curl over the same URLs, three transfers at a time.
        const auto config = fs::path(dir.path().toStdString()) / "curl.conf";
        {
            // The block closes, and so flushes, the file before curl reads it. Each url needs its
            // own output line, or curl would write that body to standard output.
            std::ofstream out(config);
            for (int v = 0; v < videos; ++v)
                for (int s = 0; s < segmentsPerVideo; ++s)
                    out << "url = \"" << origin.segmentUrl(v, s) << "\"\noutput = \""
                        << (fs::path(dir.path().toStdString()) / "curl.ts").string() << "\"\n";
        }
        QProcess curl;
        const auto curlStart = std::chrono::steady_clock::now();
        // Three transfers at once match the engine's workers. --fail turns an HTTP error into a
        // nonzero exit code, which the check below relies on.
        curl.start("curl", {"--silent", "--fail", "--parallel", "--parallel-max", "3", "--config",
                            QString::fromStdString(config.string())});
        // Spinning instead of blocking in waitForFinished keeps this thread's events running while
        // curl works.
        spinUntil([&] { return curl.state() == QProcess::NotRunning; }, 300s);
        const double curlSeconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - curlStart).count();
        if (curl.exitCode() != 0) {
            state.SkipWithError("curl failed");
            return;
        }
        g_engineRate = megabytes() / engineSeconds;
        g_curlRate = megabytes() / curlSeconds;
        // The benchmark uses manual time, so only the engine's seconds are reported; curl's run
        // and the set-up stay out.
        state.SetIterationTime(engineSeconds);
    }
    state.counters["engine_MBps"] = g_engineRate;
    state.counters["curl_MBps"] = g_curlRate;
    state.counters["ratio"] = g_curlRate > 0 ? g_engineRate / g_curlRate : 0;
}

// Even segments count as delivered and odd ones are queued, so half of each video waits: 1 x
// 20,000 gives 10,000 queued, 3 x 3,600 gives 5,400.
ActiveDownloadState queuedState(int mediaCount, int segments)
{
    ActiveDownloadState state;
    state.sessionId = "s1";
    for (int v = 0; v < mediaCount; ++v) {
        const auto id = mediaId(v);
        state.formatByMedia[id] = "HlsH264";
        state.remoteUrlsByMedia[id] = {
            {"http://box/hls/" + id + "/index.m3u8", MediaSource::Recorder}};
        state.manifestFinalByMedia[id] = true;
        for (int s = 0; s < segments; ++s) {
            SegmentInfo segment{"seg" + std::to_string(s) + ".ts", s, 2000ms, {}};
            state.segmentsByMedia[id].push_back(segment);
            // Every other segment is on disk, so the figures and ranges have work to do.
            if (s % 2 == 0)
                state.deliveredByMedia[id].insert(segment.filename);
            else
                state.queue.add({id, segment});
        }
    }
    return state;
}

void queuePick(benchmark::State &state)
{
    auto downloads = queuedState(1, 20'000);
    downloads.focusMediaUuid = mediaId(0);
    // Index 15,000 is even and so already delivered: the focus is not in the queue itself, but its
    // neighbours 14,999 and 15,001 are.
    downloads.focusIndex = 15'000;
    const SessionDownloadTiming timing;
    for (auto _ : state)
        benchmark::DoNotOptimize(SessionDownloadEngine::nextPendingPick(downloads, timing));
    state.SetItemsProcessed(state.iterations() * std::int64_t(downloads.queue.size()));
}

void plainQueuePass(benchmark::State &state)
{
    const auto downloads = queuedState(1, 20'000);
    for (auto _ : state) {
        std::int64_t lowest = INT64_MAX;
        for (const auto &item : downloads.queue.items())
            lowest = std::min(lowest, item.segment.index);
        benchmark::DoNotOptimize(lowest);
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(downloads.queue.size()));
}

void progressEmission(benchmark::State &state)
{
    test::FakeSegmentDownloadService downloader;
    // Only a downloader is given and nobody listens, so the loop times the emission alone. The
    // state added next belongs to this engine and must not be used after it is gone.
    SessionDownloadEngine engine({.downloader = downloader});
    auto &downloads = SessionDownloadEngineProbe::add(engine, queuedState(3, 3'600));
    for (auto _ : state)
        SessionDownloadEngineProbe::emit(engine, downloads);
    engine.dispose();
}

void plainProgressPass(benchmark::State &state)
{
    const auto downloads = queuedState(3, 3'600);
    for (auto _ : state) {
        std::chrono::microseconds total{0};
        std::chrono::microseconds downloaded{0};
        for (const auto &[id, segments] : downloads.segmentsByMedia) {
            // at() would throw for a video with nothing delivered, but queuedState delivers
            // segment 0 of each. One pass looks up 10,800 names and ends at 21,600 s in total,
            // 10,800 s of them downloaded.
            const auto &delivered = downloads.deliveredByMedia.at(id);
            for (const auto &segment : segments) {
                total += segment.duration;
                if (delivered.count(segment.filename))
                    downloaded += segment.duration;
            }
        }
        benchmark::DoNotOptimize(total);
        benchmark::DoNotOptimize(downloaded);
    }
}

} // namespace

// One iteration moves about 629 MB twice, so the count is fixed at 1 instead of being left to the
// library.
BENCHMARK(engineAgainstCurl)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK(queuePick)->Unit(benchmark::kMicrosecond);
BENCHMARK(plainQueuePass)->Unit(benchmark::kMicrosecond);
BENCHMARK(progressEmission)->Unit(benchmark::kMicrosecond);
BENCHMARK(plainProgressPass)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Every emission logs a debug line; the console would time the terminal instead.
    LogHub::instance().setConsoleEnabled(false);
    benchmark::Initialize(&argc, argv);
    zavro::bench::CpuTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (g_curlRate > 0)
        std::printf("engine over curl, MB/s: %.1f / %.1f = %.3f (at least 0.7)\n", g_engineRate,
                    g_curlRate, g_engineRate / g_curlRate);
    reporter.printRatio("queue pick over a plain pass", "queuePick", "plainQueuePass",
                        "one pass over the queue");
    reporter.printRatio("progress emission over a plain pass", "progressEmission",
                        "plainProgressPass", "the figures of 3 x 3,600 segments");
    benchmark::Shutdown();
    return 0;
}
