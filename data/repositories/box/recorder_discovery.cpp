#include "data/repositories/box/recorder_discovery.h"

#include "core/async/shared_outcome.h"
#include "core/async/timer_source.h"
#include "core/log/zavro_logger.h"
#include "data/repositories/box/numeric_url.h"
#include "data/repositories/box/recorder_discovery_log.h"
#include "data/repositories/box/recorder_health_probe.h"
#include "data/services/dns_sd/dns_sd_recorder_scanner.h"
#include "domain/features/box/expected_box_disconnect_notifier.h"
#include "domain/features/box/guest_box_registry.h"
#include "domain/features/box/recorder_compatibility.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkInterface>
#include <QTcpSocket>
#include <QUrl>

#include <algorithm>

namespace zavro {

namespace {

using namespace std::chrono_literals;

constexpr int cachedGrace = 3;
constexpr int alertAfterFailedRounds = 5;
constexpr std::size_t maxKnownGood = 8;
constexpr auto raceBudgetMargin = 500ms;
constexpr auto serviceScanLimit = 6s;
constexpr auto hostNameLimit = 4s;
constexpr std::size_t sweepBatch = 32;
constexpr auto sweepConnectLimit = 250ms;
constexpr auto sweepProbeTimeout = 1s;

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

std::vector<std::string> ownIpv4Addresses()
{
    std::vector<std::string> addresses;
    for (const auto &interface : QNetworkInterface::allInterfaces()) {
        if (!(interface.flags() & QNetworkInterface::IsUp) ||
            (interface.flags() & QNetworkInterface::IsLoopBack))
            continue;
        for (const auto &entry : interface.addressEntries())
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol)
                addresses.push_back(entry.ip().toString().toStdString());
    }
    return addresses;
}

QCoro::Task<bool> portOpens(std::shared_ptr<TimerSource> timers, std::string url)
{
    const QUrl parsed(QString::fromStdString(url));
    auto socket = std::make_shared<QTcpSocket>();
    auto done = std::make_shared<SharedOutcome<bool>>();
    QObject::connect(socket.get(), &QTcpSocket::connected, socket.get(),
                     [done] { done->complete(true); });
    QObject::connect(socket.get(), &QTcpSocket::errorOccurred, socket.get(),
                     [done] { done->complete(false); });
    auto timer = timers->createTimer([done] { done->complete(false); });
    timer->start(sweepConnectLimit);
    socket->connectToHost(parsed.host(), quint16(parsed.port(80)));
    const bool open = co_await SharedOutcome<bool>::wait(done);
    socket->disconnect();
    socket->abort();
    co_return open;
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

bool isPrivateIpv4Host(const std::string &address)
{
    int parts[4] = {};
    std::size_t start = 0;
    for (int i = 0; i < 4; ++i) {
        const auto stop = i < 3 ? address.find('.', start) : address.size();
        if (stop == std::string::npos || stop == start || stop - start > 3)
            return false;
        int value = 0;
        for (std::size_t k = start; k < stop; ++k) {
            if (address[k] < '0' || address[k] > '9')
                return false;
            value = value * 10 + (address[k] - '0');
        }
        if (value > 255)
            return false;
        parts[i] = value;
        start = stop + 1;
    }
    if (parts[3] == 0 || parts[3] == 255)
        return false;
    return parts[0] == 10 || (parts[0] == 172 && parts[1] >= 16 && parts[1] <= 31) ||
           (parts[0] == 192 && parts[1] == 168);
}

std::vector<std::string> subnetSweepCandidates(const std::vector<std::string> &ownAddresses)
{
    std::vector<std::pair<std::string, int>> prefixes;
    for (const auto &address : ownAddresses) {
        if (!isPrivateIpv4Host(address))
            continue;
        const auto lastDot = address.rfind('.');
        const auto prefix = address.substr(0, lastDot);
        if (std::none_of(prefixes.begin(), prefixes.end(),
                         [&](const auto &p) { return p.first == prefix; }))
            prefixes.emplace_back(prefix, std::stoi(address.substr(lastDot + 1)));
    }
    std::vector<std::string> candidates;
    std::set<std::string> seen;
    for (int distance = 1; distance <= 254; ++distance) {
        for (const auto &[prefix, own] : prefixes) {
            const int host = (own + distance) % 255;
            if (host == 0 || host == own)
                continue;
            auto url = "http://" + prefix + "." + std::to_string(host);
            if (seen.insert(url).second)
                candidates.push_back(std::move(url));
        }
    }
    return candidates;
}

/// One preference race: the first preferred health wins; otherwise, once every probe ended, the
/// first non-preferred one.
struct RecorderDiscovery::Race
{
    std::shared_ptr<SharedOutcome<std::optional<RecorderHealth>>> outcome =
        std::make_shared<SharedOutcome<std::optional<RecorderHealth>>>();
    std::optional<RecorderHealth> fallback;
    std::size_t remaining = 0;
};

std::shared_ptr<RecorderDiscovery> RecorderDiscovery::create(RecorderDiscoveryOptions options)
{
    return std::shared_ptr<RecorderDiscovery>(new RecorderDiscovery(std::move(options)));
}

RecorderDiscovery::RecorderDiscovery(RecorderDiscoveryOptions options)
    : m_options(std::move(options))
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

bool RecorderDiscovery::isRejected(const RecorderHealth &health)
{
    const auto it = m_rejectedVersions.find(health.recorderId);
    if (it == m_rejectedVersions.end())
        return false;
    if (it->second == health.version)
        return true;
    recorderDiscoveryLog().info("recorder " + health.recorderId + " now runs " + health.version +
                                " (rejected on " + it->second + ") — lifting the demotion");
    m_rejectedVersions.erase(it);
    return false;
}

bool RecorderDiscovery::isPreferred(const RecorderHealth &health)
{
    if (isRejected(health))
        return false;
    if (!m_options.compatibility)
        return true;
    try {
        const auto reason = m_options.compatibility->assess(health);
        if (!reason)
            return true;
        recorderDiscoveryLog().debug("recorder " + health.recorderId + " demoted: " +
                                     std::string{recorderIncompatibilityName(*reason)});
        return false;
    } catch (const std::exception &e) {
        recorderDiscoveryLog().warning("recorder compatibility check failed", ErrorInfo(e));
        return true;
    }
}

bool RecorderDiscovery::isForeignToSession(const RecorderHealth &health) const
{
    if (!m_options.compatibility)
        return false;
    try {
        return m_options.compatibility->assess(health) == RecorderIncompatibility::ForeignBox;
    } catch (const std::exception &e) {
        recorderDiscoveryLog().warning("recorder ownership check failed — treating " +
                                           health.recorderId + " as foreign",
                                       ErrorInfo(e));
        return true;
    }
}

void RecorderDiscovery::rejectRecorder(const std::string &recorderId, const std::string &version)
{
    if (m_rejectedVersions.count(recorderId))
        return;
    recorderDiscoveryLog().info("recorder " + recorderId +
                                " demoted: hello rejected (hello_rejected)");
    m_rejectedVersions[recorderId] = version;
    forgetGoodBox(recorderId);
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
        ++m_failedRounds;
        const auto stage = m_lastFailureStage.value_or("unknown");
        recorderDiscoveryLog().debug("recorder_discovery_round_failed " + context +
                                     " stage=" + stage + elapsed);
        if (m_hadSuccess && !m_alertRaised && m_failedRounds >= alertAfterFailedRounds) {
            m_alertRaised = true;
            const auto boxId = m_lastRecorderId.value_or("unknown");
            const auto alert = "discovery persistently failing after connection loss (box " +
                               boxId + ", " + std::to_string(m_failedRounds) +
                               " cycles, last stage: " + stage + ")";
            const bool expected =
                m_options.expectedDisconnect && m_options.expectedDisconnect->isExpected();
            if (!expected && m_alertedBoxIds.insert(boxId).second)
                recorderDiscoveryLog().warning(alert);
            else
                recorderDiscoveryLog().info(alert);
        }
        finish(result);
        co_return;
    }
    m_cachedProbeFailures = 0;
    if (const auto numeric = numericOf(*result.health))
        co_await rememberIfCompatible(*result.health, *numeric);
    m_hadSuccess = true;
    m_lastRecorderId = result.health->recorderId;
    m_failedRounds = 0;
    m_alertRaised = false;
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
            target = m_lastKnownGood;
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

    co_await seedPersistedUrl(generation);
    if (!isCurrent(generation))
        co_return DiscoveryRoundResult{};
    auto outcome = DirectProbeOutcome::NotAttempted;
    std::set<std::string> excluded;
    if (const auto lastKnown = m_lastKnownGood) {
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

QCoro::Task<> RecorderDiscovery::runRacer(std::shared_ptr<Race> race, ColdProbe probe)
{
    auto self = shared_from_this();
    try {
        auto health = co_await probe();
        if (health && !race->outcome->isDone()) {
            if (isPreferred(*health))
                race->outcome->complete(health);
            else if (!race->fallback)
                race->fallback = std::move(health);
        }
    } catch (const std::exception &e) {
        recorderDiscoveryLog().warning("discovery race path failed", ErrorInfo(e));
    }
    if (--race->remaining == 0)
        race->outcome->complete(race->fallback);
}

QCoro::Task<std::optional<RecorderHealth>>
RecorderDiscovery::preferenceRace(std::vector<ColdProbe> probes,
                                  std::optional<std::chrono::milliseconds> budget,
                                  bool *budgetRanOut)
{
    auto self = shared_from_this();
    if (probes.empty())
        co_return std::nullopt;
    auto race = std::make_shared<Race>();
    race->remaining = probes.size();
    auto ranOut = std::make_shared<bool>(false);
    std::unique_ptr<OneShotTimer> timer;
    if (budget) {
        timer = m_options.timers->createTimer([race, ranOut] {
            *ranOut = true;
            race->outcome->complete(race->fallback);
        });
        timer->start(std::max(*budget, std::chrono::milliseconds{0}));
    }
    for (auto &probe : probes)
        m_tasks.start(runRacer(race, std::move(probe)));
    auto result = co_await SharedOutcome<std::optional<RecorderHealth>>::wait(race->outcome);
    if (budgetRanOut)
        *budgetRanOut = *ranOut;
    co_return result;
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
    auto probes = m_options.coldProbes ? *m_options.coldProbes : defaultColdProbes();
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
            co_return co_await self->preferenceRace(std::move(each), std::nullopt);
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
            co_return co_await self->discoverViaSubnetSweep();
        });
    }
    if (probes.empty())
        co_return std::nullopt;
    bool ranOut = false;
    auto found = co_await preferenceRace(std::move(probes), budget, &ranOut);
    if (ranOut && !found) {
        setFailureStage("race-budget-exhausted");
        recorderDiscoveryLog().debug("discovery fallback race exhausted its " + ms(budget) +
                                     " ms budget");
    }
    co_return found;
}

