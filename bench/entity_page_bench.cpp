// The team page's grid: every new state (a search keystroke, a tapped filter, a session update)
// filters, sorts and groups all tiles once. Measured in the same run:
// - the grouped grid of 200, 1,000 and 3,000 sessions with a search and type filters, and the
//   ratio 3,000 / 200 (target: under 25, i.e. close to linear: 15 is linear);
// - a search pattern that backtracks catastrophically against a literal search over 3,000 names
//   (the match limit and the plain-text fallback keep it bounded).
#include "app/features/entity/controller/entity_page_state.h"

#include "bench/cpu_time_reporter.h"

#include <benchmark/benchmark.h>

#include <array>
#include <string>

using namespace zavro;
using namespace std::chrono_literals;

namespace {

const auto now = std::chrono::system_clock::time_point{} + 500'000h;

TypeFilters typeFilters()
{
    return {{"game", TypeFilter{"Spiel", true}},
            {"training", TypeFilter{"Training", false}},
            {"analysis", TypeFilter{"Analyse", true}}};
}

/// A team's page with `sessions` sessions of three types spread over the last months, most with
/// media, a few live or planned, and a handful of collections; `name` gives each session's name.
template <typename Name> EntityPageState pageOf(std::size_t sessions, Name name)
{
    static const std::array<const char *, 4> types{"game", "training", "analysis", "meeting"};
    EntityPageState state;
    state.typeFilter = typeFilters();
    state.sceneContainers.push_back(AddSessionContainer{});
    state.sceneContainers.push_back(InboxScenesContainer{3});
    for (std::size_t i = 0; i < sessions; ++i) {
        SessionContainer card;
        card.session.uuid = "session_" + std::to_string(i);
        card.session.name = name(i);
        card.session.type = types[i % types.size()];
        // Newest first in the store would make the sort trivial: interleave the start times.
        const auto hoursAgo = static_cast<int>((i * 7919) % (sessions * 24));
        card.session.startTime = now - std::chrono::hours(hoursAgo) + 2h;
        card.session.expectedDurationMinutes = 90;
        card.session.hasMedia = i % 5 != 0;
        state.sceneContainers.push_back(std::move(card));
    }
    state.sceneContainers.push_back(MyScenesContainer{});
    for (int i = 0; i < 12; ++i) {
        Collection collection;
        collection.id = "collection_" + std::to_string(i);
        collection.title =
            i % 3 == 0 ? "Cup highlights " + std::to_string(i) : "Standards " + std::to_string(i);
        state.sceneContainers.push_back(CollectionContainer{collection});
    }
    return state;
}

std::string matchName(std::size_t i)
{
    static const std::array<const char *, 5> names{"Cup final", "League round", "CUP quarter",
                                                   "Friendly", "Training block"};
    return std::string(names[i % names.size()]) + " " + std::to_string(i);
}

void BM_GroupedGrid(benchmark::State &state)
{
    auto page = pageOf(std::size_t(state.range(0)), matchName);
    // "cup" is a pattern like any search: it is compiled once per state.
    page.query = "cup|league";
    std::size_t shown = 0;
    for (auto _ : state) {
        const auto groups = page.groupedSceneContainers(now);
        shown = groups.empty() ? 0 : groups.front().items.size();
        benchmark::DoNotOptimize(groups.data());
    }
    state.counters["shown"] = double(shown);
    state.SetComplexityN(state.range(0));
}

/// Names on which "(a+)+$" fails only after trying every split of the run of a's.
std::string longRunName(std::size_t i)
{
    return "Spieltag " + std::to_string(i) + " " + std::string(28, 'a') + "!";
}

void BM_Search(benchmark::State &state)
{
    const bool pathological = state.range(0) == 1;
    auto page = pageOf(3000, longRunName);
    page.showIrrelevant = true;
    page.typeFilter.clear();
    page.query = pathological ? "(a+)+$" : "aaaa!";
    std::size_t shown = 0;
    for (auto _ : state) {
        const auto items = page.filteredSceneContainers(now);
        shown = items.size();
        benchmark::DoNotOptimize(items.data());
    }
    state.counters["shown"] = double(shown);
}

BENCHMARK(BM_GroupedGrid)->Arg(200)->Arg(1000)->Arg(3000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Search)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    bench::CpuTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("Grouped grid of 3000 sessions / of 200", "BM_GroupedGrid/3000",
                        "BM_GroupedGrid/200", "target under 25");
    reporter.printRatio("Pathological search / literal search over 3000 names", "BM_Search/1",
                        "BM_Search/0", "bounded by the match limit");
    benchmark::Shutdown();
    return 0;
}
