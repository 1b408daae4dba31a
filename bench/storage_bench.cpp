// The on-disk download inventory: listAllMediaDownloads over a tree of about 10,000 files (legacy
// copies with their playlists, v2 tracks with a sidecar per segment and a manifest each) against
// `find` listing the same tree in the same run. The ratio is the scanner's wall time over find's;
// the scanner also reads every sidecar and manifest, which find does not.
// The storage budget's disk scan: DiskScanner.scan of the data folder holding the same tree
// against `du -sb` of that folder in the same run (ratio of wall times), and the longest stall of
// the event loop while the scan runs against the same loop idle for as long.
#include "bench/await_task.h"
#include "data/services/budget/disk_scanner.h"
#include "data/services/media_cache/filesystem_download_scanner.h"
#include "data/services/media_server/v2/canonical_manifest_store.h"
#include "data/services/media_server/v2/playback_cache_layout.h"
#include "data/services/media_server/v2/segment_cache_metadata.h"
#include "data/services/media_server/v2/segment_cache_metadata_store.h"

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

using namespace zavro;
namespace fs = std::filesystem;

namespace {

// The counts give 40 x (100 + 1) = 4,040 legacy files and 20 x (149 x 2 + 1) = 5,980 v2 files,
// 10,020 together.
constexpr int legacyMedia = 40;
constexpr int legacySegments = 100;
constexpr int v2Tracks = 20;
constexpr int v2Segments = 149;

// The stream is a temporary, so it is flushed and closed at the end of the statement, and the file
// is complete before anything scans it. The folder must already exist, since opening a stream does
// not create it.
void writeFile(const fs::path &path, const std::string &bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

/// Builds the tree once for the whole run; about 10,000 files.
const fs::path &tree()
{
    // Being static, the folder lives until the program exits and is then removed with its
    // contents. Both benchmarks therefore read the same tree, and only the first call pays for
    // writing it.
    static QTemporaryDir dir;
    static const fs::path root = [] {
        // The tree sits one level below the temporary folder, so its parent can serve as the data
        // folder for the disk scan.
        const fs::path top = fs::path(dir.path().toStdString()) / "media_downloads";
        const std::string segment(1880, '\x47');
        for (int m = 0; m < legacyMedia; ++m) {
            const auto folder = top / ("media-" + std::to_string(m)) / "HlsH264";
            fs::create_directories(folder);
            for (int s = 0; s < legacySegments; ++s)
                writeFile(folder / ("seg" + std::to_string(s) + ".ts"), segment);
            writeFile(folder / "playlist-vod.m3u8", "#EXTM3U\n");
        }
        for (int t = 0; t < v2Tracks; ++t) {
            const auto trackId = "track-" + std::to_string(t);
            // Folder names go through the same encoding function the application uses, since a raw
            // track id might not match what the scanner looks for.
            const auto track = top / "v2" / "owner" / "1" / encodeTrackId(trackId);
            fs::create_directories(track / "0");
            HlsManifest manifest;
            manifest.trackId = trackId;
            manifest.lifecycle = TrackLifecycle::Finalized;
            manifest.targetDuration = std::chrono::seconds{2};
            for (int s = 0; s < v2Segments; ++s) {
                const auto file = track / "0" / (std::to_string(s) + ".ts");
                writeFile(file, segment);
                SegmentCacheMetadata sidecar;
                // The key repeats the file's place on disk: folder 0, file number `s`. Changing
                // one without the other would leave the sidecar describing another segment.
                sidecar.key = {trackId, 0, s};
                // The length is the real size of the file, but the digest is a fixed text of 64
                // characters. The tree suits listing and measuring, not a comparison of contents
                // with digests.
                sidecar.length = std::int64_t(segment.size());
                sidecar.sha256 = std::string(64, 'a');
                sidecar.persistenceStatus = SegmentPersistenceStatus::Persistent;
                writeFile(SegmentCacheMetadataStore::fileFor(file), sidecar.toJson().dump());
                HlsSegment entry;
                entry.key = sidecar.key;
                entry.duration = std::chrono::seconds{2};
                // Segments follow each other without gaps: number 148 starts at 296 s and the
                // track ends at 298 s.
                entry.mediaPosition = std::chrono::seconds{2 * s};
                entry.tags = {"#EXTINF:2.000,"};
                manifest.segments.push_back(entry);
            }
            // Written after the loop, when the manifest lists all 149 segments.
            writeFile(track / std::string(PlaybackCacheLayout::canonicalManifestName),
                      CanonicalManifestStore::toJson(manifest).dump());
        }
        return top;
    }();
    return root;
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void inventoryAgainstFind(benchmark::State &state)
{
    // The tree is built here, before the loop, so its creation is not part of any measured time.
    const auto &root = tree();
    const FilesystemDownloadScanner scanner(root);
    double scannerTotal = 0;
    double findTotal = 0;
    std::size_t entries = 0;
    for (auto _ : state) {
        const auto scanStart = std::chrono::steady_clock::now();
        const auto listed = scanner.listAllMediaDownloads();
        const double scanned = secondsSince(scanStart);
        if (!listed) {
            state.SkipWithError("the listing failed");
            return;
        }
        entries = listed->size();
        benchmark::DoNotOptimize(entries);

        QProcess find;
        const auto findStart = std::chrono::steady_clock::now();
        find.start("find", {QString::fromStdString(root.string()), "-type", "f"});
        // False means that `find` did not start or was still running after 60 s. Either way there
        // is no time to compare with, so the run is reported as skipped.
        if (!find.waitForFinished(60'000)) {
            state.SkipWithError("find is not available");
            return;
        }
        // Covers the whole life of the process, including its start. The output is read only
        // afterwards.
        const double found = secondsSince(findStart);
        benchmark::DoNotOptimize(find.readAllStandardOutput().size());

        scannerTotal += scanned;
        findTotal += found;
        // With manual timing only this value counts as the iteration's time, so `find` runs in the
        // same pass without adding to it.
        state.SetIterationTime(scanned);
    }
    state.counters["entries"] = double(entries);
    state.counters["scanner_ms"] = 1000 * scannerTotal / double(state.iterations());
    state.counters["find_ms"] = 1000 * findTotal / double(state.iterations());
    // Both totals cover the same passes, so their quotient equals the ratio of the averages. The
    // test avoids a division by zero when nothing was measured.
    state.counters["ratio"] = findTotal > 0 ? scannerTotal / findTotal : 0;
}

using Clock = std::chrono::steady_clock;

/// Turns the loop while `running` holds; the longest time between two turns.
double longestTurnGapMs(const std::function<bool()> &running)
{
    auto last = Clock::now();
    Clock::duration longest{0};
    while (running()) {
        // Handles what is pending and returns without waiting for more, so an idle loop keeps
        // turning and its gaps stay short.
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        const auto now = Clock::now();
        longest = std::max(longest, now - last);
        last = now;
    }
    return std::chrono::duration<double, std::milli>(longest).count();
}

void diskScanAgainstDu(benchmark::State &state)
{
    const auto folder = tree().parent_path();
    DiskScanner scanner(folder);
    double scanTotal = 0;
    double duTotal = 0;
    double scanStall = 0;
    double idleStall = 0;
    std::int64_t bytes = 0;
    for (auto _ : state) {
        // Empty until the scan delivers its result, which is also the signal that ends the loop
        // below. It is declared before `storing`, which refers to it, and so outlives it.
        std::optional<StorageUsage> usage;
        const auto scanStart = Clock::now();
        auto storing = bench::detail::storeInto(scanner.scan(), usage);
        const double stall = longestTurnGapMs([&usage] { return !usage.has_value(); });
        const auto scanned = secondsSince(scanStart);
        // The loop above ends only once `usage` holds a value, so it can be read here without
        // another test.
        bytes = usage->downloadsBytes;
        benchmark::DoNotOptimize(bytes);

        // The loop idle for as long as the scan took: what a turn costs without it.
        const auto idleUntil = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                  std::chrono::duration<double>(scanned));
        // Measured with the same helper for the same length of time, so the helper's own cost and
        // the system's noise are in both figures.
        const double idle = longestTurnGapMs([&idleUntil] { return Clock::now() < idleUntil; });

        QProcess du;
        const auto duStart = Clock::now();
        // `-s` gives one total and `-b` counts apparent sizes in bytes rather than disk blocks.
        du.start("du", {"-sb", QString::fromStdString(folder.string())});
        if (!du.waitForFinished(60'000)) {
            state.SkipWithError("du is not available");
            return;
        }
        const double duSeconds = secondsSince(duStart);
        benchmark::DoNotOptimize(du.readAllStandardOutput().size());

        scanTotal += scanned;
        duTotal += duSeconds;
        // Stalls keep the worst pass, while the times below are averages: a single long freeze
        // would disappear in a mean over ten passes.
        scanStall = std::max(scanStall, stall);
        idleStall = std::max(idleStall, idle);
        state.SetIterationTime(scanned);
    }
    state.counters["downloads_bytes"] = double(bytes);
    state.counters["scan_ms"] = 1000 * scanTotal / double(state.iterations());
    state.counters["du_ms"] = 1000 * duTotal / double(state.iterations());
    state.counters["ratio"] = duTotal > 0 ? scanTotal / duTotal : 0;
    state.counters["scan_stall_ms"] = scanStall;
    state.counters["idle_stall_ms"] = idleStall;
}

} // namespace

// Each pass also runs an outside program, so time is reported by hand through `SetIterationTime`.
// Ten passes are fixed, so the library does not choose the count itself.
BENCHMARK(diskScanAgainstDu)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
BENCHMARK(inventoryAgainstFind)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

int main(int argc, char **argv)
{
    // The application object has to exist before the benchmarks turn the event loop or start
    // processes, so it comes first and lives until `main` returns.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
