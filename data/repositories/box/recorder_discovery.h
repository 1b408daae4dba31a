#pragma once

#include "core/async/task_set.h"
#include "core/result/result.h"
#include "core/stream/stream.h"
#include "data/repositories/box/box_discovery_source.h"
#include "data/repositories/box/discovery_outage_alert.h"
#include "data/repositories/box/discovery_probe.h"
#include "data/repositories/box/known_good_recorders.h"
#include "data/repositories/box/preference_race.h"
#include "data/repositories/box/recorder_cold_sources.h"
#include "data/repositories/box/recorder_mdns_search.h"
#include "data/repositories/box/recorder_preference.h"
#include "domain/features/box/recorder_health.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace zavro {

class BonjourScanner;
class ExpectedBoxDisconnectNotifier;
class GuestBoxRegistry;
class OneShotTimer;
class RecorderHealthProbe;
class SessionRecorderCompatibilityPolicy;
class TimerSource;
template <typename T> class SharedOutcome;

/// Whether a round probed the box's numeric or remembered address, and how that ended.
enum class DirectProbeOutcome { NotAttempted, Succeeded, Failed };

/// The event of one discovery round.
struct DiscoveryRoundResult
{
    std::optional<RecorderHealth> health;
    DirectProbeOutcome directProbe = DirectProbeOutcome::NotAttempted;

    bool operator==(const DiscoveryRoundResult &) const = default;
};

/// Why a round runs; its name goes into the round logs.
enum class DiscoveryTrigger { Initial, Timer, Connectivity, Kick, Direct };
const char *discoveryTriggerName(DiscoveryTrigger trigger);

struct RecorderDiscoveryOptions
{
    /// Probed first in every round; none in the shipped configuration.
    std::optional<std::string> overrideUrl;
    std::shared_ptr<BonjourScanner> serviceScanner;
    std::shared_ptr<const GuestBoxRegistry> guestBoxes;
    /// Without it every box is preferred.
    std::shared_ptr<const SessionRecorderCompatibilityPolicy> compatibility;
    std::shared_ptr<const ExpectedBoxDisconnectNotifier> expectedDisconnect;
    std::function<QCoro::Task<Result<std::optional<std::string>>>()> loadPersistedUrl;
    std::function<QCoro::Task<Result<void>>(std::string)> persistUrl;
    std::function<QCoro::Task<Result<void>>()> clearPersistedUrl;

    std::chrono::milliseconds coldRoundBudget{12000};
    std::chrono::milliseconds cachedProbeTimeout{3000};
    std::chrono::milliseconds lastKnownGoodProbeTimeout{3000};
    std::chrono::milliseconds healthProbeTimeout{5000};
    std::chrono::milliseconds alternativeSearchInterval{20000};
    std::chrono::milliseconds subnetSweepThrottle{20000};
    std::chrono::milliseconds loopInterval{5000};
    bool sweepsSubnetForAlternatives = true;

    /// The box's mDNS host name; empty leaves out the two host-name sources.
    std::string lanHostName = "zavro-box.local";
    /// The access points' gateways, probed one after the other.
    std::vector<std::string> gatewayUrls{"http://192.168.8.1", "http://192.168.4.1"};
    /// Where raw mDNS questions go; none leaves out the raw mDNS source.
    MdnsTransportFactory mdnsTransports;
    MdnsSearchWindows mdnsWindows;

    /// Replacements: the cold source list, the health probe, and the sweep's candidate list.
    std::optional<std::vector<ColdProbe>> coldProbes;
    std::function<QCoro::Task<std::optional<RecorderHealth>>(std::string baseUrl)> healthProbe;
    std::optional<std::vector<std::string>> subnetProbeUrls;
    /// The platform's connectivity notifications, as round triggers.
    std::optional<Stream<std::monostate>> connectivityTriggers;

    /// Time for the timers and a monotonic clock that reads it; the Qt loop and the steady clock
    /// when none is given.
    std::shared_ptr<TimerSource> timers;
    std::function<std::chrono::milliseconds()> clock;
};

