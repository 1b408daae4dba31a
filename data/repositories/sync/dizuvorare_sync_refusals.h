#pragma once

#include "core/log/zavro_logger.h"
#include "crdt/changes/change_entry.h"
#include "data/repositories/sync/clock_hold_tracker.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zavro {

class TaskSet;
struct DizuvorareHttpSyncHardening;
struct DizuvorareHttpSyncOptions;

/// What the cloud refused of one organisation's own changes: the quarantined change keys that no
/// push sends again (recorded durably through the engine's hooks once each), the fingerprints of
/// changes too large to ever fit, and the changes the cloud holds back until its clock catches
/// up. Main thread only; owned by the sync client, whose hooks, tasks and disposed flag it uses.
class DizuvorareSyncRefusals
{
public:
    DizuvorareSyncRefusals(const DizuvorareHttpSyncOptions &options,
                           const std::optional<DizuvorareHttpSyncHardening> &hardening,
                           TaskSet &tasks, const bool &disposed);

    /// HLC text, one NUL, document id.
    static std::string keyOf(const std::string &hlcText, const std::string &documentId);
    static std::string keyOf(const ChangeEntry &change);

    /// Adds or removes keys without recording them durably.
    void quarantine(const std::vector<std::string> &keys);
    void release(const std::vector<std::string> &keys);
    bool isQuarantined(const ChangeEntry &change) const;
    std::vector<ChangeEntry> withoutQuarantined(const std::vector<ChangeEntry> &changes) const;
    /// Quarantines the keys not quarantined yet and records them (with the lower-cased code)
    /// through the rejection hook, or else the quarantine hook. `status` only shows in the log.
    void quarantineDurable(const std::vector<std::string> &keys, std::optional<std::string> code,
                           std::optional<int> status);
    /// A failed delta's answer: quarantines every change of the push when the status and code
    /// are final for the whole envelope; true when it did.
    bool quarantineEnvelope(int status, const std::optional<std::string> &code,
                            const std::vector<ChangeEntry> &sending);
    /// A 422's table of per-change refusals: quarantines those whose code is final and holds
    /// the early ones. False (and nothing done) for a body without a final refusal.
    bool takeRejectedChanges(const std::optional<nlohmann::ordered_json> &body);
    /// The changes of `sending` that the answer refused nothing of, whatever the code, and that
    /// are not quarantined: a held or refused change has not reached the server.
    std::vector<ChangeEntry> acceptedOf(const nlohmann::ordered_json &body,
                                        const std::vector<ChangeEntry> &sending) const;

    void markOversized(const std::string &fingerprint) { m_oversized.insert(fingerprint); }
    bool isOversized(const std::string &fingerprint) const
    {
        return m_oversized.contains(fingerprint);
    }
    void clearOversized() { m_oversized.clear(); }

    void trackClockHold(const std::optional<nlohmann::ordered_json> &body);
    void releaseClockHolds(const std::vector<ChangeEntry> &changes);

    const std::set<std::string> &quarantined() const { return m_quarantined; }
    const std::set<std::string> &oversized() const { return m_oversized; }
    ClockHoldTracker &clockHold() { return m_holds; }
    const ClockHoldTracker &clockHold() const { return m_holds; }

private:
    const DizuvorareHttpSyncOptions &m_options;
    const std::optional<DizuvorareHttpSyncHardening> &m_hardening;
    TaskSet &m_tasks;
    const bool &m_disposed;
    std::set<std::string> m_oversized;
    std::set<std::string> m_quarantined;
    ClockHoldTracker m_holds;
    ZavroLogger m_log{"DizuvorareHttpSync"};
};

} // namespace zavro
