#pragma once

#include "crdt/changes/change_entry.h"
#include "crdt/document/crdt_document.h"
#include "crdt/operations/apply_crdt_operation.h"
#include "tests/fakes/fake_sync_api.h"

#include <nlohmann/json.hpp>

#include <QCryptographicHash>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace zavro::test {

/// The cloud sync API on 127.0.0.1: POST /api/v1/sync/hello, delta, ack and bootstrap with
/// scripted JSON answers (a sequence per call is used up in order, its last answer repeats), and
/// every request's headers (in arrival order) and body recorded. Unscripted calls answer 404.
class FakeCloudSyncServer final : public FakeSyncApi
{
public:
    static constexpr const char *hello = "/api/v1/sync/hello";
    static constexpr const char *delta = "/api/v1/sync/delta";
    static constexpr const char *ack = "/api/v1/sync/ack";
    static constexpr const char *bootstrap = "/api/v1/sync/bootstrap";

    /// A hello answer of a server speaking this wire version (6 or 7), with an empty page.
    static nlohmann::ordered_json helloPage(int wire)
    {
        nlohmann::ordered_json page = nlohmann::ordered_json::object();
        page["capabilities"] =
            nlohmann::ordered_json::array({wire >= 7 ? "crdt_wire_v7" : "crdt_wire_v6"});
        page["version_vector"] = nlohmann::ordered_json::object();
        page["changes"] = nlohmann::ordered_json::array();
        return page;
    }

    void answer(const std::string &path, FakeReply reply)
    {
        m_peer->script(path, std::move(reply));
    }
    void answer(const std::string &path, int status, const nlohmann::ordered_json &body = {})
    {
        m_peer->script(path, reply(status, body));
    }
    void answerSequence(const std::string &path, std::vector<FakeReply> replies)
    {
        m_peer->scriptSequence(path, std::move(replies));
    }
    /// A hello that negotiates `wire` and empty delta and ack answers.
    void acceptAll(int wire)
    {
        answer(hello, 200, helloPage(wire));
        auto page = helloPage(wire);
        page["snapshot_generation"] = 0;
        answer(delta, 200, page);
        answer(ack, 200, nlohmann::ordered_json::object());
    }

