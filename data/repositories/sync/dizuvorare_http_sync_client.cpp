#include "data/repositories/sync/dizuvorare_http_sync_client.h"

#include "core/async/timer_source.h"
#include "core/config/base_globals.h"
#include "core/format/ascii.h"
#include "core/json/bounded_json.h"
#include "data/repositories/crdt/snapshot_baseline_decoder.h"
#include "data/repositories/sync/incoming_change.h"
#include "data/repositories/sync/sync_payload_budget.h"
#include "data/services/remote/http_client.h"

#include <QByteArray>
#include <QDateTime>

#include <algorithm>
#include <array>
#include <chrono>

namespace zavro {

using nlohmann::ordered_json;
using namespace std::chrono_literals;

namespace {

constexpr auto pollInterval = 15s;
constexpr std::array<std::chrono::milliseconds, 5> helloBackoff = {2s, 5s, 15s, 30s, 60s};
constexpr std::size_t defaultPageSize = 500;
constexpr const char *wireV7 = "crdt_wire_v7";
constexpr const char *wireV6 = "crdt_wire_v6";

/// Per-change refusal codes that are final for the change.
constexpr std::array<const char *, 8> quarantineCodes = {
    "action_source_managed", "document_identity_mismatch", "entity_org_mismatch",
    "identity_conflict",     "unknown_operation",          "parent_org_mismatch",
    "session_org_mismatch",  "sync_write_forbidden"};

bool isTextList(const ordered_json &value)
{
    if (!value.is_array())
        return false;
    return std::all_of(value.begin(), value.end(), [](const auto &e) { return e.is_string(); });
}

bool supportsCapability(const ordered_json &value, const char *capability)
{
    if (!isTextList(value))
        return false;
    return std::any_of(value.begin(), value.end(),
                       [&](const auto &e) { return e.template get<std::string>() == capability; });
}

std::optional<std::string> extractErrorCode(const std::optional<ordered_json> &body)
{
    if (!body || !body->is_object())
        return std::nullopt;
    const auto code = body->find("code");
    if (code != body->end() && code->is_string() && !code->get<std::string>().empty())
        return code->get<std::string>();
    const auto error = body->find("error");
    if (error == body->end())
        return std::nullopt;
    if (error->is_object()) {
        const auto inner = error->find("code");
        if (inner != error->end() && inner->is_string())
            return inner->get<std::string>();
        return std::nullopt;
    }
    if (error->is_string() && !error->get<std::string>().empty())
        return error->get<std::string>();
    return std::nullopt;
}

ordered_json vectorJson(const SyncVersionVector &vector)
{
    auto json = ordered_json::object();
    for (const auto &[node, hlc] : vector)
        json[node] = hlc.toString();
    return json;
}

/// Statuses that are no acceptance: a redirect is never followed and never taken for an answer.
bool isFailureStatus(int status)
{
    return status >= 300;
}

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
        if (hlc == entry.end() || doc == entry.end() || code == entry.end() || !hlc->is_string() ||
            !doc->is_string() || !code->is_string())
            continue;
        const auto c = asciiLowercase(code->get<std::string>());
        if (std::find(quarantineCodes.begin(), quarantineCodes.end(), c) == quarantineCodes.end())
            continue;
        auto slot = std::find_if(byCode.begin(), byCode.end(),
                                 [&](const auto &item) { return item.first == c; });
        if (slot == byCode.end()) {
            byCode.emplace_back(c, std::vector<std::string>{});
            slot = byCode.end() - 1;
        }
        slot->second.push_back(DizuvorareHttpSyncClient::quarantineKey(hlc->get<std::string>(),
                                                                       doc->get<std::string>()));
    }
    return byCode;
}

/// The value under `key`, or null when absent (or when `object` is no map).
ordered_json member(const ordered_json &object, const char *key)
{
    if (!object.is_object())
        return nullptr;
    const auto found = object.find(key);
    return found == object.end() ? ordered_json(nullptr) : *found;
}

/// Both are maps of equal size, and every entry of `b` is a text equal to `a`'s under its key.
bool sameStringMap(const ordered_json &a, const ordered_json &b)
{
    if (!a.is_object() || !b.is_object() || a.size() != b.size())
        return false;
    for (auto it = b.begin(); it != b.end(); ++it) {
        const auto other = a.find(it.key());
        if (!it.value().is_string() || other == a.end() || *other != it.value())
            return false;
    }
    return true;
}

std::string utcIsoText(std::chrono::system_clock::time_point at)
{
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(millis, Qt::UTC)
        .toString(Qt::ISODateWithMs)
        .toStdString();
}

std::vector<std::string> changeKeys(const std::vector<ChangeEntry> &changes)
{
    std::vector<std::string> keys;
    keys.reserve(changes.size());
    for (const auto &change : changes)
        keys.push_back(DizuvorareHttpSyncClient::quarantineKeyOf(change));
    return keys;
}

} // namespace

struct DizuvorareHttpSyncClient::RoundError
{
    enum class Kind {
        /// No answer, or a status of 500 or more: the next round must be a hello.
        transport,
        /// A batch of several changes does not fit.
        batchTooLarge,
        /// A single change does not fit; carries the change's failure.
        payloadTooLarge,
        /// The envelope without changes does not fit.
        envelopeTooLarge,
        other,
    };
    Kind kind = Kind::other;
    Failure failure;
    /// The status of an answer of 500 or more; 0 when there was no answer at all.
    int status = 0;
};

struct DizuvorareHttpSyncClient::BootstrapError
{
    /// None: a transport failure without an answer, which the round that met the 409 handles.
    std::optional<SyncBaselineFailure> failure;
    Failure error;
    std::optional<RoundError> transport;
};

struct DizuvorareHttpSyncClient::Answer
{
    int status = 0;
    std::optional<ordered_json> body;
};

struct DizuvorareHttpSyncClient::PageResult
{
    bool hasMore = false;
    std::size_t returnedCount = 0;
    SyncVersionVector serverVersionVector;
    bool shouldAck = false;
};

struct DizuvorareHttpSyncClient::Vectors
{
    SyncVersionVector local;
    SyncVersionVector applied;
    std::int64_t generation = 0;
};

namespace {

SyncVersionVector parseVersionVector(const ordered_json *value, const ZavroLogger &log)
{
    SyncVersionVector vector;
    if (!value || !value->is_object())
        return vector;
    for (auto it = value->begin(); it != value->end(); ++it) {
        auto parsed = it.value().is_string() ? Hlc::parse(it.value().get<std::string>())
                                             : Result<Hlc>(Failure::decoding("not a text"));
        if (!parsed) {
            log.warning("ignoring malformed dizuvorare VV entry " + it.key(), parsed.failure());
            continue;
        }
        vector[it.key()] = parsed.value();
    }
    return vector;
}

} // namespace

