#include "data/repositories/sync/recorder_http_sync_client.h"

#include "core/async/timer_source.h"
#include "core/format/ascii.h"
#include "core/json/bounded_json.h"
#include "data/repositories/box/numeric_url.h"
#include "data/repositories/sync/incoming_change.h"
#include "data/repositories/sync/sync_payload_budget.h"
#include "data/services/remote/app_time_header_interceptor.h"
#include "data/services/remote/http_client.h"
#include "domain/features/box/recorder_id.h"

#include <nlohmann/json.hpp>

#include <QUuid>

#include <algorithm>

namespace zavro {

using nlohmann::ordered_json;
using namespace std::chrono_literals;

namespace {

constexpr auto helloInterval = 60s;
constexpr const char *helloPath = "/api/sync/hello";
constexpr const char *pushPath = "/api/sync/push";
constexpr const char *recorderWireV6 = "crdt_wire_v6";
/// The box's answers are small; anything larger is no answer of a box.
constexpr std::int64_t maxAnswerBytes = std::int64_t{32} << 20;
constexpr std::size_t listedRefusals = 5;

/// The first non-empty text among the keys of a JSON object.
std::optional<std::string> firstString(const ordered_json &object,
                                       std::initializer_list<const char *> keys)
{
    if (!object.is_object())
        return std::nullopt;
    for (const char *key : keys) {
        const auto it = object.find(key);
        if (it != object.end() && it->is_string() && !it->get<std::string>().empty())
            return it->get<std::string>();
    }
    return std::nullopt;
}

bool announcesWireV6(const ordered_json &capabilities)
{
    if (!capabilities.is_array())
        return false;
    if (!std::all_of(capabilities.begin(), capabilities.end(),
                     [](const auto &item) { return item.is_string(); }))
        return false;
    return std::any_of(capabilities.begin(), capabilities.end(), [](const auto &item) {
        return item.template get<std::string>() == recorderWireV6;
    });
}

ordered_json recorderVectorJson(const std::map<std::string, Hlc> &vector)
{
    auto json = ordered_json::object();
    for (const auto &[node, hlc] : vector)
        json[node] = hlc.toString();
    return json;
}

/// A peer's vector: entries that are no clock text are left out.
std::map<std::string, Hlc> parseVector(const ordered_json &value)
{
    std::map<std::string, Hlc> vector;
    if (!value.is_object())
        return vector;
    for (auto it = value.begin(); it != value.end(); ++it) {
        if (!it.value().is_string())
            continue;
        auto parsed = Hlc::parse(it.value().get<std::string>());
        if (parsed)
            vector.insert_or_assign(it.key(), parsed.value());
    }
    return vector;
}

std::string recorderChangeKey(const ChangeEntry &change)
{
    return ClockHoldTracker::keyFor(change.hlc.toString(), change.documentId);
}

std::vector<std::string> recorderChangeKeys(const std::vector<ChangeEntry> &changes)
{
    std::vector<std::string> keys;
    keys.reserve(changes.size());
    for (const auto &change : changes)
        keys.push_back(recorderChangeKey(change));
    return keys;
}

Failure pushRefused(const std::string &reason)
{
    return Failure::make(FailureKind::Unknown, "RecorderPushRefused(HTTP 422, " + reason + ")");
}

} // namespace

/// What one request brought back: an answer (any status), or the failure that stands for none.
struct RecorderHttpSyncClient::Reply
{
    int status = 0;
    HttpHeaders headers;
    /// The parsed body; null when there was none.
    ordered_json body;
    /// Set when no usable answer arrived (no connection, a time-out, a cancel, a body that is
    /// no JSON or too large).
    std::optional<Failure> failure;

