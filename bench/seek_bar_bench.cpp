// One position update of the seek bar with 1,000 scene icons against 10, in the same run. Updates
// arrive at frame rate: the track is planned again and only the icons within 3 % of the playhead
// are resized, so the cost must not grow with the number of scenes. The run ends with the ratio
// (target: 3.0 or less).
#include "video_player/controls/seek_bar_geometry.h"
#include "video_player/controls/seek_bar_overlay.h"

#include "bench/cpu_time_reporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <optional>
#include <vector>

using namespace zavro;
using namespace std::chrono_literals;

namespace {

void BM_PositionUpdate(benchmark::State &state)
{
    const auto icons = static_cast<std::size_t>(state.range(0));
    // Scenes spread over a 90-minute match, the way a tagged game lists them.
    std::vector<std::optional<double>> fractions;
    for (std::size_t i = 0; i < icons; ++i)
        fractions.emplace_back((double(i) + 0.5) / double(icons));
    SeekBarIconScales scales;
    scales.setIcons(fractions);
    SeekBarPaintInput input;
    input.duration = 90min;
    input.downloadedRanges = {{0s, 30min}, {45min, 60min}};
    // One frame at 60 Hz apart, wrapping around the match.
    std::int64_t frame = 0;
    for (auto _ : state) {
        input.position = std::chrono::microseconds{(frame++ * 16'667) % (90LL * 60 * 1'000'000)};
        const auto plan = planSeekBar(input, 1200);
        const auto &changed =
            scales.moveTo(double(input.position.count()) / double(input.duration.count()));
        benchmark::DoNotOptimize(plan);
        benchmark::DoNotOptimize(changed.data());
    }
    state.SetComplexityN(state.range(0));
}

BENCHMARK(BM_PositionUpdate)->Arg(10)->Arg(1000)->Unit(benchmark::kNanosecond);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    bench::CpuTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("Position update with 1000 icons / with 10", "BM_PositionUpdate/1000",
                        "BM_PositionUpdate/10", "target 3.0 or less");
    benchmark::Shutdown();
    return 0;
}
