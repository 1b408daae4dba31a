#pragma once

#include "core/async/shared_outcome.h"
#include "core/async/task_set.h"
#include "core/log/zavro_logger.h"
#include "data/repositories/sync/clock_hold_tracker.h"
#include "data/repositories/sync/dizuvorare_sync_client.h"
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
class OneShotTimer;
class TimerSource;

/// A version vector: node id → newest stamp seen from it.
using SyncVersionVector = std::map<std::string, Hlc>;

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

/// A protocol message for the engine: "sync:delta" (pulled changes nobody applied) or "sync:ack".
struct DizuvorareSyncMessage
{
    std::string type;
    nlohmann::ordered_json payload;
};

/// One organisation's transport to the cloud sync API (hello, delta, ack): negotiates the wire
/// version, pushes own changes in envelopes within the payload budget, pulls and acknowledges
/// pages, quarantines refused changes and retries its hello with back-off. Main thread only;
/// created through `create` and held by a shared pointer, which its running rounds keep alive.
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
    SyncConnectionState currentState() const override { return m_state.value(); }
    Stream<SyncConnectionState> state() const override { return m_state.stream(); }
    bool isActive() const override { return m_activity.value(); }
    Stream<bool> activity() const override { return m_activity.stream(); }
    Stream<std::map<std::string, Hlc>> clockHolds() const override { return m_holds.held(); }
    QCoro::Task<Result<void>> sendDelta() override;
    QCoro::Task<Result<void>> pushChanges(std::vector<ChangeEntry> changes) override;
    void dispose() override;

    Stream<DizuvorareSyncMessage> messages() const { return m_messages.stream(); }
    int wireVersion() const { return m_wireVersion; }
    bool helloRequired() const override { return m_requireHello; }
    bool helloRetryPending() const;
    const std::set<std::string> &quarantined() const { return m_quarantined; }
    const std::set<std::string> &oversizedFingerprints() const { return m_oversized; }
    ClockHoldTracker &clockHold() { return m_holds; }
    SnapshotBootstrapRetry &snapshotBootstrapRetry() { return m_bootstrapRetry; }

    /// HLC text, one NUL, document id.
    static std::string quarantineKey(const std::string &hlcText, const std::string &documentId);
    /// The key of a change of the change log.
    static std::string quarantineKeyOf(const ChangeEntry &change);

    struct RoundError;
    struct Answer;
    struct PageResult;
    struct BootstrapError;

private:
    explicit DizuvorareHttpSyncClient(DizuvorareHttpSyncOptions options,
                                      std::shared_ptr<HttpClient> http);
    using Step = std::optional<RoundError>;
    struct Vectors;

    QCoro::Task<Result<void>> sendPush(std::vector<ChangeEntry> changes);
    QCoro::Task<Result<void>> sendDeltaWith(std::vector<ChangeEntry> changes);
    QCoro::Task<> sendHello();
    QCoro::Task<Step> sendDeltaRound(std::vector<ChangeEntry> changes, bool allowNestedHello,
                                     bool rethrowPushErrors);
    QCoro::Task<Step> deltaRequests(std::vector<ChangeEntry> changes, bool rethrowPushErrors);
    QCoro::Task<Step> sendChangesChunked(std::vector<ChangeEntry> changes);
    QCoro::Task<Step> sendBatch(std::vector<ChangeEntry> batch);
    QCoro::Task<Result<PageResult>> consumePullPage(nlohmann::ordered_json body, int wire);
    QCoro::Task<> sendAck(SyncVersionVector vector);
    QCoro::Task<> pushLocalChangesMissingOnServer(SyncVersionVector serverVector);
    /// Whether the answer ended the round, and the transport error a re-bootstrap met.
    QCoro::Task<std::pair<bool, Step>> handleTerminalResponse(Answer answer);
    QCoro::Task<Step> rebootstrapOrStall(nlohmann::ordered_json body);
    QCoro::Task<Step> rebootstrapAttempt(nlohmann::ordered_json body);
    QCoro::Task<std::optional<BootstrapError>> performFullRebootstrap(nlohmann::ordered_json body);
    QCoro::Task<std::optional<BootstrapError>> reactivateAfterBootstrap();
    void recordBootstrapFailure(SyncBaselineFailure failure, const Failure &error);
    QCoro::Task<> callOnUnauthorized();
    /// An answer (any status below 500), or the error that stands for none.
    QCoro::Task<std::variant<Answer, RoundError>> post(std::string path, int wire,
                                                       nlohmann::ordered_json body);
    QCoro::Task<Vectors> readVectors();
    QCoro::Task<std::vector<SyncHole>> readHoles(int wire);
    std::vector<std::string> readMissingDocuments() const;

    nlohmann::ordered_json envelopeHead(int wire, const Vectors &vectors) const;
    Result<nlohmann::ordered_json> wireChange(const ChangeEntry &change, int wire,
                                              std::int64_t generation) const;
    /// `changes` with the own changes older than their newest that the server still lacks.
    QCoro::Task<std::vector<ChangeEntry>> withEarlierUnconfirmed(std::vector<ChangeEntry> changes);
    Step handleRoundError(RoundError error, bool rethrowPushErrors);
    void quarantineDurable(const std::vector<std::string> &keys, std::optional<std::string> code,
                           std::optional<int> status);
    std::vector<ChangeEntry> withoutQuarantined(const std::vector<ChangeEntry> &changes) const;
    void trackClockHold(const std::optional<nlohmann::ordered_json> &body);
    void releaseClockHolds(const std::vector<ChangeEntry> &changes);

    void requireHello(bool resetBackoff);
    void helloAccepted();
    void scheduleHelloRetry();
    void onPollTick();
    void startPoll();
    void markConnected();
    void markDisconnected();
    void markWireOutdated();
    void setState(SyncConnectionState state);
    void beginRound();
    void endRound();

    DizuvorareHttpSyncOptions m_options;
    std::string m_orgIdText;
    std::shared_ptr<HttpClient> m_http;
    std::shared_ptr<TimerSource> m_timers;
    std::optional<DizuvorareHttpSyncHardening> m_hardening;
    std::optional<DizuvorareSnapshotProtocol> m_snapshot;
    ZavroLogger m_log{"DizuvorareHttpSync"};

    int m_wireVersion = 6;
    std::int64_t m_snapshotGeneration = 0;
    /// The server's version vector of its latest page: what it holds of each node.
    std::optional<SyncVersionVector> m_serverVector;
    BehaviorSubject<SyncConnectionState> m_state{SyncConnectionState::Disconnected};
    BehaviorSubject<bool> m_activity{false};
    StreamController<DizuvorareSyncMessage> m_messages;
    ClockHoldTracker m_holds;
    int m_activeRounds = 0;
    bool m_requireHello = false;
    bool m_helloInFlight = false;
    int m_helloRetryCount = 0;
    std::unique_ptr<OneShotTimer> m_retryTimer;
    std::unique_ptr<OneShotTimer> m_pollTimer;
    bool m_pollStarted = false;
    bool m_disposed = false;
    bool m_unauthorizedInFlight = false;
    std::set<std::string> m_oversized;
    std::set<std::string> m_quarantined;
    SnapshotBootstrapRetry m_bootstrapRetry;
    std::shared_ptr<SharedOutcome<Step>> m_bootstrapInFlight;
    PushLine m_pushes;
    TaskSet m_tasks;
};

} // namespace zavro