Result<std::shared_ptr<DizuvorareHttpSyncClient>>
DizuvorareHttpSyncClient::create(DizuvorareHttpSyncOptions options)
{
    if (!options.tokenProvider || !options.localVersionVectorProvider)
        return Failure::validation({}, "The token and local vector providers are required.");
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
    return std::shared_ptr<DizuvorareHttpSyncClient>(
        new DizuvorareHttpSyncClient(std::move(options), std::move(client.value())));
}

DizuvorareHttpSyncClient::DizuvorareHttpSyncClient(DizuvorareHttpSyncOptions options,
                                                   std::shared_ptr<HttpClient> http)
    : m_options(std::move(options)), m_orgIdText(m_options.orgId.value_or("")),
      m_http(std::move(http)), m_timers(m_options.timers), m_bootstrapRetry(m_options.clock)
{}

DizuvorareHttpSyncClient::~DizuvorareHttpSyncClient()
{
    m_tasks.close();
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
    return ClockHoldTracker::keyFor(hlcText, documentId);
}

std::string DizuvorareHttpSyncClient::quarantineKeyOf(const ChangeEntry &change)
{
    return quarantineKey(change.hlc.toString(), change.documentId);
}

bool DizuvorareHttpSyncClient::helloRetryPending() const
{
    return m_retryTimer && m_retryTimer->isActive();
}

void DizuvorareHttpSyncClient::connect()
{
    if (m_disposed || m_state.value() == SyncConnectionState::WireOutdated)
        return;
    m_oversized.clear();
    setState(SyncConnectionState::Connecting);
    if (m_pollTimer)
        m_pollTimer->stop();
    requireHello(true);
    // The poll counts as started before the hello, so a hello that fails at once still retries.
    startPoll();
    m_tasks.start(sendHello());
}

void DizuvorareHttpSyncClient::startPoll()
{
    if (!m_pollTimer) {
        std::weak_ptr<DizuvorareHttpSyncClient> weak = weak_from_this();
        m_pollTimer = m_timers->createTimer([weak] {
            if (const auto self = weak.lock())
                self->onPollTick();
        });
    }
    m_pollStarted = true;
    m_pollTimer->start(pollInterval);
}

void DizuvorareHttpSyncClient::onPollTick()
{
    if (m_disposed || !m_pollStarted)
        return;
    m_pollTimer->start(pollInterval);
    if (m_requireHello) {
        if (!helloRetryPending())
            m_tasks.start(sendHello());
    } else if (m_activeRounds == 0) {
        m_tasks.start(sendDelta());
    }
}

QCoro::Task<> DizuvorareHttpSyncClient::reconnect()
{
    if (m_disposed || !m_pollStarted || m_state.value() == SyncConnectionState::WireOutdated)
        co_return;
    const auto self = shared_from_this();
    requireHello(true);
    co_await sendHello();
}

void DizuvorareHttpSyncClient::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    m_pollStarted = false;
    if (m_pollTimer)
        m_pollTimer->stop();
    if (m_retryTimer)
        m_retryTimer->stop();
    m_messages.close();
    m_state.close();
    m_activity.close();
    m_holds.dispose();
    m_bootstrapRetry.dispose();
    m_tasks.close();
}

void DizuvorareHttpSyncClient::releaseQuarantinedKeys(const std::vector<std::string> &keys)
{
    for (const auto &key : keys)
        m_quarantined.erase(key);
}

void DizuvorareHttpSyncClient::quarantineKeys(const std::vector<std::string> &keys)
{
    m_quarantined.insert(keys.begin(), keys.end());
}

void DizuvorareHttpSyncClient::setState(SyncConnectionState state)
{
    if (!m_state.isClosed())
        m_state.add(state);
}

void DizuvorareHttpSyncClient::markConnected()
{
    if (m_state.value() != SyncConnectionState::Connected)
        setState(SyncConnectionState::Connected);
    const int failures = m_bootstrapRetry.clear();
    if (failures > 0)
        m_log.info("Dizuvorare sync resumed after " + std::to_string(failures) +
                   " failed baseline attempt(s) (org=" + m_orgIdText + ").");
}

void DizuvorareHttpSyncClient::markDisconnected()
{
    // A stalled baseline keeps the error state, so the stall stays visible.
    if (m_bootstrapRetry.failures() > 0)
        return;
    const auto current = m_state.value();
    if (current != SyncConnectionState::WireOutdated &&
        current != SyncConnectionState::Disconnected)
        setState(SyncConnectionState::Disconnected);
}

void DizuvorareHttpSyncClient::markWireOutdated()
{
    m_log.error("Dizuvorare rejected sync with HTTP 426 (CRDT_WIRE_OUTDATED). Stopping poll loop "
                "until the app is updated.");
    m_pollStarted = false;
    if (m_pollTimer)
        m_pollTimer->stop();
    if (m_retryTimer)
        m_retryTimer->stop();
    if (m_state.value() != SyncConnectionState::WireOutdated)
        setState(SyncConnectionState::WireOutdated);
}

void DizuvorareHttpSyncClient::beginRound()
{
    if (m_activeRounds++ == 0 && !m_activity.isClosed() && !m_activity.value())
        m_activity.add(true);
}

void DizuvorareHttpSyncClient::endRound()
{
    if (--m_activeRounds == 0 && !m_activity.isClosed() && m_activity.value())
        m_activity.add(false);
}

void DizuvorareHttpSyncClient::requireHello(bool resetBackoff)
{
    m_requireHello = true;
    if (resetBackoff) {
        m_helloRetryCount = 0;
        if (m_retryTimer)
            m_retryTimer->stop();
    }
}

void DizuvorareHttpSyncClient::helloAccepted()
{
    m_requireHello = false;
    m_helloRetryCount = 0;
    if (m_retryTimer)
        m_retryTimer->stop();
}

void DizuvorareHttpSyncClient::scheduleHelloRetry()
{
    if (m_disposed || !m_requireHello || !m_pollStarted ||
        m_state.value() == SyncConnectionState::WireOutdated)
        return;
    ++m_helloRetryCount;
    const auto index = static_cast<std::size_t>(std::min(m_helloRetryCount, 5) - 1);
    if (!m_retryTimer) {
        std::weak_ptr<DizuvorareHttpSyncClient> weak = weak_from_this();
        m_retryTimer = m_timers->createTimer([weak] {
            const auto self = weak.lock();
            if (self && !self->m_disposed)
                self->m_tasks.start(self->sendHello());
        });
    }
    m_retryTimer->start(helloBackoff[index]);
}

