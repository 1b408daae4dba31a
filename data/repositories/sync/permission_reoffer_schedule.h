#pragma once

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace zavro {

class OneShotTimer;
class TimerSource;

/// When refused own changes are offered to the cloud again: each arm without a reset waits
/// longer, up to an hour, and an offer is allowed on reconnect only once the first wait has
/// passed since the last one. Main thread only; owned by the sync engine.
class PermissionReofferSchedule
{
public:
    static constexpr std::array<std::chrono::seconds, 4> delays = {
        std::chrono::seconds(120), std::chrono::seconds(600), std::chrono::seconds(1800),
        std::chrono::seconds(3600)};
    /// "Now" as a time since any fixed origin.
    using Clock = std::function<std::chrono::milliseconds()>;

    /// `onFire` runs when an armed wait ends; `clock` is the system clock when empty.
    PermissionReofferSchedule(std::function<void()> onFire, std::shared_ptr<TimerSource> timers,
                              Clock clock = {});
    ~PermissionReofferSchedule();
    PermissionReofferSchedule(const PermissionReofferSchedule &) = delete;
    PermissionReofferSchedule &operator=(const PermissionReofferSchedule &) = delete;

    /// Starts the next wait unless one is running; the last delay repeats.
    void arm();
    /// Cancels the wait; the next arm waits the first delay again. The last offer stays.
    void reset();
    void recordOffer();
    /// True before any offer, and once the first delay has passed since the last one.
    bool mayOfferNow() const;
    bool isArmed() const;
    int attempt() const { return m_attempt; }

private:
    std::function<void()> m_onFire;
    std::shared_ptr<TimerSource> m_timers;
    Clock m_clock;
    std::unique_ptr<OneShotTimer> m_timer;
    int m_attempt = 0;
    std::optional<std::chrono::milliseconds> m_lastOffer;
};

/// The sync engine's bookkeeping of refused own changes, in memory for the process; the wipe of
/// local state empties it. Keys are change keys (HLC text, NUL, document id).
struct PermissionReofferBook
{
    /// Keys to offer in the next offer; they stay until accepted, refused again or gone.
    std::set<std::string> candidates;
    /// Every key queued for a re-offer since start.
    std::set<std::string> offered;
    /// Keys the cloud accepted after a re-offer: never offered or counted as denied again.
    std::set<std::string> settled;
    /// Own keys quarantined after the box could not hand them on.
    std::set<std::string> boxQuarantined;
    /// Keys queued while an offer ran; they join the candidates when it ends.
    std::set<std::string> queuedInFlight;
    bool offerRunning = false;
    bool offerWantedAgain = false;
    /// A fresh token was wanted while no cloud client was connected.
    bool authorizationRefreshPending = false;
    /// Created on first use.
    std::unique_ptr<PermissionReofferSchedule> schedule;

    /// Forgets every key and the pending refresh and resets the schedule; a running offer still
    /// ends as one.
    void clear()
    {
        candidates.clear();
        offered.clear();
        settled.clear();
        boxQuarantined.clear();
        queuedInFlight.clear();
        authorizationRefreshPending = false;
        if (schedule)
            schedule->reset();
    }
};

} // namespace zavro
