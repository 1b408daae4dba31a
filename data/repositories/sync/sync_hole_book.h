#pragma once

#include "core/log/zavro_logger.h"
#include "core/result/result.h"
#include "data/services/zavro_db/dao/sync_hole_dao.h"

#include <QCoro/QCoroTask>
#include <nlohmann/json_fwd.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace zavro {

class CrdtDocumentRepository;
struct IngressContext;

/// The sync holes of the changes that reach the ingress, per peer and organisation scope: a
/// change that must be sent again later records its hole, one that ends without needing that
/// resolves it, and a hole that will not close (100 recordings, or first seen 30 days ago) is
/// reported once until it resolves. The changes are annotated wire maps ("_remote_peer_id",
/// "_org_scope"). Main thread; owned by the sync engine, and its reported set outlives wipes.
class SyncHoleBook
{
public:
    using Now = std::function<std::chrono::system_clock::time_point()>;

    static constexpr std::int64_t alertRetries = 100;
    static constexpr std::chrono::seconds alertAge{2'592'000};

    /// `now` is the clock the age of a hole is judged by; none: the system clock.
    explicit SyncHoleBook(CrdtDocumentRepository &documents, Now now = {});

    /// The hole of a change: both "hlc" and "document_id" non-empty text; else none.
    static std::optional<SyncHole> holeOf(const nlohmann::ordered_json &change);
    static std::string alertKey(const std::string &peer, const std::string &scope,
                                const SyncHole &hole);

    /// Records the change's hole under its peer and scope. A change without a hole or without
    /// both annotations as text records nothing.
    QCoro::Task<Result<void>> record(IngressContext &ingress, const nlohmann::ordered_json &change);
    /// Resolves the change's hole under its scope and, for a scoped change, under the unscoped
    /// scope "" as well, so that a change arriving scoped closes a hole recorded unscoped.
    QCoro::Task<Result<void>> resolve(IngressContext &ingress,
                                      const nlohmann::ordered_json &change);

    bool isReported(const std::string &key) const { return m_reported.contains(key); }
    /// Whether any hole is reported (a resolution then also ends its report).
    bool hasReported() const { return !m_reported.empty(); }

private:
    struct Place
    {
        SyncHole hole;
        std::string peer;
        std::string scope;
    };
    static std::optional<Place> placeOf(const nlohmann::ordered_json &change);

    CrdtDocumentRepository &m_documents;
    Now m_now;
    std::set<std::string> m_reported;
    ZavroLogger m_log{"SyncHoleBook"};
    // Expires with the book: a record or a resolution resumed after the sync engine's end
    // stops there.
    std::shared_ptr<const bool> m_alive = std::make_shared<const bool>(true);
};

} // namespace zavro