QCoro::Task<DizuvorareHttpSyncClient::Vectors> DizuvorareHttpSyncClient::readVectors()
{
    // Each provider reads the engine's store: once the engine has disposed this client while a
    // read waited, the next one would reach into a store that has gone.
    Vectors vectors;
    auto local = co_await m_options.localVersionVectorProvider();
    if (local)
        vectors.local = *local;
    vectors.applied = vectors.local;
    if (m_disposed)
        co_return vectors;
    if (m_snapshot && m_snapshot->appliedVersionVectorProvider) {
        auto applied = co_await m_snapshot->appliedVersionVectorProvider();
        if (applied)
            vectors.applied = *applied;
    }
    if (m_disposed)
        co_return vectors;
    if (m_snapshot && m_snapshot->snapshotGenerationProvider) {
        const auto generation = co_await m_snapshot->snapshotGenerationProvider();
        vectors.generation = generation.value_or(0);
    }
    co_return vectors;
}

QCoro::Task<std::vector<SyncHole>> DizuvorareHttpSyncClient::readHoles(int wire)
{
    if (wire < 6 || !m_hardening || !m_hardening->missingChangesProvider)
        co_return std::vector<SyncHole>{};
    auto holes = co_await m_hardening->missingChangesProvider();
    co_return holes.value_or(std::vector<SyncHole>{});
}

std::vector<std::string> DizuvorareHttpSyncClient::readMissingDocuments() const
{
    if (!m_hardening || !m_hardening->missingDocumentsProvider)
        return {};
    return m_hardening->missingDocumentsProvider();
}

ordered_json DizuvorareHttpSyncClient::envelopeHead(int wire, const Vectors &vectors) const
{
    ordered_json body = ordered_json::object();
    body["wire_version"] = wire;
    body["peer_id"] = m_options.nodeId;
    if (m_options.orgId)
        body["org_id"] = *m_options.orgId;
    body["version_vector"] = vectorJson(vectors.local);
    body["applied_version_vector"] = vectorJson(vectors.applied);
    body["snapshot_generation"] = m_snapshotGeneration;
    body["capabilities"] = ordered_json::array({wireV7});
    return body;
}

QCoro::Task<std::variant<DizuvorareHttpSyncClient::Answer, DizuvorareHttpSyncClient::RoundError>>
DizuvorareHttpSyncClient::post(std::string path, int wire, ordered_json body)
{
    // A round that waited on the store can resume after the App let go of this client: the
    // globals and providers it names are gone by then, so nothing more is sent.
    if (m_disposed)
        co_return RoundError{RoundError::Kind::other, Failure::cancelled("sync client disposed")};
    HttpHeaders headers{{"Content-Type", "application/json"},
                        {"Accept", "application/json"},
                        {"X-Crdt-Wire-Version", std::to_string(wire)},
                        {"X-Crdt-Cross-Org-Collision-Recovery", "1"}};
    if (m_options.globals) {
        // The three travel together: all of them or none.
        try {
            HttpHeaders app{{"X-App-Version", m_options.globals->marketingVersion()},
                            {"X-App-Build", std::to_string(m_options.globals->appBuildNumber())},
                            {"X-App-Platform", "macos"}};
            headers.insert(headers.end(), app.begin(), app.end());
        } catch (const GlobalsError &) {
        }
    }
    const auto token = co_await m_options.tokenProvider();
    if (token && !token->empty())
        headers.emplace_back("Authorization", "Bearer " + *token);
    HttpRequest request;
    request.method = HttpMethod::Post;
    request.url = std::move(path);
    request.headers = std::move(headers);
    request.body = QByteArray::fromStdString(BoundedJson::dump(body));
    const auto outcome = co_await m_http->send(std::move(request));

    const HttpResponse *response = std::get_if<HttpResponse>(&outcome);
    if (const auto *failed = std::get_if<HttpError>(&outcome)) {
        // Statuses below 500 are answers; the rest and every failure without one are transport.
        if (failed->kind != TransportErrorKind::badResponse || !failed->response ||
            failed->response->status >= 500) {
            co_return RoundError{RoundError::Kind::transport,
                                 Failure::network(ZavroLogger::redact(failed->toString())),
                                 failed->response ? failed->response->status : 0};
        }
        response = &*failed->response;
    }
    Answer answer{response->status, std::nullopt};
    if (!response->body.trimmed().isEmpty()) {
        auto parsed = BoundedJson::parse(response->body.toStdString());
        if (!parsed)
            co_return RoundError{RoundError::Kind::other, parsed.failure()};
        answer.body = std::move(parsed.value());
    }
    co_return answer;
}

QCoro::Task<std::pair<bool, DizuvorareHttpSyncClient::Step>>
DizuvorareHttpSyncClient::handleTerminalResponse(Answer answer)
{
    const auto code = extractErrorCode(answer.body);
    if (answer.status == 409 && code == "CRDT_REBOOTSTRAP_REQUIRED") {
        if (!answer.body || !m_snapshot || !m_snapshot->installBaseline) {
            markDisconnected();
            co_return std::pair<bool, Step>{true, std::nullopt};
        }
        auto step = co_await rebootstrapOrStall(*answer.body);
        co_return std::pair<bool, Step>{true, std::move(step)};
    }
    if (answer.status == 426) {
        markWireOutdated();
        co_return std::pair<bool, Step>{true, std::nullopt};
    }
    if (answer.status == 401) {
        m_log.warning("dizuvorare 401 — JWT may be stale, requesting reestablish");
        m_tasks.start(callOnUnauthorized());
        markDisconnected();
        co_return std::pair<bool, Step>{true, std::nullopt};
    }
    co_return std::pair<bool, Step>{false, std::nullopt};
}

QCoro::Task<> DizuvorareHttpSyncClient::callOnUnauthorized()
{
    if (!m_options.onUnauthorized || m_unauthorizedInFlight)
        co_return;
    const auto self = shared_from_this();
    m_unauthorizedInFlight = true;
    try {
        co_await m_options.onUnauthorized();
    } catch (const std::exception &error) {
        m_log.warning("onUnauthorized callback threw", ErrorInfo(error));
    }
    m_unauthorizedInFlight = false;
}

