/*
 * Keeps this device and one box in step over HTTP by sending hellos on a timer, one exchange per
 * organization, and by pushing changes. An exchange sends the local version vectors, hands the
 * returned delta to the options' callbacks, then pushes what the box's vector shows it lacks.
 * State is tied to a wire generation: connect and dispose replace it, and a coroutine that resumes
 * under an older one stops before touching newer state. Calls to sendHello during a running hello
 * collapse into one follow-up, while pushes from outside go through their own queue.
 */
#include "data/repositories/sync/recorder_http_sync_client.h"

#include "core/async/timer_source.h"
#include "core/format/ascii.h"
#include "data/repositories/box/numeric_url.h"
#include "data/repositories/sync/incoming_change.h"
#include "data/repositories/sync/version_vector_json.h"
#include "data/services/remote/app_time_header_interceptor.h"
#include "data/services/remote/http_client.h"
#include "domain/features/box/recorder_id.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace zavro {

using nlohmann::ordered_json;
using namespace std::chrono_literals;

namespace {

constexpr const char *helloPath = "/api/sync/hello";
constexpr const char *recorderWireV6 = "crdt_wire_v6";
/// The box's answers are small; anything larger is no answer of a box.
constexpr std::int64_t maxAnswerBytes = std::int64_t{32} << 20;

// One entry that is not a string voids the whole list, which also keeps the get<std::string>()
// below from throwing. An empty array passes the first check but matches nothing, so it counts as
// not announced.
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

/// A peer's vector: entries that are no clock text are left out.
std::map<std::string, Hlc> parseVector(const ordered_json &value)
{
    std::map<std::string, Hlc> vector;
    if (!value.is_object())
        return vector;
    // A bad entry costs just itself: with {"a": valid clock text, "b": 7} the result holds "a"
    // alone. A value that is no object gives an empty vector, which callers treat like a box that
    // listed nothing.
    for (auto it = value.begin(); it != value.end(); ++it) {
        if (!it.value().is_string())
            continue;
        auto parsed = Hlc::parse(it.value().get<std::string>());
        if (parsed)
            vector.insert_or_assign(it.key(), parsed.value());
    }
    return vector;
}

} // namespace

// Checks the options before anything is built and returns the first failure, so a client exists
// only with a valid id and a numeric base URL. The result has to be a shared_ptr because connect,
// sendHello and pushChanges take weak or shared references to the object itself.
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
    // Filled in before the HTTP client is created, since that client and the connection state both
    // take their timers from here.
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
    // This reads options.now, so it has to come before the options are moved into the new client
    // below.
    client.value()->addInterceptor(std::make_shared<AppTimeHeaderInterceptor>(options.now));
    return std::shared_ptr<RecorderHttpSyncClient>(
        new RecorderHttpSyncClient(std::move(options), std::move(client).value()));
}

RecorderHttpSyncClient::RecorderHttpSyncClient(RecorderHttpSyncOptions options,
                                               std::shared_ptr<HttpClient> http)
    : m_options(std::move(options)), m_wire(m_options, std::move(http), m_disposed),
      m_connection(m_options.timers), m_push(m_wire, m_connection)
{}

RecorderHttpSyncClient::~RecorderHttpSyncClient()
{
    m_tasks.close();
}

// Cuts off the hello in progress. Its coroutine may still resume, but finishHello leaves the flags
// alone for an old generation, so they are cleared here; otherwise m_helloInFlight would stay true
// and block later hellos.
void RecorderHttpSyncClient::replaceGeneration(const std::string &reason)
{
    (void)reason;
    m_wire.replaceGeneration();
    m_helloInFlight = false;
    m_helloAgain = false;
}

void RecorderHttpSyncClient::connect()
{
    if (m_disposed || m_connection.isWireOutdated())
        return;
    replaceGeneration("recorder sync reconnect");
    m_push.clearOversized();
    m_connection.setState(SyncConnectionState::Connecting);
    // The timer callback holds a weak reference, so a pending tick does not keep the client alive
    // and does nothing once it is gone.
    std::weak_ptr<RecorderHttpSyncClient> weak = weak_from_this();
    m_connection.startHelloTimer([weak] {
        if (const auto self = weak.lock())
            self->onHelloTick();
    });
}

