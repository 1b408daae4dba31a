#pragma once

#include "core/log/zavro_logger.h"
#include "core/result/result.h"
#include "crdt/changes/change_entry.h"
#include "crdt/document/crdt_document.h"
#include "data/repositories/sync/ingress_wire_form.h"

#include <QCoro/QCoroTask>
#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace zavro {

class CrdtDocumentRepository;
class HlcClock;
class SyncHoleBook;
struct DocumentIdentityView;
struct IngressContext;

/// How one change ended.
enum class IngressOutcome { Applied, Dropped, Absorbed, Quarantined, RetryableStop, FailedStop };

/// Applies one remote change inside the ingress's transaction or buffer: takes its verdict again
/// when a clock may have moved since it was prepared, defers it through the sync holes while it
/// waits for an earlier change (a removal waits for the put of its child), absorbs a change of a
/// document another organisation holds, and counts failed attempts until the change is
/// quarantined on the fifth. A change applied ahead of its transaction neither counts an attempt
/// nor ends one. Main thread only; owned by the ingress pipeline, whose attempt counts it keeps.
class IngressChangeApplier
{
public:
    using Json = nlohmann::ordered_json;
    using NowMs = std::function<std::int64_t()>;
    /// Skips a decoded change (its hole resolved) when it answers true.
    using Drop = std::function<QCoro::Task<bool>(const ChangeEntry &)>;

    static constexpr int attemptLimit = 5;
    static constexpr std::int64_t futureLimitMs = 60'000;

    IngressChangeApplier(CrdtDocumentRepository &documents, SyncHoleBook &holes,
                         std::function<std::shared_ptr<HlcClock>()> clock, NowMs nowMs);

    /// Never fails: a failure that stops the batch comes back as `FailedStop`.
    QCoro::Task<IngressOutcome> applyEntry(IngressContext &ingress, const Json &change,
                                           const IngressPreparedChange &prepared, const Drop &drop,
                                           std::optional<std::string> orgId);

    int attemptsOf(const std::string &failureKey) const;
    /// Ends the attempt count of a change applied ahead, once its chunk is taken.
    void forgetAttempts(const std::string &failureKey) { m_attempts.erase(failureKey); }
    void clearAttempts() { m_attempts.clear(); }
    /// The document a change of a document not stored yet starts from.
    static CrdtDocument emptyDocumentOf(const ChangeEntry &entry);

    /// What a batch answers when its pipeline ended while it waited.
    static Failure pipelineClosed();

private:
    QCoro::Task<Result<IngressOutcome>> tryApplyEntry(IngressContext &ingress, const Json &change,
                                                      const IngressPreparedChange &prepared,
                                                      const Drop &drop,
                                                      const std::optional<std::string> &orgId);
    QCoro::Task<Result<IngressOutcome>> defer(IngressContext &ingress, const Json &change);
    QCoro::Task<Result<bool>> mustDeferRemoveBeforePut(IngressContext &ingress,
                                                       const ChangeEntry &entry);
    QCoro::Task<Result<void>> applyRemoteChange(IngressContext &ingress, const ChangeEntry &entry,
                                                std::optional<std::string> orgId);
    QCoro::Task<IngressOutcome> handleFailure(IngressContext &ingress, const Json &change,
                                              const Failure &failure,
                                              std::optional<std::string> orgId);
    static Result<void> validateExistingIdentity(const DocumentIdentityView &document,
                                                 const ChangeEntry &entry);
    /// Ends the change's attempt count, unless the chunk is applied ahead.
    void settle(const IngressContext &ingress, const std::string &failureKey);

    CrdtDocumentRepository &m_documents;
    SyncHoleBook &m_holes;
    std::function<std::shared_ptr<HlcClock>()> m_clock;
    NowMs m_nowMs;
    std::map<std::string, int> m_attempts;
    ZavroLogger m_log{"IngressPipeline"};
    // Expires with the pipeline that owns this applier: a change waits for the database between
    // its steps and can be resumed after that end.
    std::shared_ptr<const bool> m_alive = std::make_shared<const bool>(true);
};

} // namespace zavro
