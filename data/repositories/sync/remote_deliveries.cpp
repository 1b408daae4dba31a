/*
 * Prepares remote changes before they are applied and reports the committed ones afterwards.
 * Partitioning collects the user's permissions, context, the time and a roster generation, and
 * leaves the sorting to the partitioner, which also keeps the deferred keys. The roster
 * subscription does no sorting itself: it raises the generation that the next partition call hands
 * over. Announcing is a separate step that the caller takes after the commit.
 */
#include "data/repositories/sync/remote_deliveries.h"

#include "core/json/json_members.h"
#include "data/repositories/crdt/crdt_document_repository.h"
#include "domain/documents/scene/scene_document.h"
#include "domain/documents/session/session_document.h"
#include "domain/features/permissions/permission_service.h"
#include "domain/features/roster/my_roster_slots_repository.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <set>

namespace zavro {

RemoteDeliveries::RemoteDeliveries(CrdtDocumentRepository &documents, const SyncManagerDeps &deps,
                                   std::shared_ptr<bool> alive)
    : m_deps(deps), m_alive(std::move(alive)), m_partitioner(documents)
{}

void RemoteDeliveries::watchRosterSlots()
{
    const auto slots = resolveDep(m_deps.rosterSlots);
    if (!slots)
        return;
    // Zero means that roster slots exist but none were published yet; with no repository the value
    // stays empty. The first published set makes it 1, the next 2, while an empty optional does
    // not count.
    m_rosterGeneration = 0;
    std::weak_ptr<bool> alive = m_alive;
    m_rosterSubscription = slots->watchMySlotIds().listen(
        [this, alive](const std::optional<std::set<std::string>> &ids) {
            if (alive.lock() && ids)
                m_rosterGeneration = m_rosterGeneration.value_or(0) + 1;
        });
}

QCoro::Task<Result<IngressPartition>>
RemoteDeliveries::partition(std::vector<nlohmann::ordered_json> changes)
{
    const auto permissions = resolveDep(m_deps.permissionService);
    IngressPartitionInputs inputs;
    // A raw pointer, valid across the wait because `permissions` lives in this coroutine's frame
    // until the end.
    inputs.permissions = permissions.get();
    // With no known user the empty context is used, so the changes are still sorted.
    inputs.context = permissionContextOf(m_deps).value_or(PermissionContext::empty());
    inputs.rosterGeneration = m_rosterGeneration;
    inputs.nowMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
    std::function<void()> refresh = m_deps.refreshRosterSlots;
    auto parts = co_await m_partitioner.partition(std::move(changes), std::move(inputs), refresh);
    co_return parts;
}

void RemoteDeliveries::announce(const std::vector<nlohmann::ordered_json> &committed)
{
    std::vector<ReceivedDocument> received;
    std::set<std::string> seen;
    for (const auto &change : committed) {
        const auto type = jsonText(change, "document_type").value_or("");
        const auto id = jsonText(change, "document_id").value_or("");
        // The id is recorded last, after type and emptiness have passed, so a change of another
        // type does not use it up. Two scene changes of document A and one of another type for B
        // announce A once.
        if ((type != SessionKeys::type && type != SceneKeys::type) || id.empty() ||
            !seen.insert(id).second)
            continue;
        received.push_back({id, type});
    }
    // A delivery without sessions or scenes sends no empty list.
    if (!received.empty() && !m_documentsReceived.isClosed())
        m_documentsReceived.add(std::move(received));
}

std::vector<std::string> RemoteDeliveries::deferredClocks() const
{
    std::vector<std::string> clocks;
    std::set<std::string> distinct;
    for (const auto &key : m_partitioner.deferredKeys()) {
        // The clock is the part before the first zero character; a key without one is taken whole.
        // The keys "c1\0x", "c1\0y" and "c2\0z" give c1 and c2.
        auto clock = key.substr(0, key.find('\0'));
        if (distinct.insert(clock).second)
            clocks.push_back(std::move(clock));
    }
    return clocks;
}

std::vector<std::string>
RemoteDeliveries::distinctDocumentIds(const std::vector<nlohmann::ordered_json> &changes)
{
    std::vector<std::string> ids;
    std::set<std::string> seen;
    for (const auto &change : changes) {
        const auto id = jsonText(change, "document_id").value_or("");
        // The set only detects repeats; the vector keeps the order of first appearance, which the
        // set would lose.
        if (!id.empty() && seen.insert(id).second)
            ids.push_back(id);
    }
    return ids;
}

std::set<std::string>
RemoteDeliveries::documentIdsOfType(const std::vector<nlohmann::ordered_json> &changes,
                                    std::string_view type)
{
    std::set<std::string> ids;
    // A change without a type matches nothing, since an empty optional is unequal to any text.
    for (const auto &change : changes)
        if (jsonText(change, "document_type") == type) {
            const auto id = jsonText(change, "document_id").value_or("");
            if (!id.empty())
                ids.insert(id);
        }
    return ids;
}

void RemoteDeliveries::close()
{
    // Cancelled first, so the roster callback no longer runs once the deliveries are closed.
    m_rosterSubscription.cancel();
    m_documentsReceived.close();
}

} // namespace zavro
