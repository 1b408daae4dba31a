// One 2 s device poll of the remote-control page: a devices answer of 20 remotes x 16 buttons x
// 4 gestures x 6 scopes read into records and published (the copy of the page's data with the new
// devices, and the equality check that decides whether the view hears of it), against reading
// the same bytes with the JSON library alone. Both report allocations per iteration.

#include "app/features/box_input/box_input_data.h"
#include "bench/cpu_time_reporter.h"
#include "data/services/remote/box/recorder_input_parsing.h"

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

namespace {

// Raised by the operator new below; each benchmark reads it before and after its loop and reports
// the difference.
std::atomic<long long> allocations{0};

} // namespace

// Replaces the global operator, so allocations inside the parser and the JSON library count too;
// the default array form forwards here. The memory comes from malloc, so both deletes below must
// hand it to free.
void *operator new(std::size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would look like a failure, while operator new owes a
    // non-null pointer even for size zero; hence at least one byte.
    if (void *memory = std::malloc(size ? size : 1))
        return memory;
    throw std::bad_alloc();
}
void operator delete(void *memory) noexcept
{
    std::free(memory);
}
void operator delete(void *memory, std::size_t) noexcept
{
    std::free(memory);
}

namespace {

using Json = nlohmann::ordered_json;
using namespace zavro;

// Bindings dominate the text: 20 x 16 x 4 x 6 makes 7680 of them.
std::string devicesAnswer()
{
    const char *gestures[] = {"single", "double", "triple", "hold"};
    // The library reads a brace list as an object when each element is a pair starting with a
    // string, and as an array otherwise; so {"goal"} below becomes a list of one tag.
    Json scopes{{"orgs", Json::array()}, {"entities", Json::array()}};
    for (int s = 0; s < 2; ++s)
        scopes["orgs"].push_back({{"id", "org-" + std::to_string(s)}, {"name", "Verein"}});
    for (int s = 0; s < 4; ++s)
        scopes["entities"].push_back({{"id", "team-" + std::to_string(s)},
                                      {"name", "U1" + std::to_string(s)},
                                      {"org_id", "org-0"}});
    Json devices = Json::array();
    for (int d = 0; d < 20; ++d) {
        const std::string key = "usb:046d:c52b:port-" + std::to_string(d);
        Json buttons = Json::array();
        for (int b = 0; b < 16; ++b) {
            Json bindings = Json::array();
            // The six scopes are the two orgs, then the four teams: s = 1 gives "org:org-1", s = 2
            // gives "entity:team-0" and s = 5 gives "entity:team-3", all ids listed in `scopes`.
            for (const char *gesture : gestures)
                for (int s = 0; s < 6; ++s)
                    bindings.push_back(
                        {{"gesture", gesture},
                         {"action_id", "mark_scene"},
                         {"scope", s < 2 ? "org:org-" + std::to_string(s)
                                         : "entity:team-" + std::to_string(s - 2)},
                         {"params", {{"pre_roll_s", 10}, {"post_roll_s", 5}, {"tags", {"goal"}}}},
                         {"enabled", true}});
            buttons.push_back({{"button_key", key + "/btn/" + std::to_string(b)},
                               {"name", "Taste " + std::to_string(b)},
                               {"supports_hold", b % 2 == 0},
                               {"pulse_ms", 80},
                               {"bindings", bindings}});
        }
        devices.push_back({{"device_key", key},
                           {"name", "Clicker"},
                           {"online", true},
                           {"profile_id", "clicker"},
                           {"instance_kind", "topology"},
                           {"buttons", buttons}});
    }
    return Json{{"devices", devices},
                {"scopes", scopes},
                {"active_scope", {{"scope", "entity:team-0"}, {"source", "live"}}}}
        .dump();
}

// Built on the first call and kept, so both benchmarks parse identical bytes.
const std::string &answer()
{
    static const std::string text = devicesAnswer();
    return text;
}

void ParseAndPublish(benchmark::State &state)
{
    BoxInputData published;
    published.devices = parseRecorderInputDevices(Json::parse(answer()))->devices;
    // Read after the seed above, which keeps building the text and the first parse out of the
    // count.
    long long before = allocations.load();
    for (auto _ : state) {
        auto snapshot = parseRecorderInputDevices(Json::parse(answer()));
        // The copy still carries the old devices, which are then replaced; its allocations belong
        // to the measured cost.
        BoxInputData next = published;
        next.devices = std::move(snapshot->devices);
        next.scopes = std::move(snapshot->scopes);
        next.activeScope = std::move(snapshot->activeScope);
        // Must run before the move below overwrites the old data. From the second iteration on
        // both sides come from the same text, so no early mismatch cuts the comparison short.
        const bool changed = !(next == published);
        benchmark::DoNotOptimize(changed);
        published = std::move(next);
    }
    // kAvgIterations divides the total by the iterations: 1000 allocations over 10 iterations show
    // as 100.
    state.counters["allocs/iter"] = benchmark::Counter(
        static_cast<double>(allocations.load() - before), benchmark::Counter::kAvgIterations);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * answer().size()));
}
BENCHMARK(ParseAndPublish)->Unit(benchmark::kMillisecond);

void JsonLibraryAlone(benchmark::State &state)
{
    long long before = allocations.load();
    for (auto _ : state) {
        // Destroyed at the end of each iteration, so the time includes freeing the tree.
        auto parsed = Json::parse(answer());
        benchmark::DoNotOptimize(parsed);
    }
    state.counters["allocs/iter"] = benchmark::Counter(
        static_cast<double>(allocations.load() - before), benchmark::Counter::kAvgIterations);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * answer().size()));
}
BENCHMARK(JsonLibraryAlone)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // The same reporter must receive the runs and print the ratio, since it divides the times it
    // collected. The names passed to printRatio have to match the registered functions, or no
    // ratio is printed.
    zavro::bench::CpuTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("Devices poll parsed and published / JSON library alone", "ParseAndPublish",
                        "JsonLibraryAlone", "what the records and the publish add");
    benchmark::Shutdown();
    return 0;
}