    /// Reference mode: the server keeps a change log per organisation. A hello or delta stores
    /// the changes it carries (a change key already logged is kept once) and answers, in pages of
    /// `pageSize` in clock order, the logged changes beyond the request's version vector, with the
    /// log's vector and the vector it scanned; an ack is accepted. Once `compact` folded the log
    /// into a snapshot, a request whose vector lacks part of the snapshot's frontier, or one of
    /// wire 7 of another generation, is answered 409 "CRDT_REBOOTSTRAP_REQUIRED", and /bootstrap
    /// serves the snapshot in pages of `pageSize` documents with the log since as its tail. While
    /// `offline` every call answers 503.
    void serveReference(std::size_t pageSize = 100)
    {
        m_pageSize = pageSize;
        m_peer->responder = [this](const RecordedRequest &request) -> std::optional<FakeReply> {
            if (offline)
                return reply(503);
            const auto path = request.path();
            if (path != hello && path != delta && path != ack && path != bootstrap)
                return std::nullopt;
            if (path == ack)
                return reply(200, nlohmann::ordered_json::object());
            const auto body =
                nlohmann::ordered_json::parse(request.body.toStdString(), nullptr, false);
            if (!body.is_object())
                return reply(400, nlohmann::ordered_json{{"code", "validation"}});
            if (path == bootstrap)
                return bootstrapAnswer(body);
            if (path == delta && failHeld && failHeld(body)) {
                auto failure = reply(503);
                failure.hold = true;
                return failure;
            }
            if (const auto generation = rebootstrapDemanded(body))
                return reply(409, nlohmann::ordered_json{{"code", "CRDT_REBOOTSTRAP_REQUIRED"},
                                                         {"snapshot_generation", *generation}});
            return reply(200, referencePage(body, request));
        };
    }
    /// Folds the organisation's log into its snapshot (materialised documents and the frontier,
    /// per node the newest stamp folded in) under the next generation, and empties the log: a
    /// device that lacks a folded change can no longer get it change by change. False, changing
    /// nothing, when a logged change does not apply.
    bool compact(const std::string &orgId)
    {
        const auto previous = m_snapshots.find(orgId);
        auto snapshot = previous == m_snapshots.end() ? Snapshot{} : previous->second;
        for (const auto &change : logOf(orgId)) {
            auto entry = ChangeEntry::fromWireJson(change, true);
            if (!entry)
                return false;
            auto found = snapshot.documents.find(entry.value().documentId);
            if (found == snapshot.documents.end()) {
                const auto &e = entry.value();
                CrdtMeta meta{e.createdAt, e.createdAt,        e.entityId,
                              e.ownerId,   e.parentDocumentId, e.parentMap};
                found = snapshot.documents
                            .emplace(e.documentId, CrdtDocument(e.documentId, meta, e.documentType))
                            .first;
            }
            if (!applyCrdtOperationInPlace(found->second, entry.value()))
                return false;
            const auto hlc = entry.value().hlc.toString();
            const auto &node = entry.value().hlc.nodeId;
            if (!snapshot.frontier.contains(node) ||
                snapshot.frontier[node].get<std::string>() < hlc)
                snapshot.frontier[node] = hlc;
        }
        ++snapshot.generation;
        m_snapshots[orgId] = std::move(snapshot);
        m_logs[orgId].clear();
        return true;
    }
    /// The organisation's snapshot generation; 0 before its first `compact`.
    std::int64_t generationOf(const std::string &orgId) const
    {
        const auto it = m_snapshots.find(orgId);
        return it == m_snapshots.end() ? 0 : it->second.generation;
    }
    /// While set, every call answers 503 (the cloud is out of reach).
    bool offline = false;
    /// In reference mode, a delta whose body this matches is answered 503 without storing its
    /// changes, held back until `peer().releaseHeld()`: a push that fails late.
    std::function<bool(const nlohmann::ordered_json &body)> failHeld;
    /// In reference mode, whether the change is kept from the account of the request, as the
    /// cloud keeps from an account what its grants do not let it read; none serves everything.
    std::function<bool(const RecordedRequest &request, const nlohmann::ordered_json &change)>
        withholds;
    /// The node of every change each peer uploaded, per peer id.
    const std::map<std::string, std::vector<std::string>> &uploadedNodes() const
    {
        return m_uploadedNodes;
    }
    /// The changes logged for the organisation since its last `compact`, in arrival order.
    std::vector<nlohmann::ordered_json> logOf(const std::string &orgId) const
    {
        const auto it = m_logs.find(orgId);
        return it == m_logs.end() ? std::vector<nlohmann::ordered_json>{} : it->second;
    }
    /// How many changes `logOf` holds, without copying them.
    std::size_t logSizeOf(const std::string &orgId) const
    {
        const auto it = m_logs.find(orgId);
        return it == m_logs.end() ? 0 : it->second.size();
    }

