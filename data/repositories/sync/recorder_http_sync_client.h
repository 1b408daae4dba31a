#pragma once

#include "core/async/task_set.h"
#include "core/log/zavro_logger.h"
#include "data/repositories/sync/clock_hold_tracker.h"
#include "data/repositories/sync/push_line.h"
#include "data/repositories/sync/recorder_sync_client.h"
#include "data/repositories/sync/recorder_sync_connection.h"
#include "data/repositories/sync/recorder_sync_push.h"
#include "data/repositories/sync/recorder_sync_wire.h"
#include "data/services/zavro_db/dao/sync_hole_dao.h"

#include <nlohmann/json_fwd.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zavro {

class HttpClient;
class TimerSource;

/// The engine's providers and handlers of one box sync client. Every provider may be absent: an
/// absent vector is empty, absent changes, holes and clocks are none.
struct RecorderHttpSyncOptions
{
    /// The box's base URL as discovery probed it: http(s) to a private numeric address or to
    /// 127.0.0.1; a host name is refused, so no resolver can send the traffic elsewhere.
    std::string baseUrl;
    /// The box's id; an invalid one builds no client.
    std::string recorderId;
    /// This device's node id, as in its clocks.
    std::string nodeId;
    /// The account's token for this box, or none: the engine gives one only to a box it trusts.
    std::function<std::optional<std::string>()> bearerToken;
    /// None: one unscoped hello. A list: one hello per distinct organisation, in sorted order; an
    /// empty list syncs nothing.
    std::function<std::optional<std::vector<std::string>>()> authorizedOrgIds;
    /// The local version vector (of the organisation, or over everything for none).
    std::function<QCoro::Task<Result<std::map<std::string, Hlc>>>(std::optional<std::string> org)>
        localVersionVector;
    /// The local vector raised by what this device skipped from the box.
    std::function<QCoro::Task<std::map<std::string, Hlc>>(std::map<std::string, Hlc> local,
                                                          std::optional<std::string> org)>
        advertisedVector;
    /// Own changes the box (at this vector) lacks, filtered for the box.
    std::function<QCoro::Task<Result<std::vector<ChangeEntry>>>(std::map<std::string, Hlc> box,
                                                                std::optional<std::string> org)>
        changesSince;
    /// The clock texts of remote changes deferred by the ingress (wire 4).
    std::function<std::vector<std::string>()> deferredHlcs;
    /// The next page of holes to re-request from the box (wire 6).
    std::function<QCoro::Task<Result<std::vector<SyncHole>>>(std::optional<std::string> org)>
        holePage;
    /// Own changes the box failed to hand on to the cloud: their keys and the lower-case code.
    std::function<QCoro::Task<>(std::vector<std::string> keys, std::string code)> onUplinkRejection;
    /// A "sync:delta" message with the box's changes, awaited before the hello goes on.
    std::function<QCoro::Task<Result<void>>(nlohmann::ordered_json message)> onMessage;
    /// The device clock of the "X-App-Time" header; the system clock when absent.
    std::function<std::chrono::system_clock::time_point()> now;
    /// The 60 s hello and the HTTP time-outs; Qt timers when absent.
    std::shared_ptr<TimerSource> timers;
};

/// The box sync client over the local network: a hello every 60 s in which the device advertises
/// its vector and takes the box's delta, and pushes of own changes in envelopes within the
/// payload budget. It follows the box's wire version (4, or 6 once announced), reads its refusals
/// of the token, of the wire and of single changes, and publishes a connection state. Every
/// request and round belongs to a connection generation: `connect` and `dispose` start a new one,
/// and whatever an older one brings back changes nothing. Redirects are never followed. Main
/// thread only; created through `create` and held by a shared pointer that its running rounds
/// keep alive. It runs the hello rounds itself and owns the wire, the connection state and the
/// push.
class RecorderHttpSyncClient final : public RecorderSyncClient,
                                     public std::enable_shared_from_this<RecorderHttpSyncClient>
{
public:
    /// Fails (Validation) for an invalid recorder id, or a base URL that is not http(s) to a
    /// private numeric address or to 127.0.0.1.
    static Result<std::shared_ptr<RecorderHttpSyncClient>> create(RecorderHttpSyncOptions options);
    ~RecorderHttpSyncClient() override;

    /// Starts a new generation (cancelling what runs), empties the oversized changes, publishes
    /// `Connecting` and starts the 60 s hello. The engine sends the first hello itself. Nothing
    /// once disposed or `WireOutdated`.
    void connect() override;
    /// One hello round; never fails (failures become states). A hello asked for while one runs
    /// gives exactly one more round after it.
    QCoro::Task<Result<void>> sendHello() override;
    /// Pushes under the current generation. Fails with "SyncPushPayloadTooLarge" when changes had
    /// to be left out, "RecorderPushRefused" when the box refused a batch as a whole, and the
    /// transport's failure after a 401 or an unclassified answer.
    QCoro::Task<Result<void>> pushChanges(std::vector<ChangeEntry> changes) override;
    void dispose() override;

    SyncConnectionState currentState() const override { return m_connection.current(); }
    Stream<SyncConnectionState> state() const override { return m_connection.state(); }
    bool isActive() const override { return m_connection.isActive(); }
    Stream<bool> activity() const override { return m_connection.activity(); }
    Stream<std::map<std::string, Hlc>> clockHolds() const override
    {
        return m_push.clockHold().held();
    }
    Stream<std::optional<RecorderSyncRejection>> rejection() const override
    {
        return m_connection.rejection();
    }
    std::optional<std::map<std::string, Hlc>>
    lastPeerVersionVector(const std::optional<std::string> &orgId) const override;
    /// The push answers' "sync:ack" messages.
    Stream<nlohmann::ordered_json> messages() const { return m_push.messages(); }

    int wireVersion() const { return m_wire.wireVersion(); }
    const std::set<std::string> &oversizedFingerprints() const { return m_push.oversized(); }
    const std::set<std::string> &refusedKeys() const { return m_push.refused(); }

    using Reply = RecorderSyncReply;
    using Refusal = RecorderSyncPush::Refusal;

private:
    RecorderHttpSyncClient(RecorderHttpSyncOptions options, std::shared_ptr<HttpClient> http);

    bool isCurrent(std::uint64_t generation) const { return m_wire.isCurrent(generation); }
    void replaceGeneration(const std::string &reason);
    QCoro::Task<> helloRounds(std::uint64_t generation);
    /// False when the round ends here.
    QCoro::Task<bool> exchange(std::uint64_t generation, std::optional<std::string> org);
    void onHelloFailure(const Reply &reply);
    void finishHello(std::uint64_t generation);
    void onHelloTick();
    QCoro::Task<> reportUplinkRejections(nlohmann::ordered_json value);
    QCoro::Task<> deliverDelta(nlohmann::ordered_json message);

    RecorderHttpSyncOptions m_options;
    ZavroLogger m_log{"RecorderHttpSync"};
    bool m_disposed = false;
    bool m_helloInFlight = false;
    bool m_helloAgain = false;
    std::map<std::string, Hlc> m_boxVector;
    std::map<std::string, std::map<std::string, Hlc>> m_boxVectorsByOrg;
    bool m_boxVectorKnown = false;

    RecorderSyncWire m_wire;
    RecorderSyncConnection m_connection;
    RecorderSyncPush m_push;
    PushLine m_pushes;
    TaskSet m_tasks;
};

} // namespace zavro