/// Finds the recorder box on the local network and keeps confirming it, one round at a time:
/// override, cached box, last-known-good address, then every cold source at once under the rest
/// of a 12 s budget. Each round ends in one `DiscoveryRoundResult` on the replayed `watch()`
/// stream. Rounds never overlap; a kick supersedes the running round by generation. Remembers the
/// addresses of preferred boxes (at most 8) and demotes boxes whose LAN sync was refused. One per
/// process, main thread only; coroutines keep it alive until they end. The cold sources are a
/// `RecorderColdSources`', the remembered addresses a `KnownGoodRecorders`', the demotions and
/// the preference a `RecorderPreference`'s, the races a `PreferenceRace`'s and the outage alert
/// a `DiscoveryOutageAlert`'s; this class runs the rounds and decides which box wins.
class RecorderDiscovery : public BoxDiscoverySource,
                          public std::enable_shared_from_this<RecorderDiscovery>
{
public:
    static std::shared_ptr<RecorderDiscovery> create(RecorderDiscoveryOptions options);
    ~RecorderDiscovery() override;

    /// Replays the latest event; the first listener starts the loop, the last one's cancel stops
    /// it (cache, memory and demotions stay).
    Stream<DiscoveryRoundResult> watch() override;
    /// Runs a round with trigger `direct`, or joins the running one; its result reaches no stream.
    QCoro::Task<DiscoveryRoundResult> discover();
    /// An immediate round: superseding the running one, or directly when nobody watches.
    void kick() override;
    const std::optional<RecorderHealth> &cachedHealth() const override { return m_cachedHealth; }

    /// Demotes a box whose LAN sync refused this client at `version`; lifted when it reports
    /// another version.
    void rejectRecorder(const std::string &recorderId, const std::string &version) override;
    bool isRejected(const RecorderHealth &health) override
    {
        return m_preference.isRejected(health);
    }
    Stream<std::string> rejections() const override { return m_rejections.stream(); }
    /// A community box while signed in without its admin token; true when the policy fails.
    bool isForeignToSession(const RecorderHealth &health) const override
    {
        return m_preference.isForeignToSession(health);
    }
    bool isPreferred(const RecorderHealth &health) { return m_preference.isPreferred(health); }

    /// The known-good addresses, newest first.
    std::vector<std::string> knownGoodUrls() const { return m_knownGood.urls(); }
    const std::optional<std::string> &lastKnownGoodUrl() const { return m_knownGood.last(); }

    /// The health probe with its logs and failure stage: what every source confirms with.
    QCoro::Task<std::optional<RecorderHealth>>
    fetchHealth(std::string baseUrl, std::string label,
                std::optional<std::chrono::milliseconds> timeout);

private:
    explicit RecorderDiscovery(RecorderDiscoveryOptions options);

    using Outcome = SharedOutcome<DiscoveryRoundResult>;

    std::chrono::milliseconds now() const;
    QCoro::Task<DiscoveryRoundResult> discoverWith(DiscoveryTrigger trigger);
    QCoro::Task<> runRound(std::uint64_t generation, DiscoveryTrigger trigger,
                           std::shared_ptr<Outcome> outcome);
    QCoro::Task<> runDecision(std::uint64_t generation, std::shared_ptr<Outcome> decided);
    QCoro::Task<DiscoveryRoundResult> decide(std::uint64_t generation);
    void invalidateGeneration(std::uint64_t generation);
    bool isCurrent(std::uint64_t generation) const { return generation == m_currentGeneration; }
    void setFailureStage(std::string stage) { m_lastFailureStage = std::move(stage); }

    void startLoop();
    void stopLoop();
    void pumpLoop();
    void enqueueTrigger(DiscoveryTrigger trigger);
    QCoro::Task<> runLoopRound(DiscoveryTrigger trigger);

    QCoro::Task<std::optional<RecorderHealth>> raceFallbackChain(std::chrono::milliseconds budget,
                                                                 std::set<std::string> excluded,
                                                                 bool searchingAlternative);

    QCoro::Task<std::optional<RecorderHealth>>
    preferredAlternativeTo(RecorderHealth health, std::chrono::milliseconds roundStart);
    std::chrono::milliseconds remainingBudget(std::chrono::milliseconds roundStart) const;

    RecorderDiscoveryOptions m_options;
    std::unique_ptr<RecorderHealthProbe> m_probe;
    TaskSet m_tasks;
    RecorderPreference m_preference;
    DiscoveryOutageAlert m_outage;
    PreferenceRace m_race;
    RecorderColdSources m_coldSources;
    KnownGoodRecorders m_knownGood;

    std::optional<RecorderHealth> m_cachedHealth;
    int m_cachedProbeFailures = 0;
    std::uint64_t m_generationCounter = 0;
    std::uint64_t m_currentGeneration = 0;
    std::optional<std::uint64_t> m_pendingGeneration;
    std::optional<DiscoveryTrigger> m_currentTrigger;
    std::shared_ptr<Outcome> m_inFlight;
    bool m_kickPending = false;
    std::unique_ptr<BehaviorSubject<DiscoveryRoundResult>> m_results;
    bool m_loopRunning = false;
    bool m_loopRoundRunning = false;
    std::vector<DiscoveryTrigger> m_triggerQueue;
    std::unique_ptr<OneShotTimer> m_loopTimer;
    Subscription m_connectivitySubscription;

    std::optional<std::string> m_lastFailureStage;
    StreamController<std::string> m_rejections;

    std::optional<std::chrono::milliseconds> m_alternativeSearchStart;
};

} // namespace zavro
