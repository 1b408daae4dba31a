#include "data/repositories/box/recorder_discovery.h"

#include "core/async/shared_outcome.h"
#include "core/async/timer_source.h"
#include "core/log/zavro_logger.h"
#include "data/repositories/box/numeric_url.h"
#include "data/repositories/box/recorder_discovery_log.h"
#include "data/repositories/box/recorder_health_probe.h"
#include "domain/features/box/guest_box_registry.h"

namespace zavro {

namespace {

using namespace std::chrono_literals;

constexpr int cachedGrace = 3;
constexpr auto raceBudgetMargin = 500ms;

std::string ms(std::chrono::milliseconds d)
{
    return std::to_string(d.count());
}

std::optional<std::string> numericOf(const RecorderHealth &health)
{
    if (auto numeric = numericUrl(health.recorderBaseUrl))
        return numeric;
    if (health.directUrl)
        return numericUrl(*health.directUrl);
    return std::nullopt;
}

} // namespace

const char *discoveryTriggerName(DiscoveryTrigger trigger)
{
    switch (trigger) {
    case DiscoveryTrigger::Initial: return "initial";
    case DiscoveryTrigger::Timer: return "timer";
    case DiscoveryTrigger::Connectivity: return "connectivity";
    case DiscoveryTrigger::Kick: return "kick";
    case DiscoveryTrigger::Direct: return "direct";
    }
    return "direct";
}

std::shared_ptr<RecorderDiscovery> RecorderDiscovery::create(RecorderDiscoveryOptions options)
{
    return std::shared_ptr<RecorderDiscovery>(new RecorderDiscovery(std::move(options)));
}

RecorderDiscovery::RecorderDiscovery(RecorderDiscoveryOptions options)
    : m_options(std::move(options)), m_preference(m_options), m_outage(m_options),
      m_race(
          m_options, m_tasks, [this]() -> std::shared_ptr<void> { return weak_from_this().lock(); },
          [this](const RecorderHealth &health) { return isPreferred(health); }),
      m_coldSources(m_options, m_tasks,
                    [this]() -> std::shared_ptr<void> { return weak_from_this().lock(); },
                    {[this](std::string baseUrl, std::string label,
                            std::optional<std::chrono::milliseconds> timeout) {
                         return fetchHealth(std::move(baseUrl), std::move(label), timeout);
                     },
                     [this](const RecorderHealth &health) { return isPreferred(health); },
                     [this](const std::string &stage) { setFailureStage(stage); },
                     [this](std::vector<ColdProbe> probes) {
                         return m_race.run(std::move(probes), std::nullopt);
                     }}),
      m_knownGood(
          m_options, m_tasks, [this]() -> std::shared_ptr<void> { return weak_from_this().lock(); },
          [this](const RecorderHealth &health) { return isPreferred(health); })
{
    if (!m_options.timers)
        m_options.timers = qtTimerSource();
    if (!m_options.clock)
        m_options.clock = [] {
            return std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now().time_since_epoch());
        };
    m_probe = std::make_unique<RecorderHealthProbe>(m_options.timers);
}

RecorderDiscovery::~RecorderDiscovery()
{
    m_tasks.close();
}

std::chrono::milliseconds RecorderDiscovery::now() const
{
    return m_options.clock();
}

QCoro::Task<std::optional<RecorderHealth>>
RecorderDiscovery::fetchHealth(std::string baseUrl, std::string label,
                               std::optional<std::chrono::milliseconds> timeout)
{
    auto self = shared_from_this();
    const auto budget = timeout.value_or(m_options.healthProbeTimeout);
    const auto generation = m_currentGeneration;
    const std::string trigger =
        m_currentTrigger ? discoveryTriggerName(*m_currentTrigger) : "direct";
    const auto context =
        "generation=" + std::to_string(generation) + " trigger=" + trigger + " target=" + label;
    const auto started = now();
    recorderDiscoveryLog().debug("recorder_probe_started " + context + " budget_ms=" + ms(budget));
    if (m_options.healthProbe) {
        auto health = co_await m_options.healthProbe(baseUrl);
        co_return health;
    }
    const auto outcome = co_await m_probe->probe(baseUrl, budget);
    const auto elapsed = "elapsed_ms=" + ms(now() - started);
    if (outcome.health) {
        recorderDiscoveryLog().debug("recorder_probe_succeeded " + context + " " + elapsed);
        co_return outcome.health;
    }
    // Only the running round's own probes say where that round failed.
    if (isCurrent(generation) && m_inFlight)
        setFailureStage(outcome.stage);
    const auto line =
        "recorder_probe_failed " + context + " stage=" + outcome.stage + " " + elapsed;
    if (outcome.error)
        recorderDiscoveryLog().info(line, ErrorInfo("HealthProbeError", *outcome.error));
    else
        recorderDiscoveryLog().info(line);
    co_return std::nullopt;
}