    /// The paths in the order they were called.
    std::vector<std::string> calls() const
    {
        std::vector<std::string> paths;
        for (const auto &request : m_peer->requests())
            paths.push_back(request.path());
        return paths;
    }

private:
    nlohmann::ordered_json referencePage(const nlohmann::ordered_json &body,
                                         const RecordedRequest &request)
    {
        const auto orgId = text(body, "org_id");
        auto &log = m_logs[orgId];
        auto &keys = m_keys[orgId];
        if (const auto changes = body.find("changes"); changes != body.end() && changes->is_array())
            for (const auto &change : *changes) {
                if (!change.is_object())
                    continue;
                const auto hlc = text(change, "hlc");
                m_uploadedNodes[text(body, "peer_id")].push_back(nodeOf(hlc));
                if (keys.insert(hlc + '\0' + text(change, "document_id")).second) {
                    // The log keeps the plain change; a page of wire 7 tags it on the way out.
                    auto plain = change;
                    plain.erase("snapshot_generation");
                    log.push_back(std::move(plain));
                }
            }
        std::map<std::string, std::string> known;
        if (const auto vector = body.find("version_vector");
            vector != body.end() && vector->is_object())
            for (auto it = vector->begin(); it != vector->end(); ++it)
                if (it.value().is_string())
                    known[it.key()] = it.value().get<std::string>();
        // HLC texts of one node compare in clock order: the time and counter are zero-padded.
        // The log is walked by reference and its clock texts read once: every page of a first
        // sync walks the whole log, and copying it each time was most of what a walk-through's
        // sign-in cost the fake.
        struct Logged
        {
            const nlohmann::ordered_json *change;
            std::string hlc;
            std::string node;
        };
        std::vector<Logged> missing;
        std::vector<std::pair<std::string, std::string>> newest; // per node, in first-seen order
        std::map<std::string, std::size_t> newestAt;
        for (const auto &change : log) {
            auto hlc = text(change, "hlc");
            auto node = nodeOf(hlc);
            const auto [at, added] = newestAt.try_emplace(node, newest.size());
            if (added)
                newest.emplace_back(node, hlc);
            else if (newest[at->second].second < hlc)
                newest[at->second].second = hlc;
            const auto seen = known.find(node);
            if (seen == known.end() || seen->second < hlc)
                missing.push_back({&change, std::move(hlc), std::move(node)});
        }
        nlohmann::ordered_json vector = nlohmann::ordered_json::object();
        for (const auto &[node, hlc] : newest)
            vector[node] = hlc;
        std::stable_sort(missing.begin(), missing.end(),
                         [](const Logged &a, const Logged &b) { return a.hlc < b.hlc; });
        // How far this answer scanned the log: up to the page's last change, or the whole log
        // once nothing is left. What the account may not read is passed over, not served; the
        // device raises its cursor to the scanned vector, so it does not ask for it again.
        std::vector<nlohmann::ordered_json> served;
        nlohmann::ordered_json scanned = nlohmann::ordered_json::object();
        std::size_t walked = 0;
        for (; walked < missing.size() && served.size() < m_pageSize; ++walked) {
            const auto &[change, hlc, node] = missing[walked];
            if (!scanned.contains(node) || scanned[node].get<std::string>() < hlc)
                scanned[node] = hlc;
            if (!withholds || !withholds(request, *change))
                served.push_back(*change);
        }
        const bool more = walked < missing.size();
        if (!more)
            scanned = vector;
        const auto generation = generationOf(orgId);
        if (wireOf(body) == 7)
            for (auto &change : served)
                change["snapshot_generation"] = generation;
        // The snapshot's frontier stays in the vector after its changes left the log.
        if (const auto snapshot = m_snapshots.find(orgId); snapshot != m_snapshots.end())
            for (auto it = snapshot->second.frontier.begin(); it != snapshot->second.frontier.end();
                 ++it)
                if (!vector.contains(it.key()) ||
                    vector[it.key()].get<std::string>() < it.value().get<std::string>())
                    vector[it.key()] = it.value();
        auto page = helloPage(6);
        page["version_vector"] = vector;
        page["ack_required"] = !served.empty();
        page["changes"] = std::move(served);
        page["scanned_vector"] = scanned;
        page["has_more"] = more;
        page["snapshot_generation"] = generation;
        return page;
    }

    static int wireOf(const nlohmann::ordered_json &body)
    {
        const auto wire = body.find("wire_version");
        return wire != body.end() && wire->is_number_integer() ? wire->get<int>() : 0;
    }