void RecorderHttpSyncClient::onHelloTick()
{
    if (m_disposed)
        return;
    // The timer is rearmed before the hello starts, so the next tick does not depend on how this
    // hello ends. A tick that meets a running hello is dropped, not queued as a direct sendHello
    // call would be.
    m_connection.restartHelloTimer();
    if (!m_helloInFlight)
        m_tasks.start(sendHello());
}

// Can be called repeatedly; later calls return at once. The generation is replaced first, so
// coroutines still waiting on the box find themselves outdated when they resume.
void RecorderHttpSyncClient::dispose()
{
    if (m_disposed)
        return;
    replaceGeneration("recorder sync disposed");
    m_disposed = true;
    m_connection.dropHelloTimer();
    m_push.closeMessages();
    m_connection.close();
    m_push.clockHold().dispose();
    m_tasks.close();
}

// Gives nullopt until a hello for that scope has been answered, which differs from an empty map:
// that means the box answered but listed no usable clocks. Vectors are kept per organization, and
// the unscoped one apart from them.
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

QCoro::Task<Result<void>> RecorderHttpSyncClient::sendHello()
{
    if (m_disposed || m_connection.isWireOutdated())
        co_return Result<void>{};
    // A second call does not wait for the running hello; it sets a flag and returns success. Three
    // calls during one hello therefore lead to one more hello, not three.
    if (m_helloInFlight) {
        m_helloAgain = true;
        co_return Result<void>{};
    }
    // Holds the client alive while the coroutine is suspended, as finishHello still uses its
    // members afterwards.
    const auto self = shared_from_this();
    const auto generation = m_wire.generation();
    m_helloInFlight = true;
    m_connection.raiseActivity();
    co_await helloRounds(generation);
    finishHello(generation);
    co_return Result<void>{};
}

void RecorderHttpSyncClient::finishHello(std::uint64_t generation)
{
    // The flags belong to the current generation, so a superseded hello must not clear those of
    // its successor. The activity is lowered in either case, because sendHello raised it once for
    // this very run.
    if (isCurrent(generation)) {
        m_helloInFlight = false;
        if (std::exchange(m_helloAgain, false) && !m_connection.isWireOutdated())
            m_tasks.start(sendHello());
    }
    m_connection.lowerActivity();
}

