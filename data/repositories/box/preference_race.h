#pragma once

#include "core/async/task_set.h"
#include "data/repositories/box/discovery_probe.h"
#include "data/repositories/box/recorder_cold_sources.h"
#include "domain/features/box/recorder_health.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zavro {

struct RecorderDiscoveryOptions;

/// Runs probes side by side and picks what they found: the first preferred box ends the race at
/// once; otherwise, once every probe ended, the first box found, or none. With a budget the race
/// also ends when the budget runs out (a negative one at once), with the first box found so far.
/// A probe that throws found nothing, and is logged. Probes go on in the background after the
/// race ended, and what they find then is dropped. No probes, no box. Main thread only; owned by
/// the discovery, whose timers and tasks it uses and which it holds alive while a probe runs.
class PreferenceRace final
{
public:
    /// The discovery while it lives, none after.
    using KeepAlive = std::function<std::shared_ptr<void>()>;

    PreferenceRace(const RecorderDiscoveryOptions &options, TaskSet &tasks, KeepAlive keepAlive,
                   PreferenceCheck preferred);
    PreferenceRace(const PreferenceRace &) = delete;
    PreferenceRace &operator=(const PreferenceRace &) = delete;

    /// `budgetRanOut`, when given, says whether the budget ended the race.
    QCoro::Task<std::optional<RecorderHealth>> run(std::vector<ColdProbe> probes,
                                                   std::optional<std::chrono::milliseconds> budget,
                                                   bool *budgetRanOut = nullptr);

private:
    struct Round;

    QCoro::Task<> runProbe(std::shared_ptr<Round> round, ColdProbe probe);

    const RecorderDiscoveryOptions &m_options;
    TaskSet &m_tasks;
    KeepAlive m_keepAlive;
    PreferenceCheck m_preferred;
};

} // namespace zavro