std::vector<ColdProbe> RecorderDiscovery::defaultColdProbes()
{
    std::weak_ptr<RecorderDiscovery> weak = weak_from_this();
    const auto member = [weak](auto method) -> ColdProbe {
        return [weak, method]() -> QCoro::Task<std::optional<RecorderHealth>> {
            const auto self = weak.lock();
            if (!self)
                co_return std::nullopt;
            co_return co_await ((*self).*method)();
        };
    };
    std::vector<ColdProbe> probes;
    if (m_options.serviceScanner)
        probes.push_back(member(&RecorderDiscovery::discoverViaServiceScanner));
    if (!m_options.lanHostName.empty()) {
        probes.push_back(member(&RecorderDiscovery::discoverViaHostName));
        const auto url = "http://" + m_options.lanHostName;
        probes.push_back([weak, url]() -> QCoro::Task<std::optional<RecorderHealth>> {
            const auto self = weak.lock();
            if (!self)
                co_return std::nullopt;
            co_return co_await self->fetchHealth(url, "mdns", std::nullopt);
        });
    }
    if (m_options.mdnsTransports) {
        probes.push_back([weak]() -> QCoro::Task<std::optional<RecorderHealth>> {
            const auto self = weak.lock();
            if (!self)
                co_return std::nullopt;
            MdnsRecorderSearch search(self->m_options.mdnsTransports, self->m_options.timers,
                                      self->m_options.mdnsWindows);
            // Named locals: GCC 12 destroys lambda temporaries inside a co_await twice.
            HealthCheck check = [self](std::string url, std::string label,
                                       std::optional<std::chrono::milliseconds> timeout) {
                return self->fetchHealth(std::move(url), std::move(label), timeout);
            };
            PreferenceCheck preferred = [self](const RecorderHealth &health) {
                return self->isPreferred(health);
            };
            FailureStageSink stage = [self](const std::string &s) { self->setFailureStage(s); };
            try {
                co_return co_await search.discover(check, preferred, stage);
            } catch (const std::exception &e) {
                recorderDiscoveryLog().warning("mdns discovery zone error", ErrorInfo(e));
                co_return std::nullopt;
            }
        });
    }
    if (!m_options.gatewayUrls.empty())
        probes.push_back(member(&RecorderDiscovery::probeGateways));
    return probes;
}

