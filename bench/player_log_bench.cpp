// The player's log path against the bare logger, in the same run. The engine hands over every
// line at the player's debug levels (ffmpeg and lavf at debug, the rest at v), so this path runs
// for each of several hundred lines a second while a video opens. Each line a player receives is
// redacted for playback URLs and request-line queries before the logger sees it; the bare logger
// gets the same lines already formatted. The run ends with the ratio of the two (target: 2.0 or
// less).
#include "tests/video_player/fake_video_player_facility.h"
#include "video_player/native/stateful_player.h"

#include "core/async/timer_source.h"
#include "core/log/log_hub.h"
#include "core/log/zavro_logger.h"

#include "bench/cpu_time_reporter.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

using namespace zavro;

namespace {

const std::string playbackUrl =
    "http://127.0.0.1:8249/playback/v1/h8f3a/t1/archive/manifest.m3u8?command_scope=2&sig=abc123";

/// Lines as the engine writes them while it opens and plays an HLS archive: mostly plain debug
/// text, some naming the playlist or a segment, one HTTP request line with a query.
const std::vector<MpvLogEntry> &engineLines()
{
    static const std::vector<MpvLogEntry> lines = {
        {"cplayer", "v", "Set property: msg-level=\"ffmpeg=debug,lavf=debug\" -> 1"},
        {"stats", "debug", "loading mp.defaults"},
        {"osd/libass", "debug", "ASS library version: 0x1701000 (runtime 0x1701000)"},
        {"cplayer", "debug",
         "Run command: enable-section, flags=64, args=[name=\"input_forced_stats\", "
         "flags=\"allow-hide-cursor+allow-vo-dragging\"]"},
        {"ffmpeg", "debug", "Stream opened successfully."},
        {"demux", "debug", "Trying demuxer: lavf (force-level: normal)"},
        {"ffmpeg/demuxer", "v", "hls: Skip ('#EXT-X-DISCONTINUITY-SEQUENCE:1')"},
        {"cplayer", "v", "Opening done: " + playbackUrl},
        {"ffmpeg", "v",
         "Opening 'http://127.0.0.1:8249/playback/v1/h8f3a/t1/segments/000004.ts?command_scope=2'"
         " for reading"},
        {"ffmpeg", "debug",
         "request: GET /playback/v1/h8f3a/t1/archive/manifest.m3u8?sig=abc123 "
         "HTTP/1.1"},
        {"vd", "v", "Opening decoder h264"},
        {"lavf", "debug", "stream 0: resize index to 128"},
        {"vf", "v",
         "[autorotate] 160x90 yuv420p bt.601/bt.709/bt.1886/limited/display SP=1.000000 "
         "CL=mpeg2/4/h264"},
        {"cplayer", "debug", "starting video playback"},
        {"lavf", "v", "cached range 0: 1.400000 <-> 4.300000 (bof=1, eof=1)"},
        {"ffmpeg", "debug", "resize stream to 131072 bytes, drop 0 bytes"},
    };
    return lines;
}

/// Runs the loop until `done` or one second passes.
template <typename Done> void spinUntil(Done done)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds{1};
    while (!done() && std::chrono::steady_clock::now() < end)
        QCoreApplication::processEvents();
}

void BM_PlayerLogPath(benchmark::State &state)
{
    test::FakeVideoPlayerFacility facility;
    auto timers = std::make_shared<ManualTimerSource>();
    PlayerClock clock{timers, [] { return std::chrono::system_clock::now(); }};
    auto player = StatefulPlayer::create(facility, clock, {}, "bench.vod", {}, {});
    bool opened = false;
    player->load(false, {"v1", playbackUrl, {}}).then([&opened] { opened = true; });
    spinUntil([&] { return opened; });
    if (!opened) {
        state.SkipWithError("the fake engine did not open the video");
        return;
    }
    auto &engine = facility.player(facility.players.size() - 1);
    const auto &lines = engineLines();
    for (auto _ : state) {
        for (const auto &line : lines)
            engine.logs.add(line);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(lines.size()));
    bool disposed = false;
    player->dispose().then([&disposed] { disposed = true; });
    spinUntil([&] { return disposed; });
}

void BM_BareLogger(benchmark::State &state)
{
    const ZavroLogger log("ZavroPlayer(bench.vod)");
    std::vector<std::string> formatted;
    for (const auto &line : engineLines())
        formatted.push_back("[MPV][" + line.prefix + "][" + line.level + "] " + line.text);
    for (auto _ : state) {
        for (const auto &line : formatted)
            log.debug(line);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(formatted.size()));
}

BENCHMARK(BM_PlayerLogPath)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareLogger)->Unit(benchmark::kMicrosecond);

/// The console report, keeping each run's CPU time per line for the closing ratio.
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Only the cost of the log path counts, not the terminal's.
    LogHub::instance().setConsoleEnabled(false);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    bench::CpuTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("Player log path / bare logger, CPU time per line", "BM_PlayerLogPath",
                        "BM_BareLogger", "target 2.0 or less");
    benchmark::Shutdown();
    return 0;
}
