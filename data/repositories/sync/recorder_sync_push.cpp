#include "data/repositories/sync/recorder_sync_push.h"

#include "data/repositories/sync/recorder_sync_connection.h"
#include "data/repositories/sync/recorder_sync_wire.h"
#include "data/repositories/sync/sync_payload_budget.h"

#include <QUuid>

namespace zavro {

using nlohmann::ordered_json;

namespace {

constexpr const char *pushPath = "/api/sync/push";
constexpr std::size_t listedRefusals = 5;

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

struct RecorderSyncPush::Refusal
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

RecorderSyncPush::RecorderSyncPush(RecorderSyncWire &wire, RecorderSyncConnection &connection)
    : m_wire(wire), m_connection(connection)
{}

Result<ordered_json> RecorderSyncPush::envelope(const std::vector<ChangeEntry> &changes, int wire)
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

QCoro::Task<Result<void>> RecorderSyncPush::push(std::vector<ChangeEntry> changes,
                                                 std::uint64_t generation)
{
    if (changes.empty() || !m_wire.isCurrent(generation) || m_connection.isWireOutdated())
        co_return Result<void>{};
    const int wire = m_wire.wireVersion();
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

QCoro::Task<Result<void>> RecorderSyncPush::pushBatch(std::vector<ChangeEntry> batch,
                                                      std::uint64_t generation)
{
    if (!m_wire.isCurrent(generation))
        co_return Result<void>{};
    const int wire = m_wire.wireVersion();
    auto body = envelope(batch, wire);
    if (!body)
        co_return body.failure();
    auto posting = m_wire.post(pushPath, wire, std::move(body).value());
    const auto reply = co_await std::move(posting);
    if (!m_wire.isCurrent(generation))
        co_return Result<void>{};
    if (reply.isSuccess()) {
        m_connection.markConnected();
        m_holds.release(recorderChangeKeys(batch));
        if (reply.body.is_object()) {
            const auto payload = reply.body.find("payload");
            if (payload != reply.body.end() && payload->is_object() && !m_messages.isClosed())
                m_messages.add(ordered_json{{"type", "sync:ack"}, {"payload", *payload}});
        }
        co_return Result<void>{};
    }
    if (m_wire.isUnsupportedCurrentWire(reply)) {
        m_wire.setWireVersion(4);
        auto again = push(std::move(batch), generation);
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
        m_connection.markWireOutdated();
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
            m_connection.markRejected(RecorderSyncRejection{401, reply.rejectionReason()});
            co_return reply.toFailure();
        }
    }
    const auto failure = reply.toFailure();
    m_log.warning("push failed", failure);
    m_connection.markDisconnected();
    co_return failure;
}

QCoro::Task<Result<void>> RecorderSyncPush::pushWithoutRefused(std::vector<ChangeEntry> batch,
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
