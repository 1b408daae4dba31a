// Console reporter that also keeps each benchmark's CPU time per iteration, so that a run can end
// with the ratio its target is stated in (one size against another, a path against a baseline).
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zavro::bench {

class CpuTimeReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const auto &run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred && run.iterations > 0)
                m_cpu[run.benchmark_name()] = run.GetAdjustedCPUTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // CPU time of `name` over that of `base`, both as the console prints them ("BM_Parse/1000");
    // nothing when either did not run (a filter left it out, or it failed).
    std::optional<double> ratio(const std::string &name, const std::string &base) const
    {
        const auto a = m_cpu.find(name);
        const auto b = m_cpu.find(base);
        if (a == m_cpu.end() || b == m_cpu.end() || b->second <= 0)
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

private:
    std::map<std::string, double> m_cpu;
};

} // namespace zavro::bench