QCoro::Task<std::optional<RecorderHealth>> RecorderDiscovery::discoverViaServiceScanner()
{
    auto self = shared_from_this();
    auto scan =
        std::make_shared<SharedOutcome<std::optional<Result<std::vector<BonjourService>>>>>();
    auto limit = m_options.timers->createTimer([scan] { scan->complete(std::nullopt); });
    limit->start(serviceScanLimit);
    auto scanner = m_options.serviceScanner;
    m_tasks.start(
        [](std::shared_ptr<BonjourScanner> scanner, decltype(scan) scan) -> QCoro::Task<> {
            auto found = co_await scanner->browse();
            scan->complete(std::move(found));
        }(scanner, scan));
    auto result =
        co_await SharedOutcome<std::optional<Result<std::vector<BonjourService>>>>::wait(scan);
    if (!result || !*result) {
        recorderDiscoveryLog().warning(
            "bonjour service scan failed",
            result ? std::optional(ErrorInfo(result->failure()))
                   : std::optional(ErrorInfo("Timeout", "browse took over 6 s")));
        co_return std::nullopt;
    }
    const auto &services = result->value();
    recorderDiscoveryLog().debug("bonjour browse returned " + std::to_string(services.size()) +
                                 " service(s)");
    std::vector<ColdProbe> probes;
    for (const auto &service : services) {
        recorderDiscoveryLog().debug("bonjour service resolved target=mdns");
        const auto url = candidateUrl(service.host, service.port);
        probes.push_back([self, url] { return self->fetchHealth(url, "mdns", std::nullopt); });
    }
    co_return co_await preferenceRace(std::move(probes), std::nullopt);
}