    bool isSuccess() const { return !failure && status >= 200 && status < 300; }
    bool hasAnswer() const { return !failure && status > 0; }
    /// The reason a refusal of the token gives: the failure header, else the body's code or
    /// error.
    std::optional<std::string> rejectionReason() const
    {
        if (const auto header = headerValue(headers, "x-jwt-failure-reason");
            header && !header->empty())
            return header;
        return firstString(body, {"code", "error"});
    }
    Failure toFailure() const
    {
        if (failure)
            return *failure;
        if (status == 401)
            return Failure::unauthorized("the recorder refused the token (HTTP 401)");
        return Failure::server(status, "recorder sync answered HTTP " + std::to_string(status));
    }
};

/// A 422 answer to a push.
struct RecorderHttpSyncClient::Refusal
{
    std::string error;
    std::optional<std::string> field;
    std::set<std::string> rejectedKeys;
    std::set<std::string> retryableKeys;
    std::set<std::string> mismatchedDocuments;

    std::string describe() const { return field ? error + " (" + *field + ")" : error; }

    static Refusal of(const ordered_json &answer)
    {
        const auto body = answer.is_object() ? answer : ordered_json::object();
        Refusal refusal;
        refusal.error = firstString(body, {"error", "code", "message"}).value_or("unprocessable");
        refusal.field = firstString(body, {"field"});
        const auto list = body.find("rejected_changes");
        if (list == body.end() || !list->is_array())
            return refusal;
        for (const auto &item : *list) {
            if (!item.is_object())
                continue;
            const auto hlc = item.find("hlc");
            const auto document = item.find("document_id");
            if (hlc == item.end() || document == item.end() || !hlc->is_string() ||
                !document->is_string())
                continue;
            const auto key =
                ClockHoldTracker::keyFor(hlc->get<std::string>(), document->get<std::string>());
            const auto classification = item.find("classification");
            if (classification != item.end() && classification->is_string() &&
                classification->get<std::string>() == "retryable_rejection") {
                refusal.retryableKeys.insert(key);
                continue;
            }
            refusal.rejectedKeys.insert(key);
            const auto code = item.find("code");
            const auto reason =
                code != item.end() && code->is_string() ? code->get<std::string>() : refusal.error;
            if (reason == "document_identity_mismatch")
                refusal.mismatchedDocuments.insert(document->get<std::string>());
        }
        return refusal;
    }
};

Result<std::shared_ptr<RecorderHttpSyncClient>>
RecorderHttpSyncClient::create(RecorderHttpSyncOptions options)
{
    if (!isValidRecorderId(options.recorderId))
        return Failure::validation({}, "The recorder id is not valid.");
    // The address discovery probed, never a host name: a resolver could point a name anywhere.
    if (!numericUrl(options.baseUrl))
        return Failure::validation({}, "The recorder URL is no numeric address.");
    auto base = HttpClient::validateBaseUrl(options.baseUrl, true);
    if (!base)
        return base.failure();
    if (!options.timers)
        options.timers = qtTimerSource();
    HttpClientOptions http;
    http.baseUrl = base.value();
    http.timeouts.connect = 8s;
    http.timeouts.send = 12s;
    http.timeouts.receive = 12s;
    http.maxBodyBytes = maxAnswerBytes;
    http.allowsLocalNetworkHttp = true;
    auto client = HttpClient::create(std::move(http), options.timers);
    if (!client)
        return client.failure();
    client.value()->addInterceptor(std::make_shared<AppTimeHeaderInterceptor>(options.now));
    return std::shared_ptr<RecorderHttpSyncClient>(
        new RecorderHttpSyncClient(std::move(options), std::move(client).value()));
}

RecorderHttpSyncClient::RecorderHttpSyncClient(RecorderHttpSyncOptions options,
                                               std::shared_ptr<HttpClient> http)
    : m_options(std::move(options)), m_http(std::move(http)), m_timers(m_options.timers)
{}

RecorderHttpSyncClient::~RecorderHttpSyncClient()
{
    m_tasks.close();
}

void RecorderHttpSyncClient::replaceGeneration(const std::string &reason)
{
    (void)reason;
    ++m_generation;
    for (const auto &token : std::exchange(m_requestTokens, {}))
        if (!token->isCancelled())
            token->cancel();
    m_helloInFlight = false;
    m_helloAgain = false;
}

void RecorderHttpSyncClient::connect()
{
    if (m_disposed || m_state.value() == SyncConnectionState::WireOutdated)
        return;
    replaceGeneration("recorder sync reconnect");
    m_oversized.clear();
    setState(SyncConnectionState::Connecting);
    if (!m_helloTimer) {
        std::weak_ptr<RecorderHttpSyncClient> weak = weak_from_this();
        m_helloTimer = m_timers->createTimer([weak] {
            const auto self = weak.lock();
            if (!self || self->m_disposed)
                return;
            self->m_helloTimer->start(helloInterval);
            if (!self->m_helloInFlight)
                self->m_tasks.start(self->sendHello());
        });
    }
    m_helloTimer->start(helloInterval);
}

void RecorderHttpSyncClient::dispose()
{
    if (m_disposed)
        return;
    replaceGeneration("recorder sync disposed");
    m_disposed = true;
    m_helloTimer.reset();
    m_messages.close();
    m_state.close();
    m_activity.close();
    m_rejection.close();
    m_holds.dispose();
    m_tasks.close();
}

std::optional<std::map<std::string, Hlc>>
RecorderHttpSyncClient::lastPeerVersionVector(const std::optional<std::string> &orgId) const
{
    if (!orgId)
        return m_boxVectorKnown ? std::optional(m_boxVector) : std::nullopt;
    const auto it = m_boxVectorsByOrg.find(*orgId);
    if (it == m_boxVectorsByOrg.end())
        return std::nullopt;
    return it->second;
}

void RecorderHttpSyncClient::setState(SyncConnectionState state)
{
    if (!m_state.isClosed() && m_state.value() != state)
        m_state.add(state);
}

void RecorderHttpSyncClient::markConnected()
{
    if (m_rejection.value()) {
        m_log.info("recorder accepts the LAN sync again");
        m_rejection.add(std::nullopt);
    }
    setState(SyncConnectionState::Connected);
}

void RecorderHttpSyncClient::markDisconnected()
{
    setState(SyncConnectionState::Disconnected);
}

void RecorderHttpSyncClient::markRejected(RecorderSyncRejection rejection)
{
    if (m_rejection.value() != rejection) {
        m_log.warning("recorder refuses the LAN sync: HTTP " + std::to_string(rejection.status) +
                      " (" + rejection.reason.value_or("no reason given") + ")");
        m_rejection.add(rejection);
    }
    markDisconnected();
}

void RecorderHttpSyncClient::markWireOutdated(std::optional<std::string> message)
{
    m_log.error(message.value_or("Recorder rejected LAN sync with HTTP 426 (CRDT_WIRE_OUTDATED). "
                                 "Stopping poll loop until the app is updated."));
    if (m_helloTimer)
        m_helloTimer->stop();
    setState(SyncConnectionState::WireOutdated);
}

void RecorderHttpSyncClient::raiseActivity()
{
    if (++m_activeRounds == 1 && !m_activity.isClosed())
        m_activity.add(true);
}

void RecorderHttpSyncClient::lowerActivity()
{
    if (m_activeRounds == 0)
        return;
    if (--m_activeRounds == 0 && !m_activity.isClosed())
        m_activity.add(false);
}

QCoro::Task<RecorderHttpSyncClient::Reply> RecorderHttpSyncClient::post(std::string path, int wire,
                                                                        ordered_json body)
{
    HttpHeaders headers{{"Content-Type", "application/json"},
                        {"Accept", "application/json"},
                        {"X-Crdt-Wire-Version", std::to_string(wire)}};
    if (m_options.bearerToken) {
        const auto token = m_options.bearerToken();
        if (token && !token->empty())
            headers.emplace_back("Authorization", "Bearer " + *token);
    }
    auto token = std::make_shared<HttpCancelToken>();
    m_requestTokens.insert(token);
    HttpRequest request;
    request.method = HttpMethod::Post;
    request.url = std::move(path);
    request.headers = std::move(headers);
    request.body = QByteArray::fromStdString(BoundedJson::dump(body));
    request.cancelToken = token;
    auto sending = m_http->send(std::move(request));
    const auto outcome = co_await std::move(sending);
    m_requestTokens.erase(token);

    Reply reply;
    const HttpResponse *response = std::get_if<HttpResponse>(&outcome);
    if (const auto *failed = std::get_if<HttpError>(&outcome)) {
        if (failed->kind != TransportErrorKind::badResponse || !failed->response) {
            reply.failure = failed->kind == TransportErrorKind::cancel
                                ? Failure::cancelled("recorder sync request cancelled")
                                : Failure::network(ZavroLogger::redact(failed->toString()));
            co_return reply;
        }
        response = &*failed->response;
    }
    reply.status = response->status;
    reply.headers = response->headers;
    if (!response->body.trimmed().isEmpty()) {
        auto parsed = BoundedJson::parse(response->body.toStdString());
        if (parsed)
            reply.body = std::move(parsed).value();
        else if (reply.status >= 200 && reply.status < 300)
            reply.failure = parsed.failure();
    }
    co_return reply;
}

bool RecorderHttpSyncClient::isUnsupportedCurrentWire(const Reply &reply) const
{
    return m_wireVersion > 4 && reply.hasAnswer() && reply.status == 400 &&
           firstString(reply.body, {"code"}) == std::optional<std::string>("CRDT_WIRE_UNSUPPORTED");
}

QCoro::Task<Result<void>> RecorderHttpSyncClient::sendHello()
{
    if (m_disposed || m_state.value() == SyncConnectionState::WireOutdated)
        co_return Result<void>{};
    if (m_helloInFlight) {
        m_helloAgain = true;
        co_return Result<void>{};
    }
    const auto self = shared_from_this();
    const auto generation = m_generation;
    m_helloInFlight = true;
    raiseActivity();
    co_await helloRounds(generation);
    finishHello(generation);
    co_return Result<void>{};
}

void RecorderHttpSyncClient::finishHello(std::uint64_t generation)
{
    if (isCurrent(generation)) {
        m_helloInFlight = false;
        if (std::exchange(m_helloAgain, false) &&
            m_state.value() != SyncConnectionState::WireOutdated)
            m_tasks.start(sendHello());
    }
    lowerActivity();
}

QCoro::Task<> RecorderHttpSyncClient::helloRounds(std::uint64_t generation)
{
    std::optional<std::vector<std::string>> orgs;
    if (m_options.authorizedOrgIds)
        orgs = m_options.authorizedOrgIds();
    if (orgs && orgs->empty()) {
        m_log.warning("No authorized organization available for scoped LAN sync");
        markDisconnected();
        co_return;
    }
    std::vector<std::optional<std::string>> scopes;
    if (!orgs) {
        scopes.emplace_back();
    } else {
        const std::set<std::string> distinct(orgs->begin(), orgs->end());
        scopes.assign(distinct.begin(), distinct.end());
    }
    for (auto &scope : scopes) {
        if (!isCurrent(generation))
            co_return;
        auto exchanging = exchange(generation, std::move(scope));
        const bool goOn = co_await std::move(exchanging);
        if (!goOn)
            co_return;
    }
}

QCoro::Task<bool> RecorderHttpSyncClient::exchange(std::uint64_t generation,
                                                   std::optional<std::string> org)
{
    std::map<std::string, Hlc> local;
    if (m_options.localVersionVector) {
        auto reading = m_options.localVersionVector(org);
        auto read = co_await std::move(reading);
        if (!isCurrent(generation))
            co_return false;
        if (!read) {
            m_log.warning("hello failed", read.failure());
            markDisconnected();
            co_return false;
        }
        local = std::move(read).value();
    }
    auto advertised = local;
    if (m_options.advertisedVector) {
        auto raising = m_options.advertisedVector(local, org);
        advertised = co_await std::move(raising);
        if (!isCurrent(generation))
            co_return false;
    }
    const int wire = m_wireVersion;
    std::vector<SyncHole> holes;
    if (wire >= 6 && m_options.holePage) {
        auto paging = m_options.holePage(org);
        auto page = co_await std::move(paging);
        if (!isCurrent(generation))
            co_return false;
        if (!page) {
            m_log.warning("hello failed", page.failure());
            markDisconnected();
            co_return false;
        }
        holes = std::move(page).value();
    }

    auto body = ordered_json::object();
    body["node_id"] = m_options.nodeId;
    body["version_vector"] = recorderVectorJson(advertised);
    if (org)
        body["org_id"] = *org;
    body["applied_version_vector"] = recorderVectorJson(local);
    body["snapshot_generation"] = 0;
    body["protocol_version"] = 1;
    body["wire_version"] = wire;
    if (wire < 6) {
        auto deferred = ordered_json::array();
        if (m_options.deferredHlcs)
            for (const auto &hlc : m_options.deferredHlcs())
                deferred.push_back(hlc);
        body["deferred_hlcs"] = std::move(deferred);
    } else {
        auto missing = ordered_json::array();
        for (const auto &hole : holes)
            missing.push_back(ordered_json{{"hlc", hole.hlc}, {"document_id", hole.documentId}});
        body["missing_changes"] = std::move(missing);
    }
    auto posting = post(helloPath, wire, std::move(body));
    const auto reply = co_await std::move(posting);
    if (!isCurrent(generation))
        co_return false;
    if (!reply.isSuccess()) {
        onHelloFailure(reply);
        co_return false;
    }
    const auto payloadIt = reply.body.is_object() ? reply.body.find("payload") : reply.body.end();
    if (!reply.body.is_object() || payloadIt == reply.body.end() || !payloadIt->is_object())
        co_return false;
    const ordered_json payload = *payloadIt;
    if (org && firstString(payload, {"org_id"}) != org) {
        markWireOutdated("Recorder does not support org-scoped LAN sync. Update the recorder "
                         "before Pro sync resumes.");
        co_return false;
    }
    markConnected();
    const auto versionIt = payload.find("version_vector");
    auto boxVector =
        versionIt == payload.end() ? std::map<std::string, Hlc>{} : parseVector(*versionIt);
    if (org) {
        m_boxVectorsByOrg.insert_or_assign(*org, boxVector);
    } else {
        m_boxVector = boxVector;
        m_boxVectorKnown = true;
    }

    const auto capabilities =
        payload.contains("capabilities") ? payload["capabilities"] : ordered_json(nullptr);
    const auto delta = payload.find("delta");
    if (delta != payload.end() && delta->is_array() && !delta->empty()) {
        auto changes = ordered_json::array();
        for (const auto &item : *delta)
            if (item.is_object())
                changes.push_back(normalizeIncomingChange(item, wire));
        auto inner = ordered_json::object();
        inner["changes"] = std::move(changes);
        inner["wire_version"] = wire;
        if (org)
            inner["org_scope"] = *org;
        inner["reoffers_missing_changes"] = wire >= 6 || announcesWireV6(capabilities);
        ordered_json message = {{"type", "sync:delta"}, {"payload", std::move(inner)}};
        auto delivering = deliverDelta(std::move(message));
        co_await std::move(delivering);
        if (!isCurrent(generation))
            co_return false;
    }
    if (announcesWireV6(capabilities))
        m_wireVersion = 6;
    if (payload.contains("uplink_rejections")) {
        auto reporting = reportUplinkRejections(payload["uplink_rejections"]);
        co_await std::move(reporting);
        if (!isCurrent(generation))
            co_return false;
    }

    if (m_options.changesSince) {
        auto reading = m_options.changesSince(boxVector, org);
        auto missing = co_await std::move(reading);
        if (!isCurrent(generation))
            co_return false;
        if (!missing) {
            m_log.warning("post-hello push-missing failed", missing.failure());
        } else if (!missing.value().empty()) {
            m_log.debug("hello: pushing " + std::to_string(missing.value().size()) +
                        " changes peer is missing");
            auto pushing = pushForGeneration(std::move(missing).value(), generation);
            auto pushed = co_await std::move(pushing);
            if (!pushed)
                m_log.warning("post-hello push-missing failed", pushed.failure());
        }
    }
    co_return isCurrent(generation);
}

void RecorderHttpSyncClient::onHelloFailure(const Reply &reply)
{
    if (isUnsupportedCurrentWire(reply)) {
        m_log.warning("recorder no longer accepts LAN wire v" + std::to_string(m_wireVersion) +
                      "; falling back to v4");
        m_wireVersion = 4;
        m_helloAgain = true;
        return;
    }
    if (reply.hasAnswer() && reply.status == 426) {
        markWireOutdated();
        return;
    }
    if (reply.hasAnswer() && (reply.status == 401 || reply.status == 403)) {
        markRejected(RecorderSyncRejection{reply.status, reply.rejectionReason()});
        return;
    }
    m_log.warning("hello failed", reply.toFailure());
    markDisconnected();
}

QCoro::Task<> RecorderHttpSyncClient::deliverDelta(ordered_json message)
{
    if (!m_options.onMessage)
        co_return;
    auto handling = m_options.onMessage(std::move(message));
    auto handled = co_await std::move(handling);
    if (!handled)
        m_log.warning("applying the recorder delta failed", handled.failure());
}

QCoro::Task<> RecorderHttpSyncClient::reportUplinkRejections(ordered_json value)
{
    if (!value.is_array())
        co_return;
    std::vector<std::pair<std::string, std::vector<std::string>>> byCode;
    for (const auto &item : value) {
        if (!item.is_object())
            continue;
        const auto hlc = item.find("hlc");
        const auto document = item.find("document_id");
        if (hlc == item.end() || !hlc->is_string() || document == item.end() ||
            !document->is_string() || document->get<std::string>().empty())
            continue;
        const auto codeIt = item.find("code");
        const auto code = codeIt != item.end() && codeIt->is_string()
                              ? asciiLowercase(codeIt->get<std::string>())
                              : "";
        if (code != "sync_write_forbidden")
            continue;
        const auto parsed = Hlc::parse(hlc->get<std::string>());
        if (!parsed || parsed.value().nodeId != m_options.nodeId)
            continue;
        auto slot = std::find_if(byCode.begin(), byCode.end(),
                                 [&](const auto &entry) { return entry.first == code; });
        if (slot == byCode.end()) {
            byCode.emplace_back(code, std::vector<std::string>{});
            slot = byCode.end() - 1;
        }
        slot->second.push_back(
            ClockHoldTracker::keyFor(hlc->get<std::string>(), document->get<std::string>()));
    }
    if (!m_options.onUplinkRejection)
        co_return;
    for (auto &[code, keys] : byCode) {
        auto handling = m_options.onUplinkRejection(keys, code);
        co_await std::move(handling);
    }
}

QCoro::Task<Result<void>> RecorderHttpSyncClient::pushChanges(std::vector<ChangeEntry> changes)
{
    const auto self = shared_from_this();
    // A push that waited for the one before it goes out on the connection of its sending.
    auto pushing = m_pushes.push(std::move(changes), [this](std::vector<ChangeEntry> batch) {
        return pushForGeneration(std::move(batch), m_generation);
    });
    co_return co_await std::move(pushing);
}

Result<ordered_json> RecorderHttpSyncClient::envelope(const std::vector<ChangeEntry> &changes,
                                                      int wire) const
{
    auto list = ordered_json::array();
    for (const auto &change : changes) {
        auto json = change.toWireJson(wire >= 6);
        if (!json)
            return json.failure();
        list.push_back(std::move(json).value());
    }
    ordered_json body = ordered_json::object();
    body["id"] = "msg_" + QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
    body["wire_version"] = wire;
    body["changes"] = std::move(list);
    return body;
}

QCoro::Task<Result<void>>
RecorderHttpSyncClient::pushForGeneration(std::vector<ChangeEntry> changes,
                                          std::uint64_t generation)
{
    if (changes.empty() || !isCurrent(generation) ||
        m_state.value() == SyncConnectionState::WireOutdated)
        co_return Result<void>{};
    const int wire = m_wireVersion;
    std::vector<ChangeEntry> candidates;
    std::vector<ordered_json> items;
    for (auto &change : changes) {
        if (m_refused.contains(recorderChangeKey(change)))
            continue;
        auto json = change.toWireJson(wire >= 6);
        if (!json)
            co_return json.failure();
        if (m_oversized.contains(syncPayloadFingerprint(json.value())))
            continue;
        items.push_back(std::move(json).value());
        candidates.push_back(std::move(change));
    }
    if (candidates.empty())
        co_return Result<void>{};
    auto head = envelope({}, wire);
    if (!head)
        co_return head.failure();
    const SyncItemEncoder encode = [&](std::size_t index) { return items[index]; };
    const SyncEnvelopeBuilder build = [&](const std::vector<std::size_t> &indices) {
        auto body = head.value();
        auto list = ordered_json::array();
        for (const auto index : indices)
            list.push_back(items[index]);
        body["changes"] = std::move(list);
        return body;
    };
    auto plan = planSyncBatchIndices(items.size(), encode, build);
    if (!plan)
        co_return plan.failure();
    std::optional<Failure> excluded;
    for (const auto &item : plan.value().oversized) {
        m_oversized.insert(item.fingerprint);
        m_log.warning("recorder sync change excluded: encoded_bytes=" +
                      std::to_string(item.encodedBytes) + " fingerprint=" + item.fingerprint);
        if (!excluded)
            excluded = SyncPushPayloadTooLarge::forRecorder(item).toFailure();
    }
    for (const auto &indices : plan.value().batches) {
        std::vector<ChangeEntry> batch;
        batch.reserve(indices.size());
        for (const auto index : indices)
            batch.push_back(candidates[index]);
        auto pushing = pushBatch(std::move(batch), generation);
        auto pushed = co_await std::move(pushing);
        if (!pushed)
            co_return pushed;
    }
    if (excluded)
        co_return *excluded;
    co_return Result<void>{};
}

QCoro::Task<Result<void>> RecorderHttpSyncClient::pushBatch(std::vector<ChangeEntry> batch,
                                                            std::uint64_t generation)
{
    if (!isCurrent(generation))
        co_return Result<void>{};
    const int wire = m_wireVersion;
    auto body = envelope(batch, wire);
    if (!body)
        co_return body.failure();
    auto posting = post(pushPath, wire, std::move(body).value());
    const auto reply = co_await std::move(posting);
    if (!isCurrent(generation))
        co_return Result<void>{};
    if (reply.isSuccess()) {
        markConnected();
        m_holds.release(recorderChangeKeys(batch));
        if (reply.body.is_object()) {
            const auto payload = reply.body.find("payload");
            if (payload != reply.body.end() && payload->is_object() && !m_messages.isClosed())
                m_messages.add(ordered_json{{"type", "sync:ack"}, {"payload", *payload}});
        }
        co_return Result<void>{};
    }
    if (isUnsupportedCurrentWire(reply)) {
        m_wireVersion = 4;
        auto again = pushForGeneration(std::move(batch), generation);
        co_return co_await std::move(again);
    }
    if (reply.hasAnswer() && reply.status == 413) {
        if (batch.size() > 1) {
            const auto half = static_cast<std::ptrdiff_t>(batch.size() / 2);
            std::vector<ChangeEntry> first(batch.begin(), batch.begin() + half);
            std::vector<ChangeEntry> rest(batch.begin() + half, batch.end());
            auto pushingFirst = pushBatch(std::move(first), generation);
            auto pushedFirst = co_await std::move(pushingFirst);
            if (!pushedFirst)
                co_return pushedFirst;
            auto pushingRest = pushBatch(std::move(rest), generation);
            co_return co_await std::move(pushingRest);
        }
        auto json = batch.front().toWireJson(wire >= 6);
        if (!json)
            co_return json.failure();
        auto lone = envelope(batch, wire);
        if (!lone)
            co_return lone.failure();
        const OversizedSyncItem item{encodedJsonBytes(lone.value()),
                                     syncPayloadFingerprint(json.value())};
        m_oversized.insert(item.fingerprint);
        m_log.warning("recorder rejected single sync change with 413: encoded_bytes=" +
                      std::to_string(item.encodedBytes) + " fingerprint=" + item.fingerprint);
        co_return SyncPushPayloadTooLarge::forRecorder(item).toFailure();
    }
    if (reply.hasAnswer() && reply.status == 426) {
        markWireOutdated();
        co_return Result<void>{};
    }
    if (reply.hasAnswer()) {
        m_holds.recordRejections(reply.body, &ClockHoldTracker::keyFor);
        if (reply.status == 422) {
            auto refusing =
                pushWithoutRefused(std::move(batch), Refusal::of(reply.body), generation);
            co_return co_await std::move(refusing);
        }
        if (reply.status == 401) {
            markRejected(RecorderSyncRejection{401, reply.rejectionReason()});
            co_return reply.toFailure();
        }
    }
    const auto failure = reply.toFailure();
    m_log.warning("push failed", failure);
    markDisconnected();
    co_return failure;
}

QCoro::Task<Result<void>> RecorderHttpSyncClient::pushWithoutRefused(std::vector<ChangeEntry> batch,
                                                                     Refusal refusal,
                                                                     std::uint64_t generation)
{
    const auto count = std::to_string(batch.size());
    std::vector<ChangeEntry> refused;
    std::vector<ChangeEntry> rest;
    for (auto &change : batch) {
        const auto key = recorderChangeKey(change);
        if (refusal.rejectedKeys.contains(key) ||
            refusal.mismatchedDocuments.contains(change.documentId))
            refused.push_back(std::move(change));
        else if (!refusal.retryableKeys.contains(key))
            rest.push_back(std::move(change));
    }
    if (rest.size() == batch.size()) {
        m_log.warning("recorder refused a push of " + count + " change(s) with HTTP 422 " +
                      refusal.describe());
        co_return pushRefused(refusal.error);
    }
    std::string listed;
    for (std::size_t i = 0; i < refused.size() && i < listedRefusals; ++i) {
        m_refused.insert(recorderChangeKey(refused[i]));
        if (i > 0)
            listed += ", ";
        listed += refused[i].documentId + "@" + refused[i].hlc.toString();
    }
    for (std::size_t i = listedRefusals; i < refused.size(); ++i)
        m_refused.insert(recorderChangeKey(refused[i]));
    if (refused.size() > listedRefusals)
        listed += " …";
    m_log.warning("recorder refused " + std::to_string(refused.size()) + " of " + count +
                  " change(s) with HTTP 422 " + refusal.describe() +
                  "; they stay local and keep syncing to the Dizuvorare, the rest is re-sent. "
                  "Changes: " +
                  listed);
    if (rest.empty())
        co_return Result<void>{};
    auto pushing = pushBatch(std::move(rest), generation);
    co_return co_await std::move(pushing);
}

} // namespace zavro