QCoro::Task<> RecorderHttpSyncClient::helloRounds(std::uint64_t generation)
{
    std::optional<std::vector<std::string>> orgs;
    if (m_options.authorizedOrgIds)
        orgs = m_options.authorizedOrgIds();
    // No list at all means one unscoped exchange, whereas an empty list means there is nothing
    // this user may sync, so no request is sent.
    if (orgs && orgs->empty()) {
        m_log.warning("No authorized organization available for scoped LAN sync");
        m_connection.markDisconnected();
        co_return;
    }
    std::vector<std::optional<std::string>> scopes;
    if (!orgs) {
        scopes.emplace_back();
    } else {
        // The set drops duplicates and sorts: {"b", "a", "b"} becomes exchanges for "a" and then
        // "b". They run one after another, and the first that returns false ends the rest.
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

// Runs one hello for one scope and returns whether the next scope may follow. After its awaits it
// checks the generation again, because a reconnect or disposal may have happened meanwhile.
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
            m_connection.markDisconnected();
            co_return false;
        }
        local = std::move(read).value();
    }
    // Two vectors go out: the advertised one, which the callback may raise above the local one,
    // and the unraised local one as applied_version_vector. Without the callback they are equal.
    auto advertised = local;
    if (m_options.advertisedVector) {
        auto raising = m_options.advertisedVector(local, org);
        advertised = co_await std::move(raising);
        if (!isCurrent(generation))
            co_return false;
    }
    // Read once, so the request, the reading of the delta and the message to the ingress agree on
    // one version even if it is switched further down.
    const int wire = m_wire.wireVersion();
    std::vector<SyncHole> holes;
    if (wire >= 6 && m_options.holePage) {
        auto paging = m_options.holePage(org);
        auto page = co_await std::move(paging);
        if (!isCurrent(generation))
            co_return false;
        if (!page) {
            m_log.warning("hello failed", page.failure());
            m_connection.markDisconnected();
            co_return false;
        }
        holes = std::move(page).value();
    }

    auto body = ordered_json::object();
    body["node_id"] = m_options.nodeId;
    body["version_vector"] = versionVectorJson(advertised);
    if (org)
        body["org_id"] = *org;
    body["applied_version_vector"] = versionVectorJson(local);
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
    auto posting = m_wire.post(helloPath, wire, std::move(body));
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
    // The box has to echo the requested organization. Without that match its vector and delta
    // cannot be tied to this scope, so nothing is stored or applied and the connection is marked
    // outdated.
    if (org && firstString(payload, {"org_id"}) != org) {
        m_connection.markWireOutdated(
            "Recorder does not support org-scoped LAN sync. Update the recorder "
            "before Pro sync resumes.");
        co_return false;
    }
    m_connection.markConnected();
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
        // True as well when a box spoken to on an older wire announces the newer one in this
        // answer: with wire 4 and "crdt_wire_v6" among the capabilities, the delta already carries
        // true, though the switch comes after it.
        inner["reoffers_missing_changes"] = wire >= 6 || announcesWireV6(capabilities);
        ordered_json message = {{"type", "sync:delta"}, {"payload", std::move(inner)}};
        auto delivering = deliverDelta(std::move(message));
        co_await std::move(delivering);
        if (!isCurrent(generation))
            co_return false;
    }
    // Takes effect from the next exchange on, which may be the next organization of this same
    // hello; that one then sends missing_changes in place of deferred_hlcs.
    if (announcesWireV6(capabilities))
        m_wire.setWireVersion(6);
    if (payload.contains("uplink_rejections")) {
        auto reporting = reportUplinkRejections(payload["uplink_rejections"]);
        co_await std::move(reporting);
        if (!isCurrent(generation))
            co_return false;
    }

    // Runs after the delta was delivered and compares against the vector the box just sent. A
    // failed read or push is logged and does not stop the remaining scopes.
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
            auto pushing = m_push.push(std::move(missing).value(), generation);
            auto pushed = co_await std::move(pushing);
            if (!pushed)
                m_log.warning("post-hello push-missing failed", pushed.failure());
        }
    }
    co_return isCurrent(generation);
}

void RecorderHttpSyncClient::onHelloFailure(const Reply &reply)
{
    // Tested before the status codes, because this refusal is answered by retrying on wire 4. The
    // flag makes finishHello start a new hello, which begins again with the first scope; the
    // connection state stays as it is.
    if (m_wire.isUnsupportedCurrentWire(reply)) {
        m_log.warning("recorder no longer accepts LAN wire v" +
                      std::to_string(m_wire.wireVersion()) + "; falling back to v4");
        m_wire.setWireVersion(4);
        m_helloAgain = true;
        return;
    }
    if (reply.hasAnswer() && reply.status == 426) {
        m_connection.markWireOutdated();
        return;
    }
    if (reply.hasAnswer() && (reply.status == 401 || reply.status == 403)) {
        m_connection.markRejected(RecorderSyncRejection{reply.status, reply.rejectionReason()});
        return;
    }
    m_log.warning("hello failed", reply.toFailure());
    m_connection.markDisconnected();
}

QCoro::Task<> RecorderHttpSyncClient::deliverDelta(ordered_json message)
{
    if (!m_options.onMessage)
        co_return;
    auto handling = m_options.onMessage(std::move(message));
    auto handled = co_await std::move(handling);
    // A failure here is logged and not passed on, so the exchange still goes on to the rejections
    // and the push.
    if (!handled)
        m_log.warning("applying the recorder delta failed", handled.failure());
}

// Picks out the refused changes that this device wrote itself and reports their keys to the
// callback, grouped by code. Malformed entries, other codes and clocks of other nodes are skipped
// one by one, so a bad entry does not hide the good ones.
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
        // Lowercased before the comparison, so "SYNC_WRITE_FORBIDDEN" matches too; a missing or
        // non-string code becomes empty and is skipped.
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
    // Keeps the client alive until the queued push is done, since the lambda below uses it through
    // a bare this.
    const auto self = shared_from_this();
    // A push that waited for the one before it goes out on the connection of its sending.
    auto pushing = m_pushes.push(std::move(changes), [this](std::vector<ChangeEntry> batch) {
        return m_push.push(std::move(batch), m_wire.generation());
    });
    co_return co_await std::move(pushing);
}

} // namespace zavro
