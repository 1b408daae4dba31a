/*
 * Builds the JSON envelopes for the cloud sync API, posts them and sorts each outcome into an
 * answer or a round error. Data starts in the provider hooks behind `readVectors`, `readHoles` and
 * `readMissingDocuments`, goes through `envelopeHead` or `deltaHead` into a body, and leaves
 * through `post`. The free functions work on the other end and take refusal codes and version
 * vectors out of an answer. The options, hooks and disposed flag are references, so their owner
 * must outlive this object and any coroutine of it that is still suspended.
 */
#include "data/repositories/sync/dizuvorare_sync_wire.h"

#include "core/config/base_globals.h"
#include "core/json/bounded_json.h"
#include "data/repositories/sync/dizuvorare_http_sync_client.h"
#include "data/repositories/sync/version_vector_json.h"
#include "data/services/remote/http_client.h"

#include <QByteArray>

namespace zavro {

using nlohmann::ordered_json;

std::optional<std::string> extractErrorCode(const std::optional<ordered_json> &body)
{
    if (!body || !body->is_object())
        return std::nullopt;
    // An empty or non-text `code` does not end the search: {"code": "", "error": "busy"} still
    // yields "busy".
    const auto code = body->find("code");
    if (code != body->end() && code->is_string() && !code->get<std::string>().empty())
        return code->get<std::string>();
    const auto error = body->find("error");
    if (error == body->end())
        return std::nullopt;
    // A map settles the matter: without a text `code` inside it the result is none.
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

bool isFailureStatus(int status)
{
    // 299 still passes, while 304 is already a failure.
    return status >= 300;
}

SyncVersionVector parseVersionVector(const ordered_json *value, const ZavroLogger &log)
{
    SyncVersionVector vector;
    // A null pointer gives an empty vector, so a caller can pass a field that the answer does not
    // have.
    if (!value || !value->is_object())
        return vector;
    for (auto it = value->begin(); it != value->end(); ++it) {
        // A value that is no text becomes a decoding failure here, so it takes the same
        // log-and-skip path as a text that does not parse, and one bad entry costs only itself.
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

DizuvorareSyncWire::DizuvorareSyncWire(const DizuvorareHttpSyncOptions &options,
                                       const std::optional<DizuvorareHttpSyncHardening> &hardening,
                                       const std::optional<DizuvorareSnapshotProtocol> &snapshot,
                                       std::shared_ptr<HttpClient> http, const bool &disposed)
    : m_options(options), m_hardening(hardening), m_snapshot(snapshot), m_http(std::move(http)),
      m_disposed(disposed)
{}

DizuvorareSyncWire::~DizuvorareSyncWire() = default;

QCoro::Task<DizuvorareVectors> DizuvorareSyncWire::readVectors()
{
    // Each provider reads the engine's store: once the engine has disposed this client while a
    // read waited, the next one would reach into a store that has gone.
    DizuvorareVectors vectors;
    auto local = co_await m_options.localVersionVectorProvider();
    if (local)
        vectors.local = *local;
    // Without the hook, or when it returns nothing, the applied vector stays equal to the local
    // one, so the envelope names both as the same.
    vectors.applied = vectors.local;
    if (m_disposed)
        co_return vectors;
    if (m_snapshot && m_snapshot->appliedVersionVectorProvider) {
        auto applied = co_await m_snapshot->appliedVersionVectorProvider();
        if (applied)
            vectors.applied = *applied;
    }
    // The vectors returned early may be incomplete, with generation 0; `post` checks the same flag
    // before it sends anything.
    if (m_disposed)
        co_return vectors;
    if (m_snapshot && m_snapshot->snapshotGenerationProvider) {
        const auto generation = co_await m_snapshot->snapshotGenerationProvider();
        vectors.generation = generation.value_or(0);
    }
    co_return vectors;
}

QCoro::Task<std::vector<SyncHole>> DizuvorareSyncWire::readHoles(int wire)
{
    if (wire < 6 || !m_hardening || !m_hardening->missingChangesProvider)
        co_return std::vector<SyncHole>{};
    auto holes = co_await m_hardening->missingChangesProvider();
    co_return holes.value_or(std::vector<SyncHole>{});
}

std::vector<std::string> DizuvorareSyncWire::readMissingDocuments() const
{
    if (!m_hardening || !m_hardening->missingDocumentsProvider)
        return {};
    // This hook answers synchronously, so nothing else on the main thread can run between the
    // check above and the call.
    return m_hardening->missingDocumentsProvider();
}

ordered_json DizuvorareSyncWire::envelopeHead(int wire, const DizuvorareVectors &vectors) const
{
    ordered_json body = ordered_json::object();
    body["wire_version"] = wire;
    body["peer_id"] = m_options.nodeId;
    // Without an organisation the key is left out rather than sent as null.
    if (m_options.orgId)
        body["org_id"] = *m_options.orgId;
    body["version_vector"] = versionVectorJson(vectors.local);
    body["applied_version_vector"] = versionVectorJson(vectors.applied);
    // Comes from the member, not from `vectors.generation`: a generation just read shows up here
    // only after `setSnapshotGeneration`.
    body["snapshot_generation"] = m_snapshotGeneration;
    body["capabilities"] = ordered_json::array({wireV7Capability});
    return body;
}

ordered_json DizuvorareSyncWire::deltaHead(int wire, const DizuvorareVectors &vectors,
                                           const std::vector<SyncHole> &holes,
                                           const std::vector<std::string> &missing) const
{
    auto head = envelopeHead(wire, vectors);
    // From wire 6 the list is present even when it is empty, whereas `missing_documents` below is
    // left out when there is nothing to name.
    if (wire >= 6) {
        auto list = ordered_json::array();
        for (const auto &hole : holes)
            list.push_back(ordered_json{{"hlc", hole.hlc}, {"document_id", hole.documentId}});
        head["missing_changes"] = std::move(list);
    }
    if (!missing.empty())
        head["missing_documents"] = missing;
    return head;
}

Result<ordered_json> DizuvorareSyncWire::wireChange(const ChangeEntry &change, int wire,
                                                    std::int64_t generation)
{
    auto json = change.toWireJson(wire >= 6);
    if (!json)
        return json.failure();
    // The generation is the caller's argument, so a change may name a different one than the
    // envelope around it. The failure check comes first because a failed result has no value to
    // write into.
    if (wire >= 7)
        json.value()["snapshot_generation"] = generation;
    return json;
}

// `path` and `body` are taken by value so that the coroutine owns them across its awaits; a
// reference to a caller's temporary could dangle by the time the request is built.
QCoro::Task<std::variant<DizuvorareAnswer, DizuvorareRoundError>>
DizuvorareSyncWire::post(std::string path, int wire, ordered_json body)
{
    using RoundError = DizuvorareRoundError;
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
            // Built apart from `headers`, so a `GlobalsError` thrown halfway leaves none of the
            // three behind and the request goes out without them.
            HttpHeaders app{{"X-App-Version", m_options.globals->marketingVersion()},
                            {"X-App-Build", std::to_string(m_options.globals->appBuildNumber())},
                            {"X-App-Platform", "macos"}};
            headers.insert(headers.end(), app.begin(), app.end());
        } catch (const GlobalsError &) {
        }
    }
    // Asked for on each request, so a renewed token is used at once. A missing or empty one does
    // not stop the request; it only goes without the Authorization header.
    const auto token = co_await m_options.tokenProvider();
    if (token && !token->empty())
        headers.emplace_back("Authorization", "Bearer " + *token);
    HttpRequest request;
    request.method = HttpMethod::Post;
    request.url = std::move(path);
    request.headers = std::move(headers);
    request.body = QByteArray::fromStdString(BoundedJson::dump(body));
    const auto outcome = co_await m_http->send(std::move(request));

    // Null for an `HttpError` until the branch below either returns or points it at the error's
    // own response, so a 422 is parsed just like a 200. It points into `outcome`, which must live
    // until the body has been read.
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
    DizuvorareAnswer answer{response->status, std::nullopt};
    // A body of nothing but whitespace counts as no body, since it would not parse. Any other body
    // must be JSON: an HTML page under a 404 ends the round as `other`, and its status is not
    // passed on.
    if (!response->body.trimmed().isEmpty()) {
        auto parsed = BoundedJson::parse(response->body.toStdString());
        if (!parsed)
            co_return RoundError{RoundError::Kind::other, parsed.failure()};
        answer.body = std::move(parsed.value());
    }
    co_return answer;
}

} // namespace zavro