QCoro::Task<> DizuvorareHttpSyncClient::sendHello()
{
    if (m_disposed || m_bootstrapRetry.waiting() ||
        m_state.value() == SyncConnectionState::WireOutdated || m_helloInFlight)
        co_return;
    const auto self = shared_from_this();
    m_helloInFlight = true;
    if (m_retryTimer)
        m_retryTimer->stop();
    m_wireVersion = 6;
    beginRound();

    std::optional<RoundError> error;
    const auto vectors = co_await readVectors();
    if (m_disposed) {
        m_helloInFlight = false;
        endRound();
        co_return;
    }
    m_snapshotGeneration = vectors.generation;
    auto body = envelopeHead(6, vectors);
    const auto missing = readMissingDocuments();
    if (!missing.empty())
        body["missing_documents"] = missing;
    auto posted = co_await post("/api/v1/sync/hello", 6, std::move(body));
    if (auto *failed = std::get_if<RoundError>(&posted))
        error = std::move(*failed);
    if (!m_disposed && !error) {
        const auto answer = std::get<Answer>(posted);
        auto [handled, terminalError] = co_await handleTerminalResponse(answer);
        if (terminalError)
            error = std::move(terminalError);
        if (!handled && !m_disposed) {
            if (!isFailureStatus(answer.status)) {
                helloAccepted();
                markConnected();
                if (answer.body) {
                    auto page = co_await consumePullPage(*answer.body, 6);
                    if (!page) {
                        error = RoundError{RoundError::Kind::other, page.failure()};
                    } else if (!m_disposed) {
                        const auto caps = answer.body->is_object()
                                              ? answer.body->value("capabilities", ordered_json())
                                              : ordered_json();
                        if (supportsCapability(caps, wireV7))
                            m_wireVersion = 7;
                        else
                            m_wireVersion = 6;
                        if (page.value().hasMore && page.value().shouldAck) {
                            std::vector<ChangeEntry> none;
                            const auto step = co_await sendDeltaRound(std::move(none), true, false);
                            if (step)
                                m_log.warning("delta failed", step->failure);
                        } else if (page.value().shouldAck) {
                            co_await pushLocalChangesMissingOnServer(
                                page.value().serverVersionVector);
                        }
                    }
                }
            } else {
                m_log.debug("dizuvorare hello status=" + std::to_string(answer.status));
                markDisconnected();
            }
        }
    }
    if (error && !m_disposed) {
        requireHello(false);
        if (m_helloRetryCount != 0)
            m_log.info("hello retry " + std::to_string(m_helloRetryCount) +
                       " failed: " + error->failure.toString());
        else
            m_log.warning("hello failed", error->failure);
        markDisconnected();
    }
    m_helloInFlight = false;
    endRound();
    if (m_requireHello)
        scheduleHelloRetry();
}

QCoro::Task<Result<void>> DizuvorareHttpSyncClient::sendDelta()
{
    std::vector<ChangeEntry> none;
    co_return co_await sendDeltaWith(std::move(none));
}

