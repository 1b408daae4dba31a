// Console reporter that also keeps each benchmark's CPU and real time per iteration, so that a run
// can end with the ratio its target is stated in (one size against another, a path against a
// baseline). With --benchmark_repetitions the mean over the repetitions is kept.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zavro::bench {

class CpuTimeReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const auto &run : runs) {
            if (run.error_occurred || run.iterations <= 0)
                continue;
            // The name without the aggregate's suffix, as the single runs print it.
            const auto name = run.run_name.str();
            if (run.run_type == Run::RT_Aggregate) {
                if (run.aggregate_name != "mean")
                    continue;
                m_meanSeen.insert(name);
            } else if (m_meanSeen.count(name)) {
                continue;
            }
            m_cpu[name] = run.GetAdjustedCPUTime();
            m_real[name] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // CPU (or, with `realTime`, wall-clock) time of `name` over that of `base`, both as the
    // console prints them ("BM_Parse/1000"); nothing when either did not run (a filter left it
    // out, or it failed).
    std::optional<double> ratio(const std::string &name, const std::string &base,
                                bool realTime = false) const
    {
        const auto &times = realTime ? m_real : m_cpu;
        const auto a = times.find(name);
        const auto b = times.find(base);
        if (a == times.end() || b == times.end() || b->second <= 0)
            return std::nullopt;
        return a->second / b->second;
    }

    // Prints "<label>: <ratio> (<target>)" when both ran; `scale` turns a ratio of totals into
    // one of per-item figures.
    void printRatio(const char *label, const std::string &name, const std::string &base,
                    const char *target, double scale = 1.0) const
    {
        if (const auto value = ratio(name, base))
            std::printf("%s: %.3f (%s)\n", label, *value * scale, target);
    }
    // The same with wall-clock times, for work that runs on other threads.
    void printRealTimeRatio(const char *label, const std::string &name, const std::string &base,
                            const char *target) const
    {
        if (const auto value = ratio(name, base, true))
            std::printf("%s: %.3f (%s, wall clock)\n", label, *value, target);
    }

private:
    std::map<std::string, double> m_cpu;
    std::map<std::string, double> m_real;
    std::set<std::string> m_meanSeen;
};

} // namespace zavro::bench