QCoro::Task<std::optional<RecorderHealth>> RecorderDiscovery::discoverViaHostName()
{
    auto self = shared_from_this();
    auto lookup = std::make_shared<SharedOutcome<std::optional<QList<QHostAddress>>>>();
    auto limit = m_options.timers->createTimer([lookup] { lookup->complete(std::nullopt); });
    limit->start(hostNameLimit);
    const int id = QHostInfo::lookupHost(QString::fromStdString(m_options.lanHostName),
                                         [lookup](const QHostInfo &info) {
                                             if (info.error() != QHostInfo::NoError)
                                                 lookup->complete(std::nullopt);
                                             else
                                                 lookup->complete(info.addresses());
                                         });
    auto addresses = co_await SharedOutcome<std::optional<QList<QHostAddress>>>::wait(lookup);
    if (!addresses) {
        QHostInfo::abortHostLookup(id);
        recorderDiscoveryLog().warning("discovery op failed",
                                       ErrorInfo("HostLookup", "host-name resolution failed"));
        co_return std::nullopt;
    }
    for (const auto &address : *addresses) {
        if (address.protocol() != QAbstractSocket::IPv4Protocol)
            continue;
        auto health = co_await fetchHealth("http://" + address.toString().toStdString(), "mdns",
                                           std::nullopt);
        if (health)
            co_return health;
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<RecorderHealth>> RecorderDiscovery::probeGateways()
{
    auto self = shared_from_this();
    for (const auto &url : m_options.gatewayUrls) {
        auto health = co_await fetchHealth(url, "gateway", std::nullopt);
        if (health)
            co_return health;
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<RecorderHealth>> RecorderDiscovery::discoverViaSubnetSweep()
{
    auto self = shared_from_this();
    if (m_lastSweep && now() - *m_lastSweep < m_options.subnetSweepThrottle)
        co_return std::nullopt;
    m_lastSweep = now();
    const auto candidates = m_options.subnetProbeUrls ? *m_options.subnetProbeUrls
                                                      : subnetSweepCandidates(ownIpv4Addresses());
    std::optional<RecorderHealth> fallback;
    for (std::size_t start = 0; start < candidates.size(); start += sweepBatch) {
        std::vector<ColdProbe> batch;
        for (std::size_t i = start; i < std::min(candidates.size(), start + sweepBatch); ++i) {
            const auto url = candidates[i];
            batch.push_back([self, url]() -> QCoro::Task<std::optional<RecorderHealth>> {
                if (!self->m_options.healthProbe &&
                    !co_await portOpens(self->m_options.timers, url))
                    co_return std::nullopt;
                co_return co_await self->fetchHealth(url, "windows_subnet", sweepProbeTimeout);
            });
        }
        auto found = co_await preferenceRace(std::move(batch), std::nullopt);
        if (found && isPreferred(*found))
            co_return found;
        if (found && !fallback)
            fallback = std::move(found);
    }
    co_return fallback;
}

std::vector<std::string> RecorderDiscovery::knownGoodUrls() const
{
    std::vector<std::string> urls;
    for (auto it = m_knownGood.rbegin(); it != m_knownGood.rend(); ++it)
        urls.push_back(it->first);
    return urls;
}

void RecorderDiscovery::persistInBackground(std::optional<std::string> url, const char *label)
{
    auto write = [](std::shared_ptr<RecorderDiscovery> self, std::optional<std::string> url,
                    std::string label) -> QCoro::Task<> {
        Result<void> written;
        if (url && self->m_options.persistUrl)
            written = co_await self->m_options.persistUrl(*url);
        else if (!url && self->m_options.clearPersistedUrl)
            written = co_await self->m_options.clearPersistedUrl();
        if (!written)
            recorderDiscoveryLog().warning(label, ErrorInfo(written.failure()));
    };
    m_tasks.start(write(shared_from_this(), std::move(url), label));
}

QCoro::Task<> RecorderDiscovery::seedPersistedUrl(std::uint64_t generation)
{
    auto self = shared_from_this();
    if (m_seeded)
        co_return;
    if (!m_options.loadPersistedUrl || m_lastKnownGood) {
        if (isCurrent(generation))
            m_seeded = true;
        co_return;
    }
    auto stored = co_await m_options.loadPersistedUrl();
    if (!stored)
        recorderDiscoveryLog().warning("read last-known-good recorder url",
                                       ErrorInfo(stored.failure()));
    if (!isCurrent(generation))
        co_return;
    m_seeded = true;
    if (!stored || !stored.value() || stored.value()->empty())
        co_return;
    const auto numeric = numericUrl(*stored.value());
    if (!numeric) {
        recorderDiscoveryLog().info("discarded non-numeric persisted recorder url");
        co_return;
    }
    m_lastKnownGood = numeric;
    if (std::none_of(m_knownGood.begin(), m_knownGood.end(),
                     [&](const auto &entry) { return entry.first == *numeric; }))
        m_knownGood.emplace_back(*numeric, "");
    recorderDiscoveryLog().debug("seeded last-known-good recorder url from disk");
}

QCoro::Task<> RecorderDiscovery::rememberIfCompatible(RecorderHealth health, std::string url)
{
    const bool known = std::any_of(m_knownGood.begin(), m_knownGood.end(), [&](const auto &entry) {
        return entry.first == url && entry.second == health.recorderId;
    });
    if (known && m_lastKnownGood == url)
        co_return;
    if (!isPreferred(health)) {
        recorderDiscoveryLog().debug("not remembering demoted recorder " + health.recorderId +
                                     " as last-known-good");
        co_return;
    }
    std::erase_if(m_knownGood, [&](const auto &entry) {
        return entry.first == url || entry.second == health.recorderId;
    });
    m_knownGood.emplace_back(url, health.recorderId);
    while (m_knownGood.size() > maxKnownGood)
        m_knownGood.erase(m_knownGood.begin());
    if (m_lastKnownGood != url) {
        m_lastKnownGood = url;
        persistInBackground(url, "persist last-known-good recorder url");
    }
}

void RecorderDiscovery::forgetGoodBox(const std::string &recorderId)
{
    std::set<std::string> forget;
    for (const auto &[url, id] : m_knownGood)
        if (id == recorderId)
            forget.insert(url);
    if (m_cachedHealth && m_cachedHealth->recorderId == recorderId)
        if (const auto numeric = numericOf(*m_cachedHealth))
            forget.insert(*numeric);
    std::erase_if(m_knownGood, [&](const auto &entry) { return forget.count(entry.first) > 0; });
    if (m_lastKnownGood && forget.count(*m_lastKnownGood)) {
        m_lastKnownGood =
            m_knownGood.empty() ? std::nullopt : std::optional(m_knownGood.back().first);
        recorderDiscoveryLog().info("recorder " + recorderId +
                                    " is no longer last-known-good (replacement: " +
                                    m_lastKnownGood.value_or("none") + ")");
        persistInBackground(m_lastKnownGood, "replace rejected last-known-good recorder url");
    }
}

std::optional<RecorderHealth>
RecorderDiscovery::compatibleAlternative(const RecorderHealth &current,
                                         std::optional<RecorderHealth> candidate)
{
    if (!candidate || candidate->recorderId == current.recorderId || !isPreferred(*candidate))
        return std::nullopt;
    recorderDiscoveryLog().info("switching from demoted " + current.recorderId + " to " +
                                candidate->recorderId);
    return candidate;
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
        auto found = co_await preferenceRace(std::move(each), std::nullopt);
        if (auto alternative = compatibleAlternative(health, std::move(found)))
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
    co_return compatibleAlternative(health, std::move(found));
}

} // namespace zavro