void RecorderDiscovery::rejectRecorder(const std::string &recorderId, const std::string &version)
{
    if (!m_preference.reject(recorderId, version))
        return;
    std::optional<std::string> cachedUrl;
    if (m_cachedHealth && m_cachedHealth->recorderId == recorderId)
        cachedUrl = numericOf(*m_cachedHealth);
    m_knownGood.forget(recorderId, cachedUrl);
    m_alternativeSearchStart.reset();
    m_rejections.add(recorderId);
    kick();
}

Stream<DiscoveryRoundResult> RecorderDiscovery::watch()
{
    if (!m_results) {
        m_results = std::make_unique<BehaviorSubject<DiscoveryRoundResult>>();
        std::weak_ptr<RecorderDiscovery> weak = weak_from_this();
        m_results->setOnListen([weak] {
            if (const auto self = weak.lock())
                self->startLoop();
        });
        m_results->setOnCancel([weak] {
            if (const auto self = weak.lock())
                self->stopLoop();
        });
    }
    return m_results->stream();
}

void RecorderDiscovery::startLoop()
{
    if (m_loopRunning)
        return;
    m_loopRunning = true;
    std::weak_ptr<RecorderDiscovery> weak = weak_from_this();
    m_loopTimer = m_options.timers->createTimer([weak] {
        if (const auto self = weak.lock())
            self->enqueueTrigger(DiscoveryTrigger::Timer);
    });
    if (m_options.connectivityTriggers) {
        m_connectivitySubscription = m_options.connectivityTriggers->listen(
            [weak](const std::monostate &) {
                if (const auto self = weak.lock())
                    self->enqueueTrigger(DiscoveryTrigger::Connectivity);
            },
            [](std::exception_ptr error) {
                recorderDiscoveryLog().warning("connectivity trigger stream error",
                                               ErrorInfo::of(error));
            });
    }
    enqueueTrigger(DiscoveryTrigger::Initial);
}

void RecorderDiscovery::stopLoop()
{
    m_loopRunning = false;
    m_triggerQueue.clear();
    m_connectivitySubscription.cancel();
    if (m_loopTimer)
        m_loopTimer->stop();
}

void RecorderDiscovery::enqueueTrigger(DiscoveryTrigger trigger)
{
    if (!m_loopRunning)
        return;
    m_triggerQueue.push_back(trigger);
    pumpLoop();
}

void RecorderDiscovery::pumpLoop()
{
    if (!m_loopRunning || m_loopRoundRunning)
        return;
    if (m_triggerQueue.empty()) {
        // The period counts only time in which no round runs.
        if (m_loopTimer && !m_loopTimer->isActive())
            m_loopTimer->start(m_options.loopInterval);
        return;
    }
    if (m_loopTimer)
        m_loopTimer->stop();
    const auto trigger = m_triggerQueue.front();
    m_triggerQueue.erase(m_triggerQueue.begin());
    if (trigger == DiscoveryTrigger::Kick)
        m_kickPending = false;
    m_loopRoundRunning = true;
    m_tasks.start(runLoopRound(trigger));
}

QCoro::Task<> RecorderDiscovery::runLoopRound(DiscoveryTrigger trigger)
{
    auto self = shared_from_this();
    try {
        auto result = co_await discoverWith(trigger);
        if (m_results)
            m_results->add(result);
    } catch (const std::exception &e) {
        recorderDiscoveryLog().warning("discovery watch loop error", ErrorInfo(e));
    }
    m_loopRoundRunning = false;
    pumpLoop();
}

QCoro::Task<DiscoveryRoundResult> RecorderDiscovery::discover()
{
    return discoverWith(DiscoveryTrigger::Direct);
}

