#include "data/repositories/box/preference_race.h"

#include "core/async/shared_outcome.h"
#include "core/async/timer_source.h"
#include "core/log/zavro_logger.h"
#include "data/repositories/box/recorder_discovery.h"
#include "data/repositories/box/recorder_discovery_log.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace zavro {

/// One race's state, shared by its probes and its budget timer.
struct PreferenceRace::Round
{
    std::shared_ptr<SharedOutcome<std::optional<RecorderHealth>>> outcome =
        std::make_shared<SharedOutcome<std::optional<RecorderHealth>>>();
    std::optional<RecorderHealth> fallback;
    std::size_t remaining = 0;
};

PreferenceRace::PreferenceRace(const RecorderDiscoveryOptions &options, TaskSet &tasks,
                               KeepAlive keepAlive, PreferenceCheck preferred)
    : m_options(options), m_tasks(tasks), m_keepAlive(std::move(keepAlive)),
      m_preferred(std::move(preferred))
{}

QCoro::Task<> PreferenceRace::runProbe(std::shared_ptr<Round> round, ColdProbe probe)
{
    const auto owner = m_keepAlive();
    try {
        auto health = co_await probe();
        if (health && !round->outcome->isDone()) {
            if (m_preferred(*health))
                round->outcome->complete(health);
            else if (!round->fallback)
                round->fallback = std::move(health);
        }
    } catch (const std::exception &e) {
        recorderDiscoveryLog().warning("discovery race path failed", ErrorInfo(e));
    }
    if (--round->remaining == 0)
        round->outcome->complete(round->fallback);
}

QCoro::Task<std::optional<RecorderHealth>>
PreferenceRace::run(std::vector<ColdProbe> probes, std::optional<std::chrono::milliseconds> budget,
                    bool *budgetRanOut)
{
    const auto owner = m_keepAlive();
    if (probes.empty())
        co_return std::nullopt;
    auto round = std::make_shared<Round>();
    round->remaining = probes.size();
    auto ranOut = std::make_shared<bool>(false);
    std::unique_ptr<OneShotTimer> timer;
    if (budget) {
        timer = m_options.timers->createTimer([round, ranOut] {
            *ranOut = true;
            round->outcome->complete(round->fallback);
        });
        timer->start(std::max(*budget, std::chrono::milliseconds{0}));
    }
    for (auto &probe : probes)
        m_tasks.start(runProbe(round, std::move(probe)));
    auto result = co_await SharedOutcome<std::optional<RecorderHealth>>::wait(round->outcome);
    if (budgetRanOut)
        *budgetRanOut = *ranOut;
    co_return result;
}

} // namespace zavro
