// The push planner against the size of its input: plans 10^3 and 10^4 changes of about 300 bytes
// and, in the same run, one compact encoding of the same list. The counter "plan_per_encoding" is
// the planning time over that one encoding; it must stay flat as the list grows, because the
// planner sizes envelopes by adding up parts instead of re-encoding every candidate envelope.
#include "data/repositories/sync/sync_payload_budget.h"

#include "crdt/changes/change_entry.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <string>
#include <vector>

using namespace zavro;
using nlohmann::ordered_json;

namespace {

std::vector<ChangeEntry> changes(std::int64_t count)
{
    std::vector<ChangeEntry> list;
    list.reserve(static_cast<std::size_t>(count));
    for (std::int64_t i = 0; i < count; ++i) {
        const Hlc hlc{1'700'000'000'000 + i, 0, "device_0a1b2c3d4e5f"};
        list.push_back(ChangeEntry{
            .hlc = hlc,
            .createdAt = Hlc{1'700'000'000'000, 0, "device_0a1b2c3d4e5f"},
            .ownerId = "user_1",
            .documentId = "scene_" + std::to_string(i),
            .documentType = "scene",
            .operation =
                FieldSetOperation{"note", JsonValue(ordered_json(std::string(60, 'n'))), hlc},
            .entityId = "team_1"});
    }
    return list;
}

ordered_json wire(const ChangeEntry &change)
{
    return change.toWireJson(true).value();
}

ordered_json envelope(const std::vector<ChangeEntry> &chosen)
{
    ordered_json body{{"node_id", "device_0a1b2c3d4e5f"}, {"changes", ordered_json::array()}};
    for (const auto &change : chosen)
        body["changes"].push_back(wire(change));
    return body;
}

void planAgainstOneEncoding(benchmark::State &state)
{
    const auto list = changes(state.range(0));
    double planSeconds = 0;
    double encodeSeconds = 0;
    std::int64_t bytes = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto plan = planSyncBatches(list, wire, envelope);
        const auto planned = std::chrono::steady_clock::now();
        bytes = encodedJsonBytes(envelope(list));
        const auto encoded = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(plan);
        planSeconds += std::chrono::duration<double>(planned - start).count();
        encodeSeconds += std::chrono::duration<double>(encoded - planned).count();
    }
    state.counters["plan_per_encoding"] = planSeconds / encodeSeconds;
    state.counters["item_bytes"] = static_cast<double>(bytes) / static_cast<double>(list.size());
}

} // namespace

BENCHMARK(planAgainstOneEncoding)
    ->ArgName("changes")
    ->Arg(1'000)
    ->Arg(10'000)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