void RecorderDiscovery::kick()
{
    if (!m_results || !m_loopRunning || !m_results->hasListener()) {
        m_tasks.start(discover());
        return;
    }
    if (m_kickPending)
        return;
    m_kickPending = true;
    if (m_inFlight) {
        const auto running = m_currentGeneration;
        ++m_generationCounter;
        m_currentGeneration = m_generationCounter;
        m_pendingGeneration = m_generationCounter;
        recorderDiscoveryLog().info("recorder_discovery_round_superseded generation=" +
                                    std::to_string(running));
    }
    enqueueTrigger(DiscoveryTrigger::Kick);
}

void RecorderDiscovery::invalidateGeneration(std::uint64_t generation)
{
    if (!isCurrent(generation))
        return;
    ++m_generationCounter;
    m_currentGeneration = m_generationCounter;
    m_pendingGeneration = m_generationCounter;
}

QCoro::Task<DiscoveryRoundResult> RecorderDiscovery::discoverWith(DiscoveryTrigger trigger)
{
    auto self = shared_from_this();
    if (m_inFlight) {
        recorderDiscoveryLog().debug(
            "recorder_discovery_round_coalesced generation=" + std::to_string(m_currentGeneration) +
            " trigger=" + discoveryTriggerName(trigger));
        auto joined = m_inFlight;
        co_return co_await Outcome::wait(joined);
    }
    std::uint64_t generation = 0;
    if (m_pendingGeneration) {
        generation = *std::exchange(m_pendingGeneration, std::nullopt);
    } else {
        generation = ++m_generationCounter;
    }
    m_currentGeneration = generation;
    m_currentTrigger = trigger;
    auto outcome = std::make_shared<Outcome>();
    m_inFlight = outcome;
    m_tasks.start(runRound(generation, trigger, outcome));
    auto result = co_await Outcome::wait(outcome);
    co_return result;
}

QCoro::Task<> RecorderDiscovery::runRound(std::uint64_t generation, DiscoveryTrigger trigger,
                                          std::shared_ptr<Outcome> outcome)
{
    auto self = shared_from_this();
    const auto started = now();
    const auto context =
        "generation=" + std::to_string(generation) + " trigger=" + discoveryTriggerName(trigger);
    recorderDiscoveryLog().debug("recorder_discovery_round_started " + context);
    m_lastFailureStage.reset();

    auto decided = std::make_shared<Outcome>();
    auto deadlineHit = std::make_shared<bool>(false);
    auto deadline = m_options.timers->createTimer([decided, deadlineHit] {
        *deadlineHit = true;
        decided->complete(DiscoveryRoundResult{});
    });
    deadline->start(m_options.coldRoundBudget);
    m_tasks.start(runDecision(generation, decided));
    auto result = co_await Outcome::wait(decided);
    deadline->stop();
    const auto elapsed = " elapsed_ms=" + ms(now() - started);

    const auto finish = [&](DiscoveryRoundResult value) {
        if (m_currentTrigger == trigger && m_inFlight == outcome)
            m_currentTrigger.reset();
        if (m_inFlight == outcome)
            m_inFlight.reset();
        outcome->complete(std::move(value));
    };

    if (*deadlineHit) {
        invalidateGeneration(generation);
        setFailureStage("round_deadline");
        recorderDiscoveryLog().info("recorder_discovery_round_failed " + context +
                                    " stage=round_deadline" + elapsed);
        finish({});
        co_return;
    }
    if (!isCurrent(generation)) {
        recorderDiscoveryLog().info("recorder_discovery_round_discarded " + context +
                                    " stage=cancelled" + elapsed);
        finish({});
        co_return;
    }
    if (result.health && m_options.guestBoxes &&
        m_options.guestBoxes->isBorrowed(result.health->recorderId)) {
        recorderDiscoveryLog().info("ignoring borrowed guest box " + result.health->recorderId);
        finish(DiscoveryRoundResult{std::nullopt, result.directProbe});
        co_return;
    }
    if (!result.health) {
        const auto stage = m_lastFailureStage.value_or("unknown");
        recorderDiscoveryLog().debug("recorder_discovery_round_failed " + context +
                                     " stage=" + stage + elapsed);
        m_outage.roundFailed(stage);
        finish(result);
        co_return;
    }
    m_cachedProbeFailures = 0;
    if (const auto numeric = numericOf(*result.health))
        co_await m_knownGood.remember(*result.health, *numeric);
    m_outage.roundSucceeded(result.health->recorderId);
    recorderDiscoveryLog().debug("recorder_discovery_round_succeeded " + context + elapsed);
    finish(result);
}

