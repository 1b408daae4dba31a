/*
 * Keeps an organisation in step with the cloud over HTTP, with a hello that opens the exchange and
 * delta rounds that push and pull. connect starts the poll and a hello; until a hello is accepted,
 * ticks and pushes lead only to another hello. Afterwards idle ticks pull, and pushes pass through
 * the push queue and the chunked sender into the same delta round. Most state is shared between
 * coroutines through the connection, wire and refusal members, so m_disposed is checked again
 * after suspensions. The client must be owned by a shared_ptr, since coroutines hold it alive that
 * way.
 */
#include "data/repositories/sync/dizuvorare_http_sync_client.h"

#include "core/async/timer_source.h"
#include "data/repositories/sync/sync_payload_budget.h"
#include "data/services/remote/http_client.h"

#include <algorithm>
#include <chrono>

namespace zavro {

using nlohmann::ordered_json;
using namespace std::chrono_literals;

namespace {

// An empty array passes, since there is no element that fails the test; null and other types
// don't.
bool isTextList(const ordered_json &value)
{
    if (!value.is_array())
        return false;
    return std::all_of(value.begin(), value.end(), [](const auto &e) { return e.is_string(); });
}

// The whole list must be text: a list that names the capability but also holds a number counts as
// no support, so the client stays on the lower wire version.
bool supportsCapability(const ordered_json &value, const char *capability)
{
    if (!isTextList(value))
        return false;
    return std::any_of(value.begin(), value.end(),
                       [&](const auto &e) { return e.template get<std::string>() == capability; });
}

} // namespace

// The only way to build a client: the options are validated first, and the ticks are bound once a
// shared_ptr owns the object.
Result<std::shared_ptr<DizuvorareHttpSyncClient>>
DizuvorareHttpSyncClient::create(DizuvorareHttpSyncOptions options)
{
    if (!options.tokenProvider || !options.localVersionVectorProvider)
        return Failure::validation({}, "The token and local vector providers are required.");
    // Filled in before the HTTP client is made, because both it and the connection use this timer
    // source.
    if (!options.timers)
        options.timers = qtTimerSource();
    HttpClientOptions http;
    auto base = HttpClient::validateBaseUrl(options.baseUrl);
    if (!base)
        return base.failure();
    http.baseUrl = base.value();
    http.timeouts.connect = 10s;
    http.timeouts.receive = 20s;
    auto client = HttpClient::create(std::move(http), options.timers);
    if (!client)
        return client.failure();
    auto created = std::shared_ptr<DizuvorareHttpSyncClient>(
        new DizuvorareHttpSyncClient(std::move(options), std::move(client.value())));
    // Can't move into the constructor: weak_from_this gives an empty pointer until the shared_ptr
    // exists, and the ticks would then do nothing.
    created->bindTicks();
    return created;
}

DizuvorareHttpSyncClient::DizuvorareHttpSyncClient(DizuvorareHttpSyncOptions options,
                                                   std::shared_ptr<HttpClient> http)
    : m_options(std::move(options)), m_orgIdText(m_options.orgId.value_or("")),
      m_bootstrapRetry(m_options.clock),
      m_wire(m_options, m_hardening, m_snapshot, std::move(http), m_disposed),
      m_connection(m_options.timers, m_bootstrapRetry, m_disposed, m_orgIdText),
      m_refusals(m_options, m_hardening, m_tasks, m_disposed),
      m_pulls(m_options, m_hardening, m_snapshot, m_wire, m_connection, m_bootstrapRetry,
              m_disposed),
      m_baseline(m_options, m_snapshot, m_wire, m_connection, m_bootstrapRetry, m_disposed),
      m_chunked(
          m_wire, m_refusals,
          [this](std::vector<ChangeEntry> batch) {
              // Passing true makes every error of a push round come back, so the chunked sender
              // can split the batch or stop. The pull round below passes false, and its ordinary
              // errors end in the log.
              return sendDeltaRound(std::move(batch), false, true);
          },
          [this] { return sendDeltaRound({}, false, false); })
{}

DizuvorareHttpSyncClient::~DizuvorareHttpSyncClient()
{
    m_tasks.close();
}

void DizuvorareHttpSyncClient::bindTicks()
{
    // A strong pointer here would make the client own callbacks that own the client, so it would
    // never be destroyed. A tick that comes after the client's end finds no object and does
    // nothing.
    std::weak_ptr<DizuvorareHttpSyncClient> weak = weak_from_this();
    m_connection.setTicks(
        [weak] {
            if (const auto self = weak.lock())
                self->onPollTick();
        },
        [weak] {
            if (const auto self = weak.lock())
                self->m_tasks.start(self->sendHello());
        });
}

void DizuvorareHttpSyncClient::configureHardening(DizuvorareHttpSyncHardening hooks)
{
    m_hardening = std::move(hooks);
}

void DizuvorareHttpSyncClient::configureSnapshotProtocol(DizuvorareSnapshotProtocol hooks)
{
    m_snapshot = std::move(hooks);
}

std::string DizuvorareHttpSyncClient::quarantineKey(const std::string &hlcText,
                                                    const std::string &documentId)
{
    return DizuvorareSyncRefusals::keyOf(hlcText, documentId);
}

std::string DizuvorareHttpSyncClient::quarantineKeyOf(const ChangeEntry &change)
{
    return DizuvorareSyncRefusals::keyOf(change);
}

void DizuvorareHttpSyncClient::connect()
{
    if (m_disposed || m_connection.isWireOutdated())
        return;
    // Changes marked too large earlier get another try with each new connect; they are marked
    // again if they still don't fit.
    m_refusals.clearOversized();
    m_connection.setState(SyncConnectionState::Connecting);
    m_connection.stopPoll();
    m_connection.requireHello(true);
    // The poll counts as started before the hello, so a hello that fails at once still retries.
    m_connection.startPoll();
    m_tasks.start(sendHello());
}

void DizuvorareHttpSyncClient::onPollTick()
{
    if (m_disposed || !m_connection.pollStarted())
        return;
    // Started again before any work, so a round that fails doesn't end the polling.
    m_connection.startPoll();
    if (m_connection.helloRequired()) {
        // While a retry is already scheduled the tick leaves the hello to it, so the two timers
        // don't both send one.
        if (!m_connection.helloRetryPending())
            m_tasks.start(sendHello());
    } else if (m_connection.activeRounds() == 0) {
        m_tasks.start(sendDelta());
    }
}

QCoro::Task<> DizuvorareHttpSyncClient::reconnect()
{
    // Applies only to a client whose poll was started. Before connect or after dispose the call
    // does nothing.
    if (m_disposed || !m_connection.pollStarted() || m_connection.isWireOutdated())
        co_return;
    // Owns the client for as long as this coroutine is suspended, so a caller that drops its last
    // reference can't destroy the members in use. The other coroutines here do the same.
    const auto self = shared_from_this();
    m_connection.requireHello(true);
    co_await sendHello();
}

void DizuvorareHttpSyncClient::dispose()
{
    if (m_disposed)
        return;
    // Set before anything is torn down, so a coroutine that resumes during or after the teardown
    // sees it and stops. The early return above makes a second call harmless to the members.
    m_disposed = true;
    m_pulls.dispose();
    m_connection.dispose();
    m_refusals.clockHold().dispose();
    m_bootstrapRetry.dispose();
    m_tasks.close();
}

void DizuvorareHttpSyncClient::releaseQuarantinedKeys(const std::vector<std::string> &keys)
{
    m_refusals.release(keys);
}

void DizuvorareHttpSyncClient::quarantineKeys(const std::vector<std::string> &keys)
{
    m_refusals.quarantine(keys);
}

// The first value says whether the answer was dealt with here, and the second carries an error
// only if baseline recovery produced one. A caller must stop on true even without an error, since
// the connection state has already been changed.
QCoro::Task<std::pair<bool, DizuvorareHttpSyncClient::Step>>
DizuvorareHttpSyncClient::handleTerminalResponse(Answer answer)
{
    const auto code = extractErrorCode(answer.body);
    if (answer.status == 409 && code == "CRDT_REBOOTSTRAP_REQUIRED") {
        // Recovery needs both the answer's body and a hook to install the baseline. Without either
        // the client just disconnects, and the answer still counts as handled.
        if (!answer.body || !m_snapshot || !m_snapshot->installBaseline) {
            m_connection.markDisconnected();
            co_return std::pair<bool, Step>{true, std::nullopt};
        }
        const auto self = shared_from_this();
        auto step = co_await m_baseline.recover(*answer.body);
        co_return std::pair<bool, Step>{true, std::move(step)};
    }
    if (answer.status == 426) {
        m_connection.markWireOutdated();
        co_return std::pair<bool, Step>{true, std::nullopt};
    }
    if (answer.status == 401) {
        m_log.warning("dizuvorare 401 — JWT may be stale, requesting reestablish");
        // Started as a separate task, so the round that got the 401 ends without waiting for the
        // session to be restored.
        m_tasks.start(callOnUnauthorized());
        m_connection.markDisconnected();
        co_return std::pair<bool, Step>{true, std::nullopt};
    }
    co_return std::pair<bool, Step>{false, std::nullopt};
}

QCoro::Task<> DizuvorareHttpSyncClient::callOnUnauthorized()
{
    // Several rounds can get a 401 close together; the flag lets the first one restore the session
    // and turns the others away.
    if (!m_options.onUnauthorized || m_unauthorizedInFlight)
        co_return;
    const auto self = shared_from_this();
    m_unauthorizedInFlight = true;
    // The exception is caught so that the flag is still cleared below; left set, it would block
    // each later attempt to restore the session.
    try {
        co_await m_options.onUnauthorized();
    } catch (const std::exception &error) {
        m_log.warning("onUnauthorized callback threw", ErrorInfo(error));
    }
    m_unauthorizedInFlight = false;
}

QCoro::Task<> DizuvorareHttpSyncClient::sendHello()
{
    // One hello at a time, and none while the bootstrap retry waits or the wire is outdated. Poll,
    // retry timer, reconnect and pushes can all arrive here independently.
    if (m_disposed || m_bootstrapRetry.waiting() || m_connection.isWireOutdated() ||
        m_helloInFlight)
        co_return;
    const auto self = shared_from_this();
    m_helloInFlight = true;
    m_connection.stopHelloRetry();
    // Each hello starts from version 6 again and moves to 7 only if the answer lists the
    // capability, so an earlier negotiation isn't carried over.
    m_wire.setWireVersion(6);
    m_connection.beginRound();

    // Errors are collected here rather than returned at once, so the shared ending below always
    // clears the in-flight flag and ends the round.
    std::optional<RoundError> error;
    const auto vectors = co_await m_wire.readVectors();
    if (m_disposed) {
        m_helloInFlight = false;
        m_connection.endRound();
        co_return;
    }
    m_wire.setSnapshotGeneration(vectors.generation);
    auto body = m_wire.envelopeHead(6, vectors);
    const auto missing = m_wire.readMissingDocuments();
    if (!missing.empty())
        body["missing_documents"] = missing;
    auto posted = co_await m_wire.post("/api/v1/sync/hello", 6, std::move(body));
    if (auto *failed = std::get_if<RoundError>(&posted))
        error = std::move(*failed);
    if (!m_disposed && !error) {
        const auto answer = std::get<Answer>(posted);
        auto [handled, terminalError] = co_await handleTerminalResponse(answer);
        if (terminalError)
            error = std::move(terminalError);
        if (!handled && !m_disposed) {
            if (!isFailureStatus(answer.status)) {
                // Recorded before the page is consumed: the nested delta round below turns back at
                // once while a hello is still required.
                m_connection.helloAccepted();
                m_connection.markConnected();
                if (answer.body) {
                    auto page = co_await m_pulls.consume(*answer.body, 6);
                    if (!page) {
                        error = RoundError{RoundError::Kind::other, page.failure()};
                    } else if (!m_disposed) {
                        const auto caps = answer.body->is_object()
                                              ? answer.body->value("capabilities", ordered_json())
                                              : ordered_json();
                        if (supportsCapability(caps, DizuvorareSyncWire::wireV7Capability))
                            m_wire.setWireVersion(7);
                        else
                            m_wire.setWireVersion(6);
                        if (page.value().hasMore && page.value().shouldAck) {
                            std::vector<ChangeEntry> none;
                            // This hello already counts as an active round, and a delta without
                            // changes is normally skipped in that case. The true argument lifts
                            // that rule so the remaining pages are fetched now.
                            const auto step = co_await sendDeltaRound(std::move(none), true, false);
                            if (step)
                                m_log.warning("delta failed", step->failure);
                        } else if (page.value().shouldAck) {
                            // There are no further pages, so the server's vector from this answer
                            // is used to find the own changes it still lacks.
                            co_await pushLocalChangesMissingOnServer(
                                page.value().serverVersionVector);
                        }
                    }
                }
            } else {
                m_log.debug("dizuvorare hello status=" + std::to_string(answer.status));
                m_connection.markDisconnected();
            }
        }
    }
    if (error && !m_disposed) {
        m_connection.requireHello(false);
        // The first failure is a warning, while failures of later retries are logged as
        // information, which keeps a long outage from filling the log with warnings.
        if (m_connection.helloRetryCount() != 0)
            m_log.info("hello retry " + std::to_string(m_connection.helloRetryCount()) +
                       " failed: " + error->failure.toString());
        else
            m_log.warning("hello failed", error->failure);
        m_connection.markDisconnected();
    }
    m_helloInFlight = false;
    m_connection.endRound();
    // Covers a transport failure and a failing status alike, since neither accepts the hello. It
    // comes after the flag is cleared, because a retry that found the flag set would return
    // without sending.
    if (m_connection.helloRequired())
        m_connection.scheduleHelloRetry();
}

QCoro::Task<Result<void>> DizuvorareHttpSyncClient::sendDelta()
{
    std::vector<ChangeEntry> none;
    co_return co_await sendDeltaWith(std::move(none));
}

QCoro::Task<Result<void>> DizuvorareHttpSyncClient::pushChanges(std::vector<ChangeEntry> changes)
{
    // A disposed client or an empty list reports success without sending anything.
    if (m_disposed || changes.empty())
        co_return Result<void>{};
    // The sender below captures the bare this pointer, and this reference keeps it valid until the
    // awaited push ends.
    const auto self = shared_from_this();
    auto pushing = m_pushes.push(std::move(changes), [this](std::vector<ChangeEntry> batch) {
        return sendPush(std::move(batch));
    });
    co_return co_await std::move(pushing);
}

QCoro::Task<Result<void>> DizuvorareHttpSyncClient::sendPush(std::vector<ChangeEntry> changes)
{
    const auto self = shared_from_this();
    if (m_disposed)
        co_return Result<void>{};
    // While a hello is required, sendDeltaWith sends only the hello and not these changes, so
    // completing them first would be a wasted read of the log.
    if (!m_connection.helloRequired()) {
        auto completing = withEarlierUnconfirmed(std::move(changes));
        changes = co_await std::move(completing);
        if (m_disposed)
            co_return Result<void>{};
    }
    co_return co_await sendDeltaWith(std::move(changes));
}

QCoro::Task<std::vector<ChangeEntry>>
DizuvorareHttpSyncClient::withEarlierUnconfirmed(std::vector<ChangeEntry> changes)
{
    // The server and its peers take a node's changes as a prefix of its clock (version vectors).
    // A push that gets through while an earlier one failed, as when the network comes back
    // between the two, would leave a gap that no later round fills: the earlier change would be
    // lost to every other device. So a push also carries each older own change that the
    // server's latest vector still lacks; the server keeps a change it already has once.
    const auto &serverVector = m_pulls.serverVector();
    // Without a known server vector there is no telling which earlier changes are missing, so the
    // push goes out as it came.
    if (!serverVector || serverVector->empty() || !m_options.localChangesProvider)
        co_return changes;
    std::optional<Hlc> newest;
    std::set<std::string> keys;
    for (const auto &change : changes) {
        keys.insert(quarantineKeyOf(change));
        // Only this node's stamps set the limit. A push made up solely of other nodes' changes
        // leaves it unset and is returned unchanged.
        if (change.hlc.nodeId == m_options.nodeId && (!newest || *newest < change.hlc))
            newest = change.hlc;
    }
    if (!newest)
        co_return changes;
    auto reading = m_options.localChangesProvider(*serverVector);
    auto unconfirmed = co_await std::move(reading);
    std::vector<ChangeEntry> merged;
    // With own stamps 5 and 9 in the push and 3, 5, 7 and 12 unconfirmed, 3 and 7 are added: 5 is
    // already in the push, and 12 is newer than 9. The result goes out as 3, 5, 7, 9.
    for (auto &change : unconfirmed)
        if (change.hlc < *newest && !keys.contains(quarantineKeyOf(change)))
            merged.push_back(std::move(change));
    if (merged.empty())
        co_return changes;
    for (auto &change : changes)
        merged.push_back(std::move(change));
    // The added changes stand in front of the pushed ones up to here, so sorting is what puts a 7
    // between 5 and 9. Equal stamps keep their relative order.
    std::stable_sort(merged.begin(), merged.end(),
                     [](const ChangeEntry &a, const ChangeEntry &b) { return a.hlc < b.hlc; });
    co_return merged;
}

QCoro::Task<Result<void>> DizuvorareHttpSyncClient::sendDeltaWith(std::vector<ChangeEntry> changes)
{
    const auto self = shared_from_this();
    // Success here doesn't mean the changes were sent. They stay in the local log, and the
    // catch-up after an accepted hello reads what the server lacks from there.
    if (m_connection.helloRequired()) {
        if (!m_connection.helloRetryPending())
            co_await sendHello();
        co_return Result<void>{};
    }
    Step step;
    // An empty list must go straight to a round, because the chunked sender returns without a
    // request when it is given nothing.
    if (changes.empty())
        step = co_await sendDeltaRound(std::move(changes), false, false);
    else
        step = co_await m_chunked.send(std::move(changes));
    if (step)
        co_return step->failure;
    co_return Result<void>{};
}

QCoro::Task<DizuvorareHttpSyncClient::Step>
DizuvorareHttpSyncClient::sendDeltaRound(std::vector<ChangeEntry> changes, bool allowNestedHello,
                                         bool rethrowPushErrors)
{
    if (m_disposed || m_bootstrapRetry.waiting() || m_connection.helloRequired() ||
        m_connection.isWireOutdated())
        co_return Step{};
    // A pull is skipped while another round runs, whereas a round with changes goes ahead. This
    // also means that a pull started by the chunked sender inside a running catch-up ends here
    // without a request.
    if (m_connection.activeRounds() > 0 && changes.empty() && !allowNestedHello)
        co_return Step{};
    const auto self = shared_from_this();
    m_connection.beginRound();
    // The many exits of deltaRequests all return to this point, so beginRound and endRound stay
    // paired without each exit having to see to it.
    auto step = co_await deltaRequests(std::move(changes), rethrowPushErrors);
    m_connection.endRound();
    co_return step;
}

// Decides whether an error goes back to the caller or ends here. The three size errors come back
// in every case, because the caller can split the batch or report the change; other errors come
// back only on request, and are otherwise logged and mark the client disconnected.
DizuvorareHttpSyncClient::Step DizuvorareHttpSyncClient::handleRoundError(RoundError error,
                                                                          bool rethrowPushErrors)
{
    // After a transport failure the next exchange has to begin with a hello, whether or not the
    // error is also returned.
    if (error.kind == RoundError::Kind::transport)
        m_connection.requireHello(false);
    if (rethrowPushErrors || error.kind == RoundError::Kind::batchTooLarge ||
        error.kind == RoundError::Kind::payloadTooLarge ||
        error.kind == RoundError::Kind::envelopeTooLarge)
        return error;
    m_log.warning("delta failed", error.failure);
    m_connection.markDisconnected();
    return std::nullopt;
}

// Names the reason an envelope went over the budget before it is posted. One change is itself too
// large and gets marked, several can still be split by the chunked sender, and with none the head
// alone is over the budget, which splitting can't help.
DizuvorareHttpSyncClient::Step
DizuvorareHttpSyncClient::oversizedEnvelope(const std::vector<ChangeEntry> &sending,
                                            const ordered_json &lone, std::int64_t bytes,
                                            bool rethrowPushErrors)
{
    if (sending.size() == 1) {
        const OversizedSyncItem item{bytes, syncPayloadFingerprint(lone)};
        m_refusals.markOversized(item.fingerprint);
        return handleRoundError({RoundError::Kind::payloadTooLarge,
                                 SyncPushPayloadTooLarge::forDizuvorare(item).toFailure()},
                                rethrowPushErrors);
    }
    if (sending.size() > 1)
        return handleRoundError({RoundError::Kind::batchTooLarge,
                                 Failure::make(FailureKind::Unknown, "DizuvorareBatchTooLarge")},
                                rethrowPushErrors);
    return handleRoundError(
        {RoundError::Kind::envelopeTooLarge,
         Failure::make(FailureKind::Unknown,
                       "SyncPushEnvelopeTooLarge(encodedBytes: " + std::to_string(bytes) +
                           ", budget: " + std::to_string(syncPayloadBudget) + ")")},
        rethrowPushErrors);
}

QCoro::Task<DizuvorareHttpSyncClient::Step>
DizuvorareHttpSyncClient::deltaRequests(std::vector<ChangeEntry> changes, bool rethrowPushErrors)
{
    auto sending = std::move(changes);
    // A pass repeats in two cases: the server refused the newer wire version, so the same changes
    // go again in version 6, or it has more pages, so the next pass only pulls.
    while (true) {
        // Read anew in each pass, so a request for the next page advertises what the previous page
        // has already brought in.
        const auto vectors = co_await m_wire.readVectors();
        if (m_disposed)
            co_return Step{};
        m_wire.setSnapshotGeneration(vectors.generation);
        // Changes may have been quarantined since the batch was planned or since the last pass. If
        // none are left, the request still goes out and is treated as a pull.
        sending = m_refusals.withoutQuarantined(sending);
        const int wire = m_wire.wireVersion();
        const auto holes = co_await m_wire.readHoles(wire);
        if (m_disposed)
            co_return Step{};
        const auto missing = m_wire.readMissingDocuments();
        auto envelope = m_wire.deltaHead(wire, vectors, holes, missing);
        auto wireChanges = ordered_json::array();
        std::optional<ordered_json> lone;
        for (const auto &change : sending) {
            auto json = DizuvorareSyncWire::wireChange(change, wire, m_wire.snapshotGeneration());
            if (!json)
                co_return handleRoundError({RoundError::Kind::other, json.failure()},
                                           rethrowPushErrors);
            // Overwritten by each change, so it is meaningful only when exactly one is sent, the
            // one case in which oversizedEnvelope reads it.
            lone = json.value();
            wireChanges.push_back(std::move(json.value()));
        }
        envelope["changes"] = std::move(wireChanges);
        const auto bytes = encodedJsonBytes(envelope);
        // An envelope of exactly the budget is still sent; one byte more is not.
        if (bytes > syncPayloadBudget)
            co_return oversizedEnvelope(sending, lone.value_or(ordered_json()), bytes,
                                        rethrowPushErrors);

        auto posted = co_await m_wire.post("/api/v1/sync/delta", wire, std::move(envelope));
        if (m_disposed)
            co_return Step{};
        if (auto *failed = std::get_if<RoundError>(&posted))
            co_return handleRoundError(std::move(*failed), rethrowPushErrors);
        const auto answer = std::get<Answer>(posted);
        const auto code = extractErrorCode(answer.body);

        // The version test keeps this from looping: once on version 6, the same answer is handled
        // as an ordinary failure below.
        if (wire > 6 && answer.status == 400 && code == "CRDT_WIRE_UNSUPPORTED") {
            m_log.warning("dizuvorare no longer accepts wire v" + std::to_string(wire) +
                          "; falling back to v6");
            m_wire.setWireVersion(6);
            if (m_connection.isWireOutdated())
                co_return Step{};
            continue;
        }
        // Runs before the status checks below, since the 401, 409 and 426 answers it handles would
        // otherwise be taken for plain failures.
        auto [handled, terminalError] = co_await handleTerminalResponse(answer);
        if (m_disposed)
            co_return Step{};
        if (terminalError)
            co_return handleRoundError(std::move(*terminalError), rethrowPushErrors);
        if (handled)
            co_return Step{};
        // The server's limit can be lower than the local budget. This error reaches the chunked
        // sender, which halves the batch and tries again.
        if (answer.status == 413)
            co_return handleRoundError(
                {RoundError::Kind::batchTooLarge,
                 Failure::make(FailureKind::Unknown, "DizuvorareBatchTooLarge")},
                rethrowPushErrors);
        // The answer refuses particular changes, not the whole request, so the client counts as
        // connected and the rest are reported as accepted. A 422 from which no refusals can be
        // taken goes on to the general failure handling.
        if (answer.status == 422 && m_refusals.takeRejectedChanges(answer.body)) {
            m_connection.markConnected();
            const auto accepted = m_refusals.acceptedOf(*answer.body, sending);
            if (!accepted.empty() && m_hardening && m_hardening->onAcceptedChanges)
                m_hardening->onAcceptedChanges(accepted);
            co_return Step{};
        }
        if (isFailureStatus(answer.status)) {
            m_refusals.trackClockHold(answer.body);
            if (!m_refusals.quarantineEnvelope(answer.status, code, sending))
                m_log.debug("dizuvorare delta status=" + std::to_string(answer.status));
            m_connection.markDisconnected();
            co_return Step{};
        }

        m_connection.markConnected();
        m_refusals.releaseClockHolds(sending);
        // Reported before the answer's page is consumed, so the changes count as accepted even if
        // applying the page then fails.
        if (!sending.empty() && m_hardening && m_hardening->onAcceptedChanges)
            m_hardening->onAcceptedChanges(sending);
        if (!answer.body)
            co_return Step{};
        auto page = co_await m_pulls.consume(*answer.body, wire);
        if (!page)
            co_return handleRoundError({RoundError::Kind::other, page.failure()},
                                       rethrowPushErrors);
        if (m_disposed)
            co_return Step{};
        // Tells the catch-up below whether this pass carried changes. A push never starts a
        // catch-up in the pass that carried it.
        const bool wasPull = sending.empty();
        if (page.value().hasMore && page.value().shouldAck && m_options.onPulledDelta) {
            // The changes have been accepted, so they must not travel again with the request for
            // the next page. After a push of three changes, the following pass sends none and
            // becomes a pull.
            sending.clear();
            if (m_connection.isWireOutdated())
                co_return Step{};
            continue;
        }
        // The catch-up waits for a pull that returned nothing, when there is no more to take in
        // and the server's vector shows what it still lacks.
        if (wasPull && page.value().returnedCount == 0)
            co_await pushLocalChangesMissingOnServer(page.value().serverVersionVector);
        co_return Step{};
    }
}

QCoro::Task<> DizuvorareHttpSyncClient::pushLocalChangesMissingOnServer(SyncVersionVector server)
{
    if (!m_options.localChangesProvider || m_disposed)
        co_return;
    auto changes = co_await m_options.localChangesProvider(std::move(server));
    // Also the result when the local changes couldn't be read, so a failed read and a server that
    // lacks nothing both end here without a request.
    if (changes.empty() || m_disposed)
        co_return;
    m_log.debug("delta: pushing " + std::to_string(changes.size()) +
                " local changes missing on dizuvorare");
    // The push can take several rounds, and a failure is only logged: the hello or delta that led
    // here has already succeeded, and a later catch-up finds the same changes still missing.
    const auto pushed = co_await sendDeltaWith(std::move(changes));
    if (!pushed)
        m_log.warning("post-delta push-missing failed", pushed.failure());
}

} // namespace zavro
