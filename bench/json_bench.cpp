// Parse time of wide JSON objects through the bounded reader, by member count. Keys are looked up
// through a hash index while parsing, so the time per key stays flat from 10k to 1M keys; the run
// ends with the time per key at 200k and 1M keys as a ratio to 10k keys (1.0 is linear time).
// Then deep objects that gain a key after their deep member: a member list that copies its
// members when it grows would copy each level's whole subtree there, a time of size times depth.
// The run ends with the time per byte of a chain of 250 such levels as a ratio to one level over
// the same payload (1.0 is linear in the text).
#include "core/json/bounded_json.h"

#include <nlohmann/json.hpp>

#include "bench/cpu_time_reporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <string>

using namespace zavro;

namespace {

// {"key0":0,"key1":1,...}: distinct keys with a shared prefix, as a document's maps hold ids.
std::string wideObject(std::int64_t count)
{
    std::string text = "{";
    for (std::int64_t i = 0; i < count; ++i) {
        if (i > 0)
            text += ',';
        text.append("\"key").append(std::to_string(i)).append("\":").append(std::to_string(i));
    }
    return text + "}";
}

void BM_ParseWideObject(benchmark::State &state)
{
    const std::string text = wideObject(state.range(0));
    JsonLimits limits;
    limits.maxObjectKeys = static_cast<std::size_t>(state.range(0));
    limits.maxBytes = text.size();
    for (auto _ : state) {
        auto parsed = BoundedJson::parse(text, limits);
        if (!parsed.ok()) {
            state.SkipWithError("the wide object did not parse");
            break;
        }
        benchmark::DoNotOptimize(parsed);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
    state.SetComplexityN(state.range(0));
}

BENCHMARK(BM_ParseWideObject)
    ->Arg(10'000)
    ->Arg(200'000)
    ->Arg(1'000'000)
    // Several parses of the widest object too, so that its later ones run on reused memory.
    ->MinTime(3.0)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// A list of short texts, about `bytes` long: the payload at the bottom of a chain.
std::string payload(std::size_t bytes)
{
    std::string text = "[";
    for (std::size_t i = 0; text.size() < bytes; ++i) {
        if (i > 0)
            text += ',';
        text.append("\"item").append(std::to_string(i)).append("\"");
    }
    return text + "]";
}

// {"deep":{"deep":...payload...,"k":1},"k":1}: `levels` objects, each gaining a key after its
// deep member, over a payload of about `payloadBytes`.
std::string deepThenKeyChain(std::int64_t levels, std::size_t payloadBytes)
{
    std::string text;
    for (std::int64_t i = 0; i < levels; ++i)
        text += "{\"deep\":";
    text += payload(payloadBytes);
    for (std::int64_t i = 0; i < levels; ++i)
        text += ",\"k\":1}";
    return text;
}

constexpr std::size_t chainPayloadBytes = std::size_t{4} << 20;

void BM_ParseDeepThenKeyChain(benchmark::State &state)
{
    const std::string text = deepThenKeyChain(state.range(0), chainPayloadBytes);
    for (auto _ : state) {
        auto parsed = BoundedJson::parse(text);
        if (!parsed.ok()) {
            state.SkipWithError("the chain did not parse");
            break;
        }
        benchmark::DoNotOptimize(parsed);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
    state.counters["bytes"] = static_cast<double>(text.size());
}

BENCHMARK(BM_ParseDeepThenKeyChain)->Arg(1)->Arg(250)->MinTime(2.0)->Unit(benchmark::kMillisecond);

/// The console report, keeping each run's CPU time per key for the closing ratios (CPU time, so
/// that other load on the machine does not skew them).
} // namespace

int main(int argc, char **argv)
{
#ifdef __GLIBC__
    // glibc hands large freed blocks back to the kernel, so every parse of a wide object would
    // fault in and clear its tens of MB afresh while a small one reuses the heap: the ratios would
    // measure the kernel's page clearing. Keeping freed memory makes them measure the parser.
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
#endif
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    bench::CpuTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The runs differ in size, so the ratio is of the time per key: 1.0 is linear.
    for (const auto keys : {200'000, 1'000'000})
        reporter.printRatio(
            ("CPU time per key at " + std::to_string(keys) + " keys / at 10000 keys").c_str(),
            "BM_ParseWideObject/" + std::to_string(keys) + "/min_time:3.000",
            "BM_ParseWideObject/10000/min_time:3.000", "1.0 is linear", 10'000.0 / keys);
    // Both chains carry the same payload; the ratio is of the time per byte.
    const double chainBytes = static_cast<double>(deepThenKeyChain(250, chainPayloadBytes).size()) /
                              static_cast<double>(deepThenKeyChain(1, chainPayloadBytes).size());
    reporter.printRatio("CPU time per byte of a 250-level deep-then-key chain / of one level",
                        "BM_ParseDeepThenKeyChain/250/min_time:2.000",
                        "BM_ParseDeepThenKeyChain/1/min_time:2.000", "at most 3", 1.0 / chainBytes);
    benchmark::Shutdown();
    return 0;
}