QCoro::Task<> RecorderDiscovery::runDecision(std::uint64_t generation,
                                             std::shared_ptr<Outcome> decided)
{
    auto self = shared_from_this();
    auto result = co_await decide(generation);
    decided->complete(std::move(result));
}

std::chrono::milliseconds
RecorderDiscovery::remainingBudget(std::chrono::milliseconds roundStart) const
{
    return m_options.coldRoundBudget - (now() - roundStart) - raceBudgetMargin;
}

QCoro::Task<DiscoveryRoundResult> RecorderDiscovery::decide(std::uint64_t generation)
{
    auto self = shared_from_this();
    const auto roundStart = now();
    if (m_options.overrideUrl) {
        auto answer = co_await fetchHealth(*m_options.overrideUrl, "override", std::nullopt);
        if (answer) {
            if (isCurrent(generation))
                m_cachedHealth = answer;
            co_return DiscoveryRoundResult{answer, DirectProbeOutcome::NotAttempted};
        }
    }
    if (m_cachedHealth) {
        const auto cached = *m_cachedHealth;
        std::optional<std::string> target = numericUrl(cached.recorderBaseUrl);
        if (!target && cached.directUrl)
            target = numericUrl(*cached.directUrl);
        if (!target)
            target = m_knownGood.last();
        const bool direct = target.has_value();
        if (!target)
            target = cached.recorderBaseUrl;
        auto answer = co_await fetchHealth(*target, "cached", m_options.cachedProbeTimeout);
        if (!answer) {
            if (!isCurrent(generation))
                co_return DiscoveryRoundResult{};
            ++m_cachedProbeFailures;
            setFailureStage("cached-grace");
            if (m_cachedProbeFailures >= cachedGrace) {
                recorderDiscoveryLog().info(
                    "cached URL unreachable after 3 probes — falling back to full discovery "
                    "on the next cycle");
                m_cachedProbeFailures = 0;
                m_cachedHealth.reset();
            } else {
                recorderDiscoveryLog().info("cached health probe failed (" +
                                            std::to_string(m_cachedProbeFailures) + "/" +
                                            std::to_string(cachedGrace) + ") — keeping cached URL");
            }
            co_return DiscoveryRoundResult{std::nullopt, direct ? DirectProbeOutcome::Failed
                                                                : DirectProbeOutcome::NotAttempted};
        }
        auto alternative = co_await preferredAlternativeTo(*answer, roundStart);
        auto chosen = alternative ? std::move(alternative) : std::move(answer);
        if (isCurrent(generation)) {
            m_cachedHealth = chosen;
            m_cachedProbeFailures = 0;
        }
        co_return DiscoveryRoundResult{chosen, direct ? DirectProbeOutcome::Succeeded
                                                      : DirectProbeOutcome::NotAttempted};
    }

    co_await m_knownGood.seed([this, generation] { return isCurrent(generation); });
    if (!isCurrent(generation))
        co_return DiscoveryRoundResult{};
    auto outcome = DirectProbeOutcome::NotAttempted;
    std::set<std::string> excluded;
    if (const auto lastKnown = m_knownGood.last()) {
        excluded.insert(*lastKnown);
        auto answer =
            co_await fetchHealth(*lastKnown, "last_known", m_options.lastKnownGoodProbeTimeout);
        if (answer) {
            auto alternative = co_await preferredAlternativeTo(*answer, roundStart);
            auto chosen = alternative ? std::move(alternative) : std::move(answer);
            if (isCurrent(generation))
                m_cachedHealth = chosen;
            co_return DiscoveryRoundResult{chosen, DirectProbeOutcome::Succeeded};
        }
        outcome = DirectProbeOutcome::Failed;
    }
    auto found = co_await raceFallbackChain(remainingBudget(roundStart), excluded, false);
    m_alternativeSearchStart = now();
    if (found && isCurrent(generation))
        m_cachedHealth = found;
    co_return DiscoveryRoundResult{found, outcome};
}

