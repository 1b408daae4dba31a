/*
 * Remembers which of the device's changes the cloud refused, so that they are kept out of later
 * pushes. Final refusals, for a whole request or for single changes, end up in
 * `quarantineDurable`, which fills the in-memory set and tells a hook; refusals over the clock go
 * to `m_holds`. Both sides identify a change by the key from `keyOf`. Take in an answer's refusals
 * before asking `acceptedOf`, since that also filters by the quarantine set.
 */
#include "data/repositories/sync/dizuvorare_sync_refusals.h"

#include "core/async/task_set.h"
#include "core/format/ascii.h"
#include "data/repositories/sync/dizuvorare_http_sync_client.h"

#include <algorithm>
#include <array>

namespace zavro {

using nlohmann::ordered_json;

namespace {

/// Per-change refusal codes that are final for the change.
constexpr std::array<const char *, 8> quarantineCodes = {
    "action_source_managed", "document_identity_mismatch", "entity_org_mismatch",
    "identity_conflict",     "unknown_operation",          "parent_org_mismatch",
    "session_org_mismatch",  "sync_write_forbidden"};

// Judges the refusal of a whole request, where the code counts only with its status:
// `entity_org_mismatch` is final with 422 but not with 403. This list is separate from
// `quarantineCodes`; `no_org` and `forbidden_org` are final only here. Without a code nothing is
// quarantined.
bool isQuarantineCode(int status, const std::optional<std::string> &code)
{
    if (!code)
        return false;
    const auto c = asciiLowercase(*code);
    if (status == 422)
        return c == "entity_org_mismatch" || c == "session_org_mismatch" || c == "no_org";
    if (status == 403)
        return c == "forbidden_org" || c == "sync_write_forbidden";
    return false;
}

/// Per-change refusal codes of the table (lower-cased, in first-seen order) with their keys.
std::vector<std::pair<std::string, std::vector<std::string>>>
extractRejectedKeys(const std::optional<ordered_json> &body)
{
    // A vector of pairs keeps the first-seen order, which a map would replace by sorting. Codes
    // IDENTITY_CONFLICT, unknown_operation, identity_conflict give two groups, the first with two
    // keys.
    std::vector<std::pair<std::string, std::vector<std::string>>> byCode;
    if (!body || !body->is_object())
        return byCode;
    const auto list = body->find("rejected_changes");
    if (list == body->end() || !list->is_array())
        return byCode;
    for (const auto &entry : *list) {
        if (!entry.is_object())
            continue;
        const auto hlc = entry.find("hlc");
        const auto doc = entry.find("document_id");
        const auto code = entry.find("code");
        // One malformed entry is skipped by itself; the rest of the list still counts.
        if (hlc == entry.end() || doc == entry.end() || code == entry.end() || !hlc->is_string() ||
            !doc->is_string() || !code->is_string())
            continue;
        const auto c = asciiLowercase(code->get<std::string>());
        // Other codes are left out here, so their changes are not quarantined and may be sent
        // again.
        if (std::find(quarantineCodes.begin(), quarantineCodes.end(), c) == quarantineCodes.end())
            continue;
        auto slot = std::find_if(byCode.begin(), byCode.end(),
                                 [&](const auto &item) { return item.first == c; });
        if (slot == byCode.end()) {
            byCode.emplace_back(c, std::vector<std::string>{});
            // Looked up again because `emplace_back` may reallocate and invalidate the old
            // iterator.
            slot = byCode.end() - 1;
        }
        slot->second.push_back(
            DizuvorareSyncRefusals::keyOf(hlc->get<std::string>(), doc->get<std::string>()));
    }
    return byCode;
}

std::vector<std::string> changeKeys(const std::vector<ChangeEntry> &changes)
{
    std::vector<std::string> keys;
    keys.reserve(changes.size());
    for (const auto &change : changes)
        keys.push_back(DizuvorareSyncRefusals::keyOf(change));
    return keys;
}

} // namespace

DizuvorareSyncRefusals::DizuvorareSyncRefusals(
    const DizuvorareHttpSyncOptions &options,
    const std::optional<DizuvorareHttpSyncHardening> &hardening, TaskSet &tasks,
    const bool &disposed)
    : m_options(options), m_hardening(hardening), m_tasks(tasks), m_disposed(disposed)
{}

std::string DizuvorareSyncRefusals::keyOf(const std::string &hlcText, const std::string &documentId)
{
    return ClockHoldTracker::keyFor(hlcText, documentId);
}

// The text the cloud sends back and `hlc.toString()` must lead to the same key, or a refusal would
// not hold back its change.
std::string DizuvorareSyncRefusals::keyOf(const ChangeEntry &change)
{
    return keyOf(change.hlc.toString(), change.documentId);
}

// Fills the set only, without hook or log, unlike `quarantineDurable`.
void DizuvorareSyncRefusals::quarantine(const std::vector<std::string> &keys)
{
    m_quarantined.insert(keys.begin(), keys.end());
}

void DizuvorareSyncRefusals::release(const std::vector<std::string> &keys)
{
    for (const auto &key : keys)
        m_quarantined.erase(key);
}

bool DizuvorareSyncRefusals::isQuarantined(const ChangeEntry &change) const
{
    return m_quarantined.contains(keyOf(change));
}

std::vector<ChangeEntry>
DizuvorareSyncRefusals::withoutQuarantined(const std::vector<ChangeEntry> &changes) const
{
    std::vector<ChangeEntry> kept;
    for (const auto &change : changes)
        if (!isQuarantined(change))
            kept.push_back(change);
    return kept;
}

void DizuvorareSyncRefusals::quarantineDurable(const std::vector<std::string> &keys,
                                               std::optional<std::string> code,
                                               std::optional<int> status)
{
    std::vector<std::string> fresh;
    // `insert` reports whether a key is new, so repeats reach neither hook nor log. With b already
    // held, the keys a, b, a leave only a.
    for (const auto &key : keys)
        if (m_quarantined.insert(key).second)
            fresh.push_back(key);
    if (fresh.empty())
        return;
    if (code)
        code = asciiLowercase(*code);
    // One hook or the other runs, not both, and only the first learns the code. It is started as a
    // task and not awaited; the set is already filled by then, so the next push is filtered even
    // while the hook still runs.
    if (m_hardening && m_hardening->onRejectedChanges)
        m_tasks.start(m_hardening->onRejectedChanges(fresh, code));
    else if (m_options.onQuarantine)
        m_tasks.start(m_options.onQuarantine(fresh));
    std::string shown;
    for (std::size_t i = 0; i < fresh.size() && i < 5; ++i)
        shown += (i ? ", " : "") + fresh[i];
    // A missing status is logged as "<envelope>", which is what refusals from
    // `takeRejectedChanges` show.
    m_log.warning("dizuvorare rejected " + std::to_string(fresh.size()) + " change(s) with " +
                  (status ? std::to_string(*status) : std::string("<envelope>")) + " " +
                  code.value_or("unknown") +
                  " — quarantined (in-memory + durable) so the next push does not re-send them. "
                  "Keys: " +
                  shown + (fresh.size() > 5 ? " …" : ""));
}

// Quarantines everything in `sending`, as the refusal names no single change. True means the
// refusal was final, even if all keys were held before.
bool DizuvorareSyncRefusals::quarantineEnvelope(int status, const std::optional<std::string> &code,
                                                const std::vector<ChangeEntry> &sending)
{
    if (!isQuarantineCode(status, code))
        return false;
    quarantineDurable(changeKeys(sending), code, status);
    return true;
}

bool DizuvorareSyncRefusals::takeRejectedChanges(const std::optional<ordered_json> &body)
{
    const auto rejected = extractRejectedKeys(body);
    // False also means `trackClockHold` has not run for this body.
    if (rejected.empty())
        return false;
    for (const auto &[refusal, keys] : rejected)
        quarantineDurable(keys, refusal, std::nullopt);
    trackClockHold(body);
    return true;
}

// What remains of a push after its answer, in sending order. Of a, b, c with b quarantined and c
// refused in the body, only a is left.
std::vector<ChangeEntry>
DizuvorareSyncRefusals::acceptedOf(const ordered_json &body,
                                   const std::vector<ChangeEntry> &sending) const
{
    const auto refused = ClockHoldTracker::rejectedChanges(body);
    std::vector<ChangeEntry> accepted;
    for (const auto &change : withoutQuarantined(sending))
        if (!refused.contains({change.documentId, change.hlc.toString()}))
            accepted.push_back(change);
    return accepted;
}

void DizuvorareSyncRefusals::trackClockHold(const std::optional<ordered_json> &body)
{
    // Passing `keyOf` makes the holds use the same keys that `releaseClockHolds` later releases
    // by.
    if (body && !m_disposed)
        m_holds.recordRejections(*body, [](const std::string &hlc, const std::string &document) {
            return keyOf(hlc, document);
        });
}

void DizuvorareSyncRefusals::releaseClockHolds(const std::vector<ChangeEntry> &changes)
{
    if (!changes.empty() && !m_disposed)
        m_holds.release(changeKeys(changes));
}

} // namespace zavro
