// The storage pages' two walks over a download tree of 100,000 segment files: the budget's
// DiskScanner::measure and the ".ts" total of the local storage page, each against a bare
// std::filesystem::recursive_directory_iterator walk of the same tree in the same run (ratio of
// wall times). Both run off the UI thread in the App; this measures the walks themselves.
#include "data/services/budget/disk_scanner.h"
#include "data/services/media_cache/total_cache_bytes.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <chrono>
#include <filesystem>
#include <fstream>

using namespace zavro;
namespace fs = std::filesystem;

namespace {

constexpr int folders = 200;
constexpr int segmentsPerFolder = 500;

/// Builds the tree once for the whole run: 200 format folders of 500 small segments each,
/// with a playlist beside each folder's segments.
const fs::path &tree()
{
    static QTemporaryDir dir;
    static const fs::path root = [] {
        const fs::path top = fs::path(dir.path().toStdString()) / "media_downloads";
        const std::string segment(188, '\x47');
        for (int f = 0; f < folders; ++f) {
            const auto folder = top / ("media-" + std::to_string(f)) / "HlsH264";
            fs::create_directories(folder);
            for (int s = 0; s < segmentsPerFolder; ++s)
                std::ofstream(folder / ("seg" + std::to_string(s) + ".ts"), std::ios::binary)
                    << segment;
            std::ofstream(folder / "playlist-vod.m3u8") << "#EXTM3U\n";
        }
        return top;
    }();
    return root;
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

/// What any walk of the tree costs at least: every entry visited, regular files sized.
std::int64_t bareWalk(const fs::path &root)
{
    std::int64_t total = 0;
    std::error_code error;
    for (fs::recursive_directory_iterator it(root, error), end; !error && it != end;
         it.increment(error)) {
        std::error_code fileError;
        if (it->is_regular_file(fileError))
            total += static_cast<std::int64_t>(it->file_size(fileError));
    }
    return total;
}

template <typename Walk> void againstBareWalk(benchmark::State &state, Walk walk)
{
    const auto &root = tree();
    double walkTotal = 0;
    double bareTotal = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(walk(root));
        const double walked = secondsSince(start);
        const auto bareStart = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(bareWalk(root));
        bareTotal += secondsSince(bareStart);
        walkTotal += walked;
        state.SetIterationTime(walked);
    }
    state.counters["files"] = double(folders) * (segmentsPerFolder + 1);
    state.counters["walk_ms"] = 1000 * walkTotal / double(state.iterations());
    state.counters["bare_ms"] = 1000 * bareTotal / double(state.iterations());
    state.counters["ratio"] = bareTotal > 0 ? walkTotal / bareTotal : 0;
}

void budgetScanAgainstBareWalk(benchmark::State &state)
{
    againstBareWalk(state, [](const fs::path &root) {
        std::vector<DiskScanner::Note> notes;
        return DiskScanner::measure(root.parent_path(), notes).downloadsBytes;
    });
}

void segmentTotalAgainstBareWalk(benchmark::State &state)
{
    againstBareWalk(state, [](const fs::path &root) {
        const auto total = totalSegmentBytes(root);
        return total.ok() ? total.value() : std::int64_t{-1};
    });
}

} // namespace

BENCHMARK(budgetScanAgainstBareWalk)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(segmentTotalAgainstBareWalk)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