QCoro::Task<std::optional<RecorderHealth>>
RecorderDiscovery::raceFallbackChain(std::chrono::milliseconds budget,
                                     std::set<std::string> excluded, bool searchingAlternative)
{
    auto self = shared_from_this();
    std::vector<std::string> knownGood;
    for (const auto &url : knownGoodUrls())
        if (!excluded.count(url))
            knownGood.push_back(url);
    auto probes = m_options.coldProbes ? *m_options.coldProbes : m_coldSources.probes();
    if (!knownGood.empty()) {
        std::weak_ptr<RecorderDiscovery> weak = weak_from_this();
        probes.push_back([weak, knownGood]() -> QCoro::Task<std::optional<RecorderHealth>> {
            const auto self = weak.lock();
            if (!self)
                co_return std::nullopt;
            std::vector<ColdProbe> each;
            for (const auto &url : knownGood)
                each.push_back([self, url] {
                    return self->fetchHealth(url, "known_good",
                                             self->m_options.lastKnownGoodProbeTimeout);
                });
            co_return co_await self->m_race.run(std::move(each), std::nullopt);
        });
    }
    const bool sweeps = m_options.sweepsSubnetForAlternatives &&
                        (!m_options.coldProbes || m_options.subnetProbeUrls.has_value());
    if (searchingAlternative && sweeps) {
        std::weak_ptr<RecorderDiscovery> weak = weak_from_this();
        probes.push_back([weak]() -> QCoro::Task<std::optional<RecorderHealth>> {
            const auto self = weak.lock();
            if (!self)
                co_return std::nullopt;
            co_return co_await self->m_coldSources.sweepSubnet();
        });
    }
    if (probes.empty())
        co_return std::nullopt;
    bool ranOut = false;
    auto found = co_await m_race.run(std::move(probes), budget, &ranOut);
    if (ranOut && !found) {
        setFailureStage("race-budget-exhausted");
        recorderDiscoveryLog().debug("discovery fallback race exhausted its " + ms(budget) +
                                     " ms budget");
    }
    co_return found;
}

QCoro::Task<std::optional<RecorderHealth>>
RecorderDiscovery::preferredAlternativeTo(RecorderHealth health,
                                          std::chrono::milliseconds roundStart)
{
    auto self = shared_from_this();
    if (isPreferred(health))
        co_return std::nullopt;
    if (m_options.guestBoxes && m_options.guestBoxes->isBorrowed(health.recorderId))
        co_return std::nullopt;
    std::set<std::string> excluded{health.recorderBaseUrl};
    if (auto numeric = numericUrl(health.recorderBaseUrl))
        excluded.insert(*numeric);
    if (health.directUrl)
        if (auto numeric = numericUrl(*health.directUrl))
            excluded.insert(*numeric);
    std::vector<std::string> candidates;
    for (const auto &url : knownGoodUrls())
        if (!excluded.count(url))
            candidates.push_back(url);
    if (!candidates.empty() && remainingBudget(roundStart) > std::chrono::milliseconds{0}) {
        std::vector<ColdProbe> each;
        for (const auto &url : candidates)
            each.push_back([self, url] {
                return self->fetchHealth(url, "known_good",
                                         self->m_options.lastKnownGoodProbeTimeout);
            });
        auto found = co_await m_race.run(std::move(each), std::nullopt);
        if (auto alternative = m_preference.alternativeTo(health, std::move(found)))
            co_return alternative;
    }
    if (m_alternativeSearchStart &&
        now() - *m_alternativeSearchStart < m_options.alternativeSearchInterval)
        co_return std::nullopt;
    const auto budget = remainingBudget(roundStart);
    if (budget <= std::chrono::milliseconds{0})
        co_return std::nullopt;
    recorderDiscoveryLog().info("recorder " + health.recorderId +
                                " is demoted — looking for another box");
    excluded.insert(candidates.begin(), candidates.end());
    auto found = co_await raceFallbackChain(budget, excluded, true);
    m_alternativeSearchStart = now();
    co_return m_preference.alternativeTo(health, std::move(found));
}

} // namespace zavro