    /// The generation a request must re-bootstrap to, or none when it may go on change by change.
    std::optional<std::int64_t> rebootstrapDemanded(const nlohmann::ordered_json &body) const
    {
        const auto snapshot = m_snapshots.find(text(body, "org_id"));
        if (snapshot == m_snapshots.end())
            return std::nullopt;
        const auto generation = snapshot->second.generation;
        const auto own = body.find("snapshot_generation");
        if (wireOf(body) == 7 && (own == body.end() || !own->is_number_integer() ||
                                  own->get<std::int64_t>() != generation))
            return generation;
        const auto vector = body.find("version_vector");
        const auto known = vector != body.end() && vector->is_object()
                               ? *vector
                               : nlohmann::ordered_json::object();
        for (auto it = snapshot->second.frontier.begin(); it != snapshot->second.frontier.end();
             ++it) {
            const auto seen = known.find(it.key());
            if (seen == known.end() || !seen->is_string() ||
                seen->get<std::string>() < it.value().get<std::string>())
                return generation;
        }
        return std::nullopt;
    }

    /// A page of the organisation's snapshot: `pageSize` documents from the cursor "p<index>" on
    /// (the first page without one), the log since the snapshot as the last page's tail.
    FakeReply bootstrapAnswer(const nlohmann::ordered_json &body) const
    {
        const auto orgId = text(body, "org_id");
        const auto snapshot = m_snapshots.find(orgId);
        if (snapshot == m_snapshots.end())
            return reply(404, nlohmann::ordered_json{{"code", "no_snapshot"}});
        std::size_t start = 0;
        if (const auto cursor = body.find("cursor"); cursor != body.end()) {
            const auto position = cursor->is_string() ? cursor->get<std::string>() : std::string{};
            if (position.size() < 2 || position.size() > 10 || position[0] != 'p' ||
                position.find_first_not_of("0123456789", 1) != std::string::npos)
                return reply(400, nlohmann::ordered_json{{"code", "bad_cursor"}});
            start = std::stoul(position.substr(1));
        }
        const auto &state = snapshot->second;
        // The checksum covers, in id order, each document's id, a NUL, its canonical text and a
        // line feed; the ids here are ASCII, so byte order is the UTF-16 order it asks for.
        QCryptographicHash digest(QCryptographicHash::Sha256);
        auto documents = nlohmann::ordered_json::array();
        std::size_t index = 0;
        for (const auto &[id, document] : state.documents) {
            const auto canonical = document.toJson(true).dump();
            digest.addData(QByteArray::fromStdString(id + '\0' + canonical + '\n'));
            if (index >= start && index < start + m_pageSize)
                documents.push_back(
                    {{"id", id}, {"type", document.type}, {"crdt_state_canonical", canonical}});
            ++index;
        }
        const bool more = start + m_pageSize < state.documents.size();
        nlohmann::ordered_json page = nlohmann::ordered_json::object();
        page["snapshot_generation"] = state.generation;
        page["snapshot_hash"] = digest.result().toHex().toStdString();
        page["snapshot_frontier"] = state.frontier;
        page["documents"] = std::move(documents);
        page["changes"] = nlohmann::ordered_json::array();
        if (!more) {
            const auto log = m_logs.find(orgId);
            if (log != m_logs.end())
                for (auto change : log->second) {
                    change["snapshot_generation"] = state.generation;
                    page["changes"].push_back(std::move(change));
                }
        } else {
            page["cursor"] = "p" + std::to_string(start + m_pageSize);
        }
        page["has_more"] = more;
        return reply(200, page);
    }

    /// An organisation's log folded up to its frontier.
    struct Snapshot
    {
        std::int64_t generation = 0;
        std::map<std::string, CrdtDocument> documents;
        nlohmann::ordered_json frontier = nlohmann::ordered_json::object();
    };

    std::size_t m_pageSize = 100;
    std::map<std::string, Snapshot> m_snapshots;
    std::map<std::string, std::vector<nlohmann::ordered_json>> m_logs;
    std::map<std::string, std::set<std::string>> m_keys;
    std::map<std::string, std::vector<std::string>> m_uploadedNodes;
};

} // namespace zavro::test
