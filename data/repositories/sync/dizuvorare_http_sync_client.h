#pragma once

#include "core/async/task_set.h"
#include "core/log/zavro_logger.h"
#include "data/repositories/sync/clock_hold_tracker.h"
#include "data/repositories/sync/dizuvorare_baseline_download.h"
#include "data/repositories/sync/dizuvorare_chunked_push.h"
#include "data/repositories/sync/dizuvorare_pull_pages.h"
#include "data/repositories/sync/dizuvorare_sync_client.h"
#include "data/repositories/sync/dizuvorare_sync_connection.h"
#include "data/repositories/sync/dizuvorare_sync_refusals.h"
#include "data/repositories/sync/dizuvorare_sync_wire.h"
#include "data/repositories/sync/push_line.h"
#include "data/repositories/sync/snapshot_bootstrap_retry.h"
#include "data/services/zavro_db/dao/sync_hole_dao.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

namespace zavro {

class BaseGlobals;
class HttpClient;
class TimerSource;

/// The engine's hooks of one organisation's cloud sync client. The token and local vector
/// providers are required; every other hook may be absent.
struct DizuvorareHttpSyncOptions
{
    /// The cloud API base URL: https, or http to 127.0.0.1 only.
    std::string baseUrl;
    std::string nodeId;
    std::optional<std::string> orgId;
    /// The version data of the app headers; without it they are left out. Shared, as a round
    /// can outlive the App's own hold on its services.
    std::shared_ptr<const BaseGlobals> globals;
    /// The account session's current access token, possibly none or empty.
    std::function<QCoro::Task<std::optional<std::string>>()> tokenProvider;
    std::function<QCoro::Task<std::optional<SyncVersionVector>>()> localVersionVectorProvider;
    /// Own changes that the server (at this vector) lacks.
    std::function<QCoro::Task<std::vector<ChangeEntry>>(SyncVersionVector serverVector)>
        localChangesProvider;
    /// Asks the account session to re-establish itself.
    std::function<QCoro::Task<>()> onUnauthorized;
    /// Applies a pulled page of prepared changes; true when the page may be acknowledged.
    std::function<QCoro::Task<Result<bool>>(std::vector<nlohmann::ordered_json> changes,
                                            bool hasMore,
                                            std::optional<SyncVersionVector> scannedVector)>
        onPulledDelta;
    /// Durable quarantine when no rejection hook is attached.
    std::function<QCoro::Task<>(std::vector<std::string> changeKeys)> onQuarantine;
    /// Poll, retry and HTTP timeouts; Qt timers when absent.
    std::shared_ptr<TimerSource> timers;
    /// "Now" of the baseline back-off; the system clock when absent.
    SnapshotBootstrapRetry::Clock clock;
};

/// The engine's bookkeeping hooks; attached as one set or not at all.
struct DizuvorareHttpSyncHardening
{
    /// The organisation's local vector, acknowledged after a page the engine applied.
    std::function<QCoro::Task<std::optional<SyncVersionVector>>()> ackVersionVectorProvider;
    std::function<QCoro::Task<std::optional<std::vector<SyncHole>>>()> missingChangesProvider;
    std::function<std::vector<std::string>()> missingDocumentsProvider;
    std::function<void(const std::vector<ChangeEntry> &accepted)> onAcceptedChanges;
    /// Durable record of refused change keys with the lower-cased refusal code.
    std::function<QCoro::Task<>(std::vector<std::string> keys, std::optional<std::string> code)>
        onRejectedChanges;
    std::function<QCoro::Task<>(SyncVersionVector serverVector)> onServerVersionVector;
};

/// The snapshot generation and applied vector of the organisation's replica.
struct DizuvorareSnapshotProtocol
{
    std::function<QCoro::Task<std::optional<SyncVersionVector>>()> appliedVersionVectorProvider;
    std::function<QCoro::Task<std::optional<std::int64_t>>()> snapshotGenerationProvider;
    /// Installs an assembled baseline: the first page's body with the documents of all pages and
    /// their prepared log tail. A checksum difference fails with the installation's mismatch text.
    std::function<QCoro::Task<Result<void>>(nlohmann::ordered_json baseline)> installBaseline;
    /// The number of documents downloaded so far; none once the download ended either way.
    std::function<void(std::optional<std::size_t> documents)> onBootstrapProgress;
};

/// One organisation's transport to the cloud sync API (hello, delta, ack): negotiates the wire
/// version, pushes own changes in envelopes within the payload budget, pulls and acknowledges
/// pages, quarantines refused changes and retries its hello with back-off. Main thread only;
/// created through `create` and held by a shared pointer, which its running rounds keep alive.
/// It runs the hello and delta rounds itself and owns the parts they use: the wire, the
/// connection state and timers, the refusals, the chunked push, the pulled pages and the
/// baseline download.
class DizuvorareHttpSyncClient final : public DizuvorareSyncClient,
                                       public std::enable_shared_from_this<DizuvorareHttpSyncClient>
{
public:
    /// Fails (Validation) for a base URL that is neither https nor http to 127.0.0.1.
    static Result<std::shared_ptr<DizuvorareHttpSyncClient>>
    create(DizuvorareHttpSyncOptions options);
    ~DizuvorareHttpSyncClient() override;

    void configureHardening(DizuvorareHttpSyncHardening hooks);
    void configureSnapshotProtocol(DizuvorareSnapshotProtocol hooks);

    /// Connecting: clears the oversized changes, requires a hello (back-off reset), sends it and
    /// starts the 15 s poll. Nothing once disposed or outdated.
    void connect() override;
    /// A fresh hello with the back-off reset, when connected before and not outdated.
    QCoro::Task<> reconnect() override;
    /// Adds change keys that no push of this client sends again.
    void quarantineKeys(const std::vector<std::string> &keys) override;
    void releaseQuarantinedKeys(const std::vector<std::string> &keys) override;

    const std::string &orgId() const override { return m_orgIdText; }
    SyncConnectionState currentState() const override { return m_connection.current(); }
    Stream<SyncConnectionState> state() const override { return m_connection.state(); }
    bool isActive() const override { return m_connection.isActive(); }
    Stream<bool> activity() const override { return m_connection.activity(); }
    Stream<std::map<std::string, Hlc>> clockHolds() const override
    {
        return m_refusals.clockHold().held();
    }
    QCoro::Task<Result<void>> sendDelta() override;
    QCoro::Task<Result<void>> pushChanges(std::vector<ChangeEntry> changes) override;
    void dispose() override;

    Stream<DizuvorareSyncMessage> messages() const { return m_pulls.messages(); }
    int wireVersion() const { return m_wire.wireVersion(); }
    bool helloRequired() const override { return m_connection.helloRequired(); }
    bool helloRetryPending() const { return m_connection.helloRetryPending(); }
    const std::set<std::string> &quarantined() const { return m_refusals.quarantined(); }
    const std::set<std::string> &oversizedFingerprints() const { return m_refusals.oversized(); }
    ClockHoldTracker &clockHold() { return m_refusals.clockHold(); }
    SnapshotBootstrapRetry &snapshotBootstrapRetry() { return m_bootstrapRetry; }

    /// HLC text, one NUL, document id.
    static std::string quarantineKey(const std::string &hlcText, const std::string &documentId);
    /// The key of a change of the change log.
    static std::string quarantineKeyOf(const ChangeEntry &change);

    using RoundError = DizuvorareRoundError;
    using Answer = DizuvorareAnswer;
    using PageResult = DizuvorarePulledPage;

private:
    explicit DizuvorareHttpSyncClient(DizuvorareHttpSyncOptions options,
                                      std::shared_ptr<HttpClient> http);
    using Step = DizuvorareStep;

    /// Lets the timers reach this client once a shared pointer holds it.
    void bindTicks();
    QCoro::Task<Result<void>> sendPush(std::vector<ChangeEntry> changes);
    QCoro::Task<Result<void>> sendDeltaWith(std::vector<ChangeEntry> changes);
    QCoro::Task<> sendHello();
    QCoro::Task<Step> sendDeltaRound(std::vector<ChangeEntry> changes, bool allowNestedHello,
                                     bool rethrowPushErrors);
    QCoro::Task<Step> deltaRequests(std::vector<ChangeEntry> changes, bool rethrowPushErrors);
    /// The error for an envelope over the payload budget: for its single change, its batch or
    /// the envelope itself.
    Step oversizedEnvelope(const std::vector<ChangeEntry> &sending,
                           const nlohmann::ordered_json &lone, std::int64_t bytes,
                           bool rethrowPushErrors);
    QCoro::Task<> pushLocalChangesMissingOnServer(SyncVersionVector serverVector);
    /// Whether the answer ended the round, and the transport error a re-bootstrap met.
    QCoro::Task<std::pair<bool, Step>> handleTerminalResponse(Answer answer);
    QCoro::Task<> callOnUnauthorized();
    /// `changes` with the own changes older than their newest that the server still lacks.
    QCoro::Task<std::vector<ChangeEntry>> withEarlierUnconfirmed(std::vector<ChangeEntry> changes);
    Step handleRoundError(RoundError error, bool rethrowPushErrors);
    void onPollTick();

    DizuvorareHttpSyncOptions m_options;
    std::string m_orgIdText;
    std::optional<DizuvorareHttpSyncHardening> m_hardening;
    std::optional<DizuvorareSnapshotProtocol> m_snapshot;
    ZavroLogger m_log{"DizuvorareHttpSync"};
    /// Read by every part: a round that resumes after dispose touches nothing more.
    bool m_disposed = false;
    bool m_helloInFlight = false;
    bool m_unauthorizedInFlight = false;
    SnapshotBootstrapRetry m_bootstrapRetry;
    TaskSet m_tasks;
    DizuvorareSyncWire m_wire;
    DizuvorareSyncConnection m_connection;
    DizuvorareSyncRefusals m_refusals;
    DizuvorarePullPages m_pulls;
    DizuvorareBaselineDownload m_baseline;
    DizuvorareChunkedPush m_chunked;
    PushLine m_pushes;
};

} // namespace zavro
