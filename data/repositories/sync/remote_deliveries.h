#pragma once

#include "core/stream/stream.h"
#include "data/repositories/sync/ingress_partition.h"
#include "data/repositories/sync/sync_manager_deps.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace zavro {

class CrdtDocumentRepository;

/// A document a remote delivery committed, announced once the chunk's transaction is done.
struct ReceivedDocument
{
    std::string documentId;
    std::string documentType;
    bool operator==(const ReceivedDocument &) const = default;
};

/// What every remote delivery, of the cloud or of the box, goes through before and after it is
/// applied: it is sorted into visible, hidden and deferred for the user now (the changes that
/// waited for the user's roster slots are sorted again once a new set of them is published), and
/// the sessions and scenes it committed are announced, each once per delivery. Main thread
/// only; owned by the engine, whose `alive` token it shares.
class RemoteDeliveries
{
public:
    RemoteDeliveries(CrdtDocumentRepository &documents, const SyncManagerDeps &deps,
                     std::shared_ptr<bool> alive);

    /// From now on each newly published set of the user's roster slots counts; without a roster
    /// slots repository nothing waits for them.
    void watchRosterSlots();
    /// Sorts annotated changes into visible, hidden and deferred for the user now.
    QCoro::Task<Result<IngressPartition>> partition(std::vector<nlohmann::ordered_json> changes);
    /// Announces the sessions and scenes among the committed changes; nothing after `close`.
    void announce(const std::vector<nlohmann::ordered_json> &committed);
    Stream<std::vector<ReceivedDocument>> documentsReceived() const
    {
        return m_documentsReceived.stream();
    }
    /// The distinct clocks of the deferred changes, in the order they were deferred.
    std::vector<std::string> deferredClocks() const;

    /// The distinct document ids of the changes, in their order.
    static std::vector<std::string>
    distinctDocumentIds(const std::vector<nlohmann::ordered_json> &changes);
    /// The ids of the changed documents of one type.
    static std::set<std::string>
    documentIdsOfType(const std::vector<nlohmann::ordered_json> &changes, std::string_view type);

    /// Forgets the deferred changes (the account's state went).
    void clear() { m_partitioner.clear(); }
    void close();

private:
    const SyncManagerDeps &m_deps;
    std::shared_ptr<bool> m_alive;
    IngressPartitioner m_partitioner;
    StreamController<std::vector<ReceivedDocument>> m_documentsReceived;
    std::optional<std::int64_t> m_rosterGeneration;
    Subscription m_rosterSubscription;
};

} // namespace zavro
