/*
 * Turns discovery rounds, connectivity changes and fingerprint changes into a few events for the
 * owner. Rounds decide in `onRound`; the other inputs go through `triggerRecovery`, which sets
 * `m_recoverOnNextSuccess` and kicks discovery, so a reconnect waits for a round that finds a
 * healthy box. The decisions rest on the failure streak, the recovery flag and the owner's
 * `connected`, while `m_linkState` serves the log. Callbacks lock the owner first and do nothing
 * once it is gone.
 */
#include "data/repositories/box/box_link_monitor.h"

#include "core/async/timer_source.h"
#include "core/stream/stream_combinators.h"
#include "data/repositories/box/box_discovery_source.h"
#include "data/repositories/box/network_fingerprint_watcher.h"
#include "data/repositories/box/recorder_discovery.h"

#include <algorithm>
#include <utility>

namespace zavro {

using namespace std::chrono_literals;

namespace {

// The names are indexed by the value of `LinkState`, 0 for unknown up to 4 for probing, so a new
// state needs its name at the same position.
const char *linkStateName(int state)
{
    static const char *const names[] = {"unknown", "connected", "suspect", "degraded", "probing"};
    return names[state];
}

} // namespace

BoxLinkMonitor::BoxLinkMonitor(std::shared_ptr<BoxDiscoverySource> discovery,
                               std::shared_ptr<TimerSource> timers, KeepAlive keepAlive,
                               Events events)
    : m_discovery(std::move(discovery)), m_timers(std::move(timers)),
      m_keepAlive(std::move(keepAlive)), m_events(std::move(events))
{}

BoxLinkMonitor::~BoxLinkMonitor() = default;

void BoxLinkMonitor::follow(std::optional<Stream<Result<ConnectivityStatus>>> connectivity,
                            const std::shared_ptr<NetworkFingerprintWatcher> &fingerprints)
{
    if (connectivity) {
        // An error counts as offline. `distinct` comes after the mapping, so an error that follows
        // an offline status gives no second hint.
        auto kinds = distinct(map(*connectivity, [](const Result<ConnectivityStatus> &r) {
            return r.ok() ? r.value() : ConnectivityStatus::Offline;
        }));
        m_connectivitySubscription = kinds.listen([this](const ConnectivityStatus &status) {
            if (const auto owner = m_keepAlive())
                onConnectivity(status);
        });
    }
    if (fingerprints) {
        m_fingerprintSubscription = fingerprints->changes().listen(
            [this](const std::monostate &) {
                const auto owner = m_keepAlive();
                if (!owner)
                    return;
                m_logger.info("Network fingerprint changed → re-running recovery");
                triggerRecovery("network_fingerprint");
            },
            [this](std::exception_ptr error) {
                if (const auto owner = m_keepAlive())
                    m_logger.warning("network fingerprint watcher failed", ErrorInfo::of(error));
            });
    }
}

void BoxLinkMonitor::close()
{
    // Keeps a later `startWatching` from subscribing again.
    m_closed = true;
    m_discoverySubscription.cancel();
    m_rejectionSubscription.cancel();
    m_connectivitySubscription.cancel();
    m_fingerprintSubscription.cancel();
    m_watcherRestartTimer.reset();
}

// Logs the streak as it stands at the call, so callers update `m_failureStreak` first. A repeated
// state is not logged: the reason `probe_failed_2` leaves no line of its own when the link is
// already suspect.
void BoxLinkMonitor::setLinkState(LinkState state, const std::string &reason)
{
    if (state == m_linkState)
        return;
    m_logger.info(std::string("box_link_state ") + linkStateName(int(m_linkState)) + "->" +
                  linkStateName(int(state)) + " reason=" + reason +
                  " failure_streak=" + std::to_string(m_failureStreak));
    m_linkState = state;
}

// Can be called while a watch runs: the earlier subscriptions and a pending restart are dropped
// first, so no event arrives twice.
void BoxLinkMonitor::startWatching()
{
    if (m_closed)
        return;
    m_watcherRestartTimer.reset();
    m_rejectionSubscription.cancel();
    m_rejectionSubscription = m_discovery->rejections().listen(
        [this](const std::string &recorderId) {
            if (const auto owner = m_keepAlive())
                m_events.rejected(recorderId);
        },
        [this](std::exception_ptr error) {
            if (const auto owner = m_keepAlive())
                m_logger.warning("recorder rejection stream failed", ErrorInfo::of(error));
        });
    m_discoverySubscription.cancel();
    // Set before `listen`, so that an error handler running during the call is not overruled
    // afterwards.
    m_watchingDiscovery = true;
    m_discoverySubscription = m_discovery->watch().listen(
        [this](const DiscoveryRoundResult &result) {
            const auto owner = m_keepAlive();
            if (!owner)
                return;
            // A round shows that the stream works, so the next failure starts again with the
            // shortest delay.
            m_watcherRestartDelay = 1s;
            onRound(result);
        },
        [this](std::exception_ptr error) {
            const auto owner = m_keepAlive();
            if (!owner)
                return;
            m_logger.warning("discovery watcher stream failed — scheduling restart",
                             ErrorInfo::of(error));
            // Cleared so that the restart timer acts; its callback returns when a watch is already
            // running.
            m_watchingDiscovery = false;
            m_discoverySubscription.cancel();
            scheduleRestart();
        });
}

// Uses the current delay and doubles it for the next failure: 1, 2, 4, 8, 16 and then 30 seconds,
// as 32 is over the limit.
void BoxLinkMonitor::scheduleRestart()
{
    const auto delay = m_watcherRestartDelay;
    m_watcherRestartDelay = std::min(delay * 2, maxWatcherRestartDelay);
    m_watcherRestartTimer = m_timers->createTimer([this] {
        const auto owner = m_keepAlive();
        if (!owner || m_watchingDiscovery)
            return;
        // While a connection is live, a failed watch says nothing about the box, so the owner
        // hears `notFound` only without one.
        if (!m_events.connected()) {
            m_failureStreak = 0;
            setLinkState(LinkState::Degraded, "discovery_watcher_restart");
            m_events.notFound();
        }
        startWatching();
    });
    m_watcherRestartTimer->start(delay);
}

// Only a direct probe moves the streak while a connection is live. The outcomes failed, not
// attempted, failed, failed count 1, 1, 2, 3 and end the connection; failed, failed, succeeded,
// failed count 1, 2, 0, 1 and keep it.
void BoxLinkMonitor::onRound(const DiscoveryRoundResult &result)
{
    if (!result.health) {
        if (!m_events.connected()) {
            m_failureStreak = 0;
            m_recoverOnNextSuccess = false;
            setLinkState(LinkState::Degraded, "probe_failed");
            m_events.notFound();
            return;
        }
        switch (result.directProbe) {
        case DirectProbeOutcome::NotAttempted:
            // Inconclusive: the box's own address was not asked, so nothing is counted.
            setLinkState(LinkState::Suspect, "fallback_not_found");
            return;
        // The box's own address answered although the round brought no health, so the earlier
        // failures no longer count.
        case DirectProbeOutcome::Succeeded: m_failureStreak = 0; return;
        case DirectProbeOutcome::Failed:
            ++m_failureStreak;
            setLinkState(LinkState::Suspect, "probe_failed_" + std::to_string(m_failureStreak));
            if (m_failureStreak >= failureThreshold) {
                m_recoverOnNextSuccess = false;
                setLinkState(LinkState::Degraded, "probe_threshold");
                // The connection is torn down before `notFound`, so the owner no longer has a live
                // one when it reports that no box answers.
                tearDownStaleConnection();
                m_events.notFound();
            } else {
                m_logger.info("Health probe failed (" + std::to_string(m_failureStreak) + "/" +
                              std::to_string(failureThreshold) + ") — keeping connection");
            }
            return;
        }
        return;
    }
    m_failureStreak = 0;
    setLinkState(LinkState::Connected, "probe_succeeded");
    // `std::exchange` clears the flag before the callback runs: one hint gives one recovery, and a
    // hint raised inside the callback is not lost.
    m_events.healthy(*result.health, std::exchange(m_recoverOnNextSuccess, false));
}

void BoxLinkMonitor::tearDownStaleConnection()
{
    m_failureStreak = 0;
    if (!m_events.connected())
        return;
    m_logger.info("Health probe failed — tearing down stale box connection");
    m_events.stale();
}

// Only arms the recovery and asks for a probe. The flag is assigned, not accumulated: without a
// live connection it becomes false, and the next healthy round takes the owner's ordinary
// discovery path.
void BoxLinkMonitor::triggerRecovery(const std::string &hint)
{
    m_recoverOnNextSuccess = m_events.connected();
    setLinkState(LinkState::Probing, hint);
    m_logger.info("Box recovery hint (" + hint + ") → probing recorder directly");
    m_discovery->kick();
}

// The system's offline status is only a hint, since a box in the local network may still answer;
// the probe decides. A status other than offline triggers a recovery only when it follows an
// offline one, so the first online status at startup does nothing.
void BoxLinkMonitor::onConnectivity(ConnectivityStatus status)
{
    if (status == ConnectivityStatus::Offline) {
        m_osOffline = true;
        setLinkState(LinkState::Suspect, "os_offline_hint");
        triggerRecovery("os_offline_hint");
    } else if (m_osOffline) {
        m_osOffline = false;
        triggerRecovery("os_online_hint");
    }
}

void BoxLinkMonitor::resetFailures()
{
    m_failureStreak = 0;
    m_recoverOnNextSuccess = false;
}

} // namespace zavro