QCoro::Task<Result<void>> DizuvorareHttpSyncClient::pushChanges(std::vector<ChangeEntry> changes)
{
    if (m_disposed || changes.empty())
        co_return Result<void>{};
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
    if (!m_requireHello) {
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
    if (!m_serverVector || m_serverVector->empty() || !m_options.localChangesProvider)
        co_return changes;
    std::optional<Hlc> newest;
    std::set<std::string> keys;
    for (const auto &change : changes) {
        keys.insert(quarantineKeyOf(change));
        if (change.hlc.nodeId == m_options.nodeId && (!newest || *newest < change.hlc))
            newest = change.hlc;
    }
    if (!newest)
        co_return changes;
    auto reading = m_options.localChangesProvider(*m_serverVector);
    auto unconfirmed = co_await std::move(reading);
    std::vector<ChangeEntry> merged;
    for (auto &change : unconfirmed)
        if (change.hlc < *newest && !keys.contains(quarantineKeyOf(change)))
            merged.push_back(std::move(change));
    if (merged.empty())
        co_return changes;
    for (auto &change : changes)
        merged.push_back(std::move(change));
    std::stable_sort(merged.begin(), merged.end(),
                     [](const ChangeEntry &a, const ChangeEntry &b) { return a.hlc < b.hlc; });
    co_return merged;
}

QCoro::Task<Result<void>> DizuvorareHttpSyncClient::sendDeltaWith(std::vector<ChangeEntry> changes)
{
    const auto self = shared_from_this();
    if (m_requireHello) {
        if (!helloRetryPending())
            co_await sendHello();
        co_return Result<void>{};
    }
    Step step;
    if (changes.empty())
        step = co_await sendDeltaRound(std::move(changes), false, false);
    else
        step = co_await sendChangesChunked(std::move(changes));
    if (step)
        co_return step->failure;
    co_return Result<void>{};
}

Result<ordered_json> DizuvorareHttpSyncClient::wireChange(const ChangeEntry &change, int wire,
                                                          std::int64_t generation) const
{
    auto json = change.toWireJson(wire >= 6);
    if (!json)
        return json.failure();
    if (wire >= 7)
        json.value()["snapshot_generation"] = generation;
    return json;
}

std::vector<ChangeEntry>
DizuvorareHttpSyncClient::withoutQuarantined(const std::vector<ChangeEntry> &changes) const
{
    std::vector<ChangeEntry> kept;
    for (const auto &change : changes)
        if (!m_quarantined.contains(quarantineKeyOf(change)))
            kept.push_back(change);
    return kept;
}

QCoro::Task<DizuvorareHttpSyncClient::Step>
DizuvorareHttpSyncClient::sendDeltaRound(std::vector<ChangeEntry> changes, bool allowNestedHello,
                                         bool rethrowPushErrors)
{
    if (m_disposed || m_bootstrapRetry.waiting() || m_requireHello ||
        m_state.value() == SyncConnectionState::WireOutdated)
        co_return Step{};
    if (m_activeRounds > 0 && changes.empty() && !allowNestedHello)
        co_return Step{};
    const auto self = shared_from_this();
    beginRound();
    auto step = co_await deltaRequests(std::move(changes), rethrowPushErrors);
    endRound();
    co_return step;
}

DizuvorareHttpSyncClient::Step DizuvorareHttpSyncClient::handleRoundError(RoundError error,
                                                                          bool rethrowPushErrors)
{
    if (error.kind == RoundError::Kind::transport)
        requireHello(false);
    if (rethrowPushErrors || error.kind == RoundError::Kind::batchTooLarge ||
        error.kind == RoundError::Kind::payloadTooLarge ||
        error.kind == RoundError::Kind::envelopeTooLarge)
        return error;
    m_log.warning("delta failed", error.failure);
    markDisconnected();
    return std::nullopt;
}

QCoro::Task<DizuvorareHttpSyncClient::Step>
DizuvorareHttpSyncClient::deltaRequests(std::vector<ChangeEntry> changes, bool rethrowPushErrors)
{
    auto sending = std::move(changes);
    while (true) {
        const auto vectors = co_await readVectors();
        if (m_disposed)
            co_return Step{};
        m_snapshotGeneration = vectors.generation;
        sending = withoutQuarantined(sending);
        const int wire = m_wireVersion;
        const auto holes = co_await readHoles(wire);
        if (m_disposed)
            co_return Step{};
        const auto missing = readMissingDocuments();
        auto envelope = envelopeHead(wire, vectors);
        if (wire >= 6) {
            auto list = ordered_json::array();
            for (const auto &hole : holes)
                list.push_back(ordered_json{{"hlc", hole.hlc}, {"document_id", hole.documentId}});
            envelope["missing_changes"] = std::move(list);
        }
        if (!missing.empty())
            envelope["missing_documents"] = missing;
        auto wireChanges = ordered_json::array();
        std::optional<ordered_json> lone;
        for (const auto &change : sending) {
            auto json = wireChange(change, wire, m_snapshotGeneration);
            if (!json)
                co_return handleRoundError({RoundError::Kind::other, json.failure()},
                                           rethrowPushErrors);
            lone = json.value();
            wireChanges.push_back(std::move(json.value()));
        }
        envelope["changes"] = std::move(wireChanges);
        const auto bytes = encodedJsonBytes(envelope);
        if (bytes > syncPayloadBudget) {
            if (sending.size() == 1) {
                const OversizedSyncItem item{bytes, syncPayloadFingerprint(*lone)};
                m_oversized.insert(item.fingerprint);
                co_return handleRoundError(
                    {RoundError::Kind::payloadTooLarge,
                     SyncPushPayloadTooLarge::forDizuvorare(item).toFailure()},
                    rethrowPushErrors);
            }
            if (sending.size() > 1)
                co_return handleRoundError(
                    {RoundError::Kind::batchTooLarge,
                     Failure::make(FailureKind::Unknown, "DizuvorareBatchTooLarge")},
                    rethrowPushErrors);
            co_return handleRoundError(
                {RoundError::Kind::envelopeTooLarge,
                 Failure::make(FailureKind::Unknown,
                               "SyncPushEnvelopeTooLarge(encodedBytes: " + std::to_string(bytes) +
                                   ", budget: " + std::to_string(syncPayloadBudget) + ")")},
                rethrowPushErrors);
        }

        auto posted = co_await post("/api/v1/sync/delta", wire, std::move(envelope));
        if (m_disposed)
            co_return Step{};
        if (auto *failed = std::get_if<RoundError>(&posted))
            co_return handleRoundError(std::move(*failed), rethrowPushErrors);
        const auto answer = std::get<Answer>(posted);
        const auto code = extractErrorCode(answer.body);

        if (wire > 6 && answer.status == 400 && code == "CRDT_WIRE_UNSUPPORTED") {
            m_log.warning("dizuvorare no longer accepts wire v" + std::to_string(wire) +
                          "; falling back to v6");
            m_wireVersion = 6;
            if (m_state.value() == SyncConnectionState::WireOutdated)
                co_return Step{};
            continue;
        }
        auto [handled, terminalError] = co_await handleTerminalResponse(answer);
        if (m_disposed)
            co_return Step{};
        if (terminalError)
            co_return handleRoundError(std::move(*terminalError), rethrowPushErrors);
        if (handled)
            co_return Step{};
        if (answer.status == 413)
            co_return handleRoundError(
                {RoundError::Kind::batchTooLarge,
                 Failure::make(FailureKind::Unknown, "DizuvorareBatchTooLarge")},
                rethrowPushErrors);
        if (answer.status == 422) {
            const auto rejected = extractRejectedKeys(answer.body);
            if (!rejected.empty()) {
                for (const auto &[refusal, keys] : rejected)
                    quarantineDurable(keys, refusal, std::nullopt);
                trackClockHold(answer.body);
                markConnected();
                // Every refused change is left out of the report, whatever its code: a held or
                // refused change has not reached the server.
                const auto refused = ClockHoldTracker::rejectedChanges(*answer.body);
                std::vector<ChangeEntry> accepted;
                for (const auto &change : withoutQuarantined(sending))
                    if (!refused.contains({change.documentId, change.hlc.toString()}))
                        accepted.push_back(change);
                if (!accepted.empty() && m_hardening && m_hardening->onAcceptedChanges)
                    m_hardening->onAcceptedChanges(accepted);
                co_return Step{};
            }
        }
        if (isFailureStatus(answer.status)) {
            trackClockHold(answer.body);
            if (isQuarantineCode(answer.status, code))
                quarantineDurable(changeKeys(sending), code, answer.status);
            else
                m_log.debug("dizuvorare delta status=" + std::to_string(answer.status));
            markDisconnected();
            co_return Step{};
        }

        markConnected();
        releaseClockHolds(sending);
        if (!sending.empty() && m_hardening && m_hardening->onAcceptedChanges)
            m_hardening->onAcceptedChanges(sending);
        if (!answer.body)
            co_return Step{};
        auto page = co_await consumePullPage(*answer.body, wire);
        if (!page)
            co_return handleRoundError({RoundError::Kind::other, page.failure()},
                                       rethrowPushErrors);
        if (m_disposed)
            co_return Step{};
        const bool wasPull = sending.empty();
        if (page.value().hasMore && page.value().shouldAck && m_options.onPulledDelta) {
            sending.clear();
            if (m_state.value() == SyncConnectionState::WireOutdated)
                co_return Step{};
            continue;
        }
        if (wasPull && page.value().returnedCount == 0)
            co_await pushLocalChangesMissingOnServer(page.value().serverVersionVector);
        co_return Step{};
    }
}

QCoro::Task<DizuvorareHttpSyncClient::Step>
DizuvorareHttpSyncClient::sendChangesChunked(std::vector<ChangeEntry> changes)
{
    const int wire = m_wireVersion;
    const auto generationNow = m_snapshotGeneration;
    std::vector<ChangeEntry> retained;
    bool droppedQuarantined = false;
    bool droppedOversized = false;
    for (auto &change : changes) {
        if (m_quarantined.contains(quarantineKeyOf(change))) {
            droppedQuarantined = true;
            continue;
        }
        const auto json = wireChange(change, wire, generationNow);
        if (json && m_oversized.contains(syncPayloadFingerprint(json.value()))) {
            droppedOversized = true;
            continue;
        }
        retained.push_back(std::move(change));
    }
    if (retained.empty()) {
        if (droppedQuarantined && !droppedOversized) {
            std::vector<ChangeEntry> none;
            co_return co_await sendDeltaRound(std::move(none), false, false);
        }
        co_return Step{};
    }

    const auto vectors = co_await readVectors();
    m_snapshotGeneration = vectors.generation;
    const auto holes = co_await readHoles(wire);
    const auto missing = readMissingDocuments();
    std::vector<ordered_json> items;
    items.reserve(retained.size());
    for (const auto &change : retained) {
        auto json = wireChange(change, wire, m_snapshotGeneration);
        if (!json)
            co_return RoundError{RoundError::Kind::other, json.failure()};
        items.push_back(std::move(json.value()));
    }
    auto head = envelopeHead(wire, vectors);
    if (wire >= 6) {
        auto list = ordered_json::array();
        for (const auto &hole : holes)
            list.push_back(ordered_json{{"hlc", hole.hlc}, {"document_id", hole.documentId}});
        head["missing_changes"] = std::move(list);
    }
    if (!missing.empty())
        head["missing_documents"] = missing;
    const SyncItemEncoder encode = [&](std::size_t index) { return items[index]; };
    const SyncEnvelopeBuilder build = [&](const std::vector<std::size_t> &indices) {
        auto envelope = head;
        auto list = ordered_json::array();
        for (const auto index : indices)
            list.push_back(items[index]);
        envelope["changes"] = std::move(list);
        return envelope;
    };
    auto plan = planSyncBatchIndices(items.size(), encode, build);
    if (!plan)
        co_return RoundError{RoundError::Kind::envelopeTooLarge, plan.failure()};

    std::optional<Failure> excluded;
    for (const auto &item : plan.value().oversized) {
        m_oversized.insert(item.fingerprint);
        m_log.warning("dizuvorare sync change excluded: encoded_bytes=" +
                      std::to_string(item.encodedBytes) + " fingerprint=" + item.fingerprint);
        if (!excluded)
            excluded = SyncPushPayloadTooLarge::forDizuvorare(item).toFailure();
    }
    for (const auto &batch : plan.value().batches) {
        std::vector<ChangeEntry> chosen;
        for (const auto index : batch)
            chosen.push_back(retained[index]);
        const auto step = co_await sendBatch(std::move(chosen));
        if (step)
            co_return step;
    }
    if (excluded)
        co_return RoundError{RoundError::Kind::payloadTooLarge, *excluded};
    co_return Step{};
}

QCoro::Task<DizuvorareHttpSyncClient::Step>
DizuvorareHttpSyncClient::sendBatch(std::vector<ChangeEntry> batch)
{
    auto step = co_await sendDeltaRound(batch, false, true);
    if (!step || step->kind != RoundError::Kind::batchTooLarge)
        co_return step;
    if (batch.size() > 1) {
        const auto half = static_cast<std::ptrdiff_t>(batch.size() / 2);
        std::vector<ChangeEntry> first(batch.begin(), batch.begin() + half);
        std::vector<ChangeEntry> second(batch.begin() + half, batch.end());
        auto firstStep = co_await sendBatch(std::move(first));
        if (firstStep)
            co_return firstStep;
        co_return co_await sendBatch(std::move(second));
    }
    if (batch.empty())
        co_return step;
    const auto json = wireChange(batch.front(), m_wireVersion, m_snapshotGeneration);
    if (!json)
        co_return RoundError{RoundError::Kind::other, json.failure()};
    const OversizedSyncItem item{encodedJsonBytes(json.value()),
                                 syncPayloadFingerprint(json.value())};
    m_oversized.insert(item.fingerprint);
    co_return RoundError{RoundError::Kind::payloadTooLarge,
                         SyncPushPayloadTooLarge::forDizuvorare(item).toFailure()};
}

void DizuvorareHttpSyncClient::quarantineDurable(const std::vector<std::string> &keys,
                                                 std::optional<std::string> code,
                                                 std::optional<int> status)
{
    std::vector<std::string> fresh;
    for (const auto &key : keys)
        if (m_quarantined.insert(key).second)
            fresh.push_back(key);
    if (fresh.empty())
        return;
    if (code)
        code = asciiLowercase(*code);
    if (m_hardening && m_hardening->onRejectedChanges)
        m_tasks.start(m_hardening->onRejectedChanges(fresh, code));
    else if (m_options.onQuarantine)
        m_tasks.start(m_options.onQuarantine(fresh));
    std::string shown;
    for (std::size_t i = 0; i < fresh.size() && i < 5; ++i)
        shown += (i ? ", " : "") + fresh[i];
    m_log.warning("dizuvorare rejected " + std::to_string(fresh.size()) + " change(s) with " +
                  (status ? std::to_string(*status) : std::string("<envelope>")) + " " +
                  code.value_or("unknown") +
                  " — quarantined (in-memory + durable) so the next push does not re-send them. "
                  "Keys: " +
                  shown + (fresh.size() > 5 ? " …" : ""));
}

void DizuvorareHttpSyncClient::trackClockHold(const std::optional<ordered_json> &body)
{
    if (body && !m_disposed)
        m_holds.recordRejections(*body, &quarantineKey);
}

void DizuvorareHttpSyncClient::releaseClockHolds(const std::vector<ChangeEntry> &changes)
{
    if (!changes.empty() && !m_disposed)
        m_holds.release(changeKeys(changes));
}

QCoro::Task<Result<DizuvorareHttpSyncClient::PageResult>>
DizuvorareHttpSyncClient::consumePullPage(ordered_json body, int wire)
{
    if (!body.is_object())
        body = ordered_json::object();
    const auto changes = body.find("changes");
    const bool changesList = changes != body.end() && changes->is_array();
    if (wire == 7) {
        const auto generation = body.find("snapshot_generation");
        if (generation == body.end() || !generation->is_number_integer() ||
            generation->get<std::int64_t>() != m_snapshotGeneration)
            co_return Failure::make(FailureKind::Unknown,
                                    "Dizuvorare delta has a stale snapshot generation.");
        if (changesList)
            for (const auto &change : *changes) {
                if (!change.is_object())
                    continue;
                const auto own = change.find("snapshot_generation");
                if (own == change.end() || !own->is_number_integer() ||
                    own->get<std::int64_t>() != m_snapshotGeneration)
                    co_return Failure::make(
                        FailureKind::Unknown,
                        "Dizuvorare delta contains a mixed snapshot generation.");
            }
    }
    std::vector<ordered_json> prepared;
    if (changesList)
        for (const auto &change : *changes) {
            if (!change.is_object())
                continue;
            prepared.push_back(normalizeIncomingChange(change, wire));
        }

    PageResult result;
    const auto hasMore = body.find("has_more");
    result.hasMore = hasMore != body.end() && hasMore->is_boolean()
                         ? hasMore->get<bool>()
                         : prepared.size() >= defaultPageSize;
    result.returnedCount = prepared.size();
    std::optional<SyncVersionVector> scanned;
    if (body.contains("scanned_vector"))
        scanned = parseVersionVector(&body["scanned_vector"], m_log);
    if (!m_options.onPulledDelta) {
        if (!prepared.empty() && !m_messages.isClosed())
            m_messages.add(
                {"sync:delta", ordered_json{{"changes", prepared}, {"wire_version", wire}}});
        result.shouldAck = true;
    } else {
        const bool pageHasMore = result.hasMore;
        auto applied = co_await m_options.onPulledDelta(prepared, pageHasMore, scanned);
        // The engine behind the hooks may have gone while the page was applied (the App quit):
        // a disposed client reaches back into nothing.
        if (m_disposed)
            co_return Failure::cancelled("the sync client was disposed");
        if (!applied)
            co_return applied.failure();
        result.shouldAck = applied.value();
    }
    const auto serverVector = body.find("version_vector");
    result.serverVersionVector =
        parseVersionVector(serverVector == body.end() ? nullptr : &*serverVector, m_log);
    m_serverVector = result.serverVersionVector;
    if (m_hardening && m_hardening->onServerVersionVector && !m_disposed)
        co_await m_hardening->onServerVersionVector(result.serverVersionVector);

    const auto ackRequired = body.find("ack_required");
    const bool mustAck = ackRequired != body.end() && ackRequired->is_boolean()
                             ? ackRequired->get<bool>()
                             : !prepared.empty();
    if (mustAck && result.shouldAck && !m_disposed) {
        auto vector = result.serverVersionVector;
        if (m_options.onPulledDelta && wire >= 6) {
            // The organisation's own local vector, never the server's: acknowledging the
            // server's vector would claim changes this device never applied.
            std::optional<SyncVersionVector> local;
            if (m_hardening && m_hardening->ackVersionVectorProvider)
                local = co_await m_hardening->ackVersionVectorProvider();
            if (m_disposed)
                co_return result;
            if (!local)
                local = co_await m_options.localVersionVectorProvider();
            vector = local.value_or(SyncVersionVector{});
        }
        co_await sendAck(std::move(vector));
    }
    co_return result;
}

QCoro::Task<> DizuvorareHttpSyncClient::sendAck(SyncVersionVector vector)
{
    if (m_disposed || m_bootstrapRetry.waiting() ||
        m_state.value() == SyncConnectionState::WireOutdated)
        co_return;
    const int wire = m_wireVersion;
    ordered_json body = ordered_json::object();
    body["wire_version"] = wire;
    body["peer_id"] = m_options.nodeId;
    if (m_options.orgId)
        body["org_id"] = *m_options.orgId;
    body["version_vector"] = vectorJson(vector);
    body["applied_version_vector"] = vectorJson(vector);
    std::int64_t generation = 0;
    if (m_snapshot && m_snapshot->snapshotGenerationProvider)
        generation = (co_await m_snapshot->snapshotGenerationProvider()).value_or(0);
    body["snapshot_generation"] = generation;
    body["capabilities"] = ordered_json::array({wireV7});
    auto posted = co_await post("/api/v1/sync/ack", wire, std::move(body));
    if (m_disposed)
        co_return;
    if (const auto *failed = std::get_if<RoundError>(&posted)) {
        m_log.warning("ack failed", failed->failure);
        co_return;
    }
    const auto answer = std::get<Answer>(posted);
    if (answer.status == 426) {
        markWireOutdated();
        co_return;
    }
    if (wire > 6 && answer.status == 400 &&
        extractErrorCode(answer.body) == "CRDT_WIRE_UNSUPPORTED") {
        m_wireVersion = 6;
        co_return;
    }
    if (answer.body && !m_messages.isClosed())
        m_messages.add({"sync:ack", *answer.body});
}

QCoro::Task<> DizuvorareHttpSyncClient::pushLocalChangesMissingOnServer(SyncVersionVector server)
{
    if (!m_options.localChangesProvider || m_disposed)
        co_return;
    auto changes = co_await m_options.localChangesProvider(std::move(server));
    if (changes.empty() || m_disposed)
        co_return;
    m_log.debug("delta: pushing " + std::to_string(changes.size()) +
                " local changes missing on dizuvorare");
    const auto pushed = co_await sendDeltaWith(std::move(changes));
    if (!pushed)
        m_log.warning("post-delta push-missing failed", pushed.failure());
}

QCoro::Task<DizuvorareHttpSyncClient::Step>
DizuvorareHttpSyncClient::rebootstrapOrStall(ordered_json body)
{
    if (m_bootstrapRetry.waiting())
        co_return Step{};
    // A hello and a push that meet the 409 together share one download.
    if (m_bootstrapInFlight) {
        auto flight = m_bootstrapInFlight;
        co_return co_await SharedOutcome<Step>::wait(std::move(flight));
    }
    const auto self = shared_from_this();
    auto flight = std::make_shared<SharedOutcome<Step>>();
    m_bootstrapInFlight = flight;
    Step step;
    try {
        step = co_await rebootstrapAttempt(std::move(body));
    } catch (...) {
        if (m_bootstrapInFlight == flight)
            m_bootstrapInFlight.reset();
        flight->fail(std::current_exception());
        throw;
    }
    if (m_bootstrapInFlight == flight)
        m_bootstrapInFlight.reset();
    flight->complete(step);
    co_return step;
}

QCoro::Task<DizuvorareHttpSyncClient::Step>
DizuvorareHttpSyncClient::rebootstrapAttempt(ordered_json body)
{
    const auto self = shared_from_this();
    auto error = co_await performFullRebootstrap(std::move(body));
    if (m_disposed)
        co_return Step{};
    if (m_snapshot && m_snapshot->onBootstrapProgress)
        m_snapshot->onBootstrapProgress(std::nullopt);
    if (!error) {
        markConnected();
        co_return Step{};
    }
    if (!error->failure)
        co_return Step(error->transport);
    recordBootstrapFailure(*error->failure, error->error);
    co_return Step{};
}

namespace {

DizuvorareHttpSyncClient::BootstrapError rejected(std::string text)
{
    return {SyncBaselineFailure::ServerRejected, Failure::make(FailureKind::Unknown, text),
            std::nullopt};
}

DizuvorareHttpSyncClient::BootstrapError malformed(std::string text)
{
    return {SyncBaselineFailure::InstallFailed, Failure::decoding(text), std::nullopt};
}

DizuvorareHttpSyncClient::BootstrapError
bootstrapErrorOf(const DizuvorareHttpSyncClient::RoundError &error)
{
    using Kind = DizuvorareHttpSyncClient::RoundError::Kind;
    if (error.kind == Kind::transport && error.status == 0)
        return {std::nullopt, error.failure, error};
    if (error.kind == Kind::transport)
        return {SyncBaselineFailure::ServerRejected, error.failure, std::nullopt};
    return {SyncBaselineFailure::InstallFailed, error.failure, std::nullopt};
}

} // namespace

QCoro::Task<std::optional<DizuvorareHttpSyncClient::BootstrapError>>
DizuvorareHttpSyncClient::performFullRebootstrap(ordered_json body)
{
    if (!m_snapshot || !m_snapshot->installBaseline || !m_options.orgId)
        co_return std::nullopt;
    const auto self = shared_from_this();
    const auto requested = member(body, "snapshot_generation");
    const std::int64_t generation =
        requested.is_number_integer() ? requested.get<std::int64_t>() : 0;

    std::optional<ordered_json> first;
    auto documents = ordered_json::array();
    auto changes = ordered_json::array();
    std::optional<std::string> cursor;
    while (true) {
        ordered_json request = ordered_json::object();
        request["wire_version"] = 7;
        request["peer_id"] = m_options.nodeId;
        request["org_id"] = *m_options.orgId;
        request["snapshot_generation"] = generation;
        if (cursor)
            request["cursor"] = *cursor;
        auto posted = co_await post("/api/v1/sync/bootstrap", 7, std::move(request));
        if (m_disposed)
            co_return std::nullopt;
        if (const auto *failed = std::get_if<RoundError>(&posted))
            co_return bootstrapErrorOf(*failed);
        const auto answer = std::get<Answer>(posted);
        if (answer.status != 200 || !answer.body)
            co_return rejected("Snapshot bootstrap failed (" + std::to_string(answer.status) +
                               ").");
        const auto &page = *answer.body;
        if (!page.is_object())
            co_return malformed("Snapshot bootstrap page is not a map.");
        // A page without a frontier continues the generation it is in; one with a frontier
        // must name the first page's. Taking two pages without one for a switch would refuse
        // that server's every bootstrap, and the organisation would never get its baseline.
        const auto frontier = member(page, "snapshot_frontier");
        if (!first) {
            first = page;
        } else if (member(page, "snapshot_generation") != member(*first, "snapshot_generation") ||
                   member(page, "snapshot_hash") != member(*first, "snapshot_hash") ||
                   (!frontier.is_null() &&
                    !sameStringMap(member(*first, "snapshot_frontier"), frontier))) {
            co_return rejected("Snapshot bootstrap switched generation between pages.");
        }

        const auto pageDocuments = member(page, "documents");
        if (!pageDocuments.is_null() && !pageDocuments.is_array())
            co_return malformed("Snapshot bootstrap documents are not a list.");
        if (pageDocuments.is_array())
            for (const auto &document : pageDocuments)
                if (document.is_object())
                    documents.push_back(document);
        if (m_snapshot->onBootstrapProgress)
            m_snapshot->onBootstrapProgress(documents.size());

        const auto pageChanges = member(page, "changes");
        if (!pageChanges.is_null() && !pageChanges.is_array())
            co_return malformed("Snapshot bootstrap changes are not a list.");
        const auto pageGeneration = member(page, "snapshot_generation");
        if (pageChanges.is_array())
            for (const auto &change : pageChanges) {
                if (!change.is_object())
                    continue;
                const auto own = member(change, "snapshot_generation");
                if (own.is_null() || own != pageGeneration)
                    co_return rejected(
                        "Snapshot bootstrap log tail has a stale snapshot generation.");
                changes.push_back(normalizeIncomingChange(change, 7));
            }

        const auto nextCursor = member(page, "cursor");
        if (!nextCursor.is_null() && !nextCursor.is_string())
            co_return malformed("Snapshot bootstrap cursor is not a text.");
        const auto hasMore = member(page, "has_more");
        if (nextCursor.is_null()) {
            if (hasMore.is_boolean() && hasMore.get<bool>())
                co_return rejected("Snapshot bootstrap cursor is missing.");
            break;
        }
        cursor = nextCursor.get<std::string>();
    }

    auto baseline = *first;
    baseline["documents"] = std::move(documents);
    baseline["changes"] = std::move(changes);
    Result<void> installed{};
    try {
        installed = co_await m_snapshot->installBaseline(std::move(baseline));
    } catch (const std::exception &error) {
        installed = Failure::unknown(error.what());
    }
    if (m_disposed)
        co_return std::nullopt;
    if (!installed)
        co_return BootstrapError{isSnapshotChecksumMismatch(installed.failure())
                                     ? SyncBaselineFailure::ChecksumMismatch
                                     : SyncBaselineFailure::InstallFailed,
                                 installed.failure(), std::nullopt};
    if (m_snapshot->snapshotGenerationProvider)
        m_snapshotGeneration = (co_await m_snapshot->snapshotGenerationProvider()).value_or(0);
    m_wireVersion = 7;
    auto reactivated = co_await reactivateAfterBootstrap();
    if (reactivated)
        co_return reactivated;
    helloAccepted();
    co_return std::nullopt;
}

QCoro::Task<std::optional<DizuvorareHttpSyncClient::BootstrapError>>
DizuvorareHttpSyncClient::reactivateAfterBootstrap()
{
    auto vectors = co_await readVectors();
    if (m_disposed)
        co_return std::nullopt;
    // The generation is the one just installed, not a re-read one.
    auto body = envelopeHead(7, vectors);
    auto posted = co_await post("/api/v1/sync/hello", 7, std::move(body));
    if (m_disposed)
        co_return std::nullopt;
    if (const auto *failed = std::get_if<RoundError>(&posted))
        co_return bootstrapErrorOf(*failed);
    const auto status = std::get<Answer>(posted).status;
    if (status != 200)
        co_return rejected("Snapshot reactivation failed (" + std::to_string(status) + ").");
    co_return std::nullopt;
}

void DizuvorareHttpSyncClient::recordBootstrapFailure(SyncBaselineFailure failure,
                                                      const Failure &error)
{
    if (m_state.value() != SyncConnectionState::Error)
        setState(SyncConnectionState::Error);
    const bool firstFailure = m_bootstrapRetry.recordFailure(failure);
    const auto retryAt = m_bootstrapRetry.retryAt();
    const auto text =
        std::string("Snapshot baseline installation failed (") + syncBaselineFailureName(failure) +
        ", org=" + m_orgIdText + ", attempt " + std::to_string(m_bootstrapRetry.failures()) +
        "). Dizuvorare sync of this organization pauses until the retry at " +
        (retryAt ? utcIsoText(*retryAt) : std::string("none")) + "; recorder sync is not affected.";
    if (firstFailure)
        m_log.error(text, error);
    else
        m_log.info(text + " " + error.toString());
}

} // namespace zavro
