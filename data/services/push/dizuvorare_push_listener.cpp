/*
 * Routes each event of a push channel by its name and turns it into work for the sync manager or
 * the upload bus. A delta is checked, logged and handed to the manager as a list of changes; a
 * pull hint, or a delta in a wire form not accepted here, starts a full sync round instead. Both
 * run as coroutines in m_tasks, so an event handler returns before the work is done. The manager
 * and the bus may be null, and events are then still checked and logged.
 */
#include "data/services/push/dizuvorare_push_listener.h"

#include "domain/features/downloads/upload_progress_bus.h"
#include "domain/features/sync/sync_manager.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <set>

namespace zavro {

using nlohmann::ordered_json;

namespace {

/// A payload value as the logs show it: a text as it is, anything else as JSON, "?" when absent.
std::string shown(const ordered_json &data, const char *key)
{
    if (!data.is_object())
        return "?";
    const auto it = data.find(key);
    if (it == data.end() || it->is_null())
        return "?";
    return it->is_string() ? it->get<std::string>() : it->dump();
}

// A status outside the four known words reads as Pending instead of being refused.
UploadPhase phaseOf(const std::string &status)
{
    if (status == "uploading")
        return UploadPhase::Uploading;
    if (status == "uploaded")
        return UploadPhase::Uploaded;
    if (status == "failed")
        return UploadPhase::Error;
    if (status == "excluded")
        return UploadPhase::Excluded;
    return UploadPhase::Pending;
}

std::optional<std::int64_t> integerOf(const ordered_json &data, const char *key)
{
    const auto it = data.find(key);
    if (it == data.end() || !it->is_number())
        return std::nullopt;
    if (it->is_number_float()) {
        // A peer may send any real; only a finite one in range becomes a count.
        const double value = it->get<double>();
        // Written as a negated range so that NaN is turned away too. The bounds lie inside the
        // 64-bit range, which keeps the cast defined; it cuts the fraction, so 3.7 gives 3.
        if (!(value > -9.0e18 && value < 9.0e18))
            return std::nullopt;
        return static_cast<std::int64_t>(value);
    }
    // The JSON parser stores non-negative integers as unsigned, so one above INT64_MAX is capped
    // there instead of wrapping to a negative count.
    return it->is_number_unsigned() ? static_cast<std::int64_t>(std::min<std::uint64_t>(
                                          it->get<std::uint64_t>(), std::uint64_t(INT64_MAX)))
                                    : it->get<std::int64_t>();
}

// Takes its arguments by value: handleDelta returns while this coroutine is suspended, and
// references to its locals would dangle. A failed apply is only logged, with no retry from here.
QCoro::Task<> deliver(std::shared_ptr<SyncManager> manager, std::vector<ordered_json> changes,
                      std::optional<std::string> channelEntityId, std::optional<std::string> orgId,
                      ZavroLogger log)
{
    auto applied = co_await manager->processRemoteChanges(
        std::move(changes), std::move(channelEntityId), std::move(orgId));
    if (!applied)
        log.warning("applying a pushed sync delta failed", applied.failure());
}

// The manager is held by value so that it lives until the round it runs is over.
QCoro::Task<> syncNow(std::shared_ptr<SyncManager> manager)
{
    co_await manager->syncNow();
}

} // namespace

DizuvorarePushListener::DizuvorarePushListener(std::shared_ptr<ReverbPushChannel> channel,
                                               std::optional<std::string> orgId,
                                               std::shared_ptr<SyncManager> manager,
                                               std::shared_ptr<UploadProgressBus> uploads,
                                               std::optional<std::string> channelEntityId)
    : m_channel(std::move(channel)), m_orgId(std::move(orgId)),
      m_channelEntityId(std::move(channelEntityId)), m_manager(std::move(manager)),
      m_uploads(std::move(uploads))
{}

DizuvorarePushListener::~DizuvorarePushListener()
{
    // Cancelled before the tasks are closed, so that no event can start work in a closed set.
    m_events.cancel();
    m_tasks.close();
}

QCoro::Task<> DizuvorarePushListener::start()
{
    co_await m_channel->connect();
    // Reached only once connect has returned, so a connect that throws leaves no subscription
    // behind.
    m_events = m_channel->events().listen(
        [this](const PushEvent &event) { onEvent(event); },
        [this](std::exception_ptr) { m_log.warning("push channel error"); });
    m_log.info("dizuvorare push listener started");
}

QCoro::Task<> DizuvorarePushListener::stop()
{
    m_events.cancel();
    co_await m_channel->disconnect();
}

void DizuvorarePushListener::onEvent(const PushEvent &event)
{
    const auto &name = event.name;
    const auto &data = event.data;
    // The name is matched by its prefix only; the status itself is read from the payload.
    if (name.starts_with("video:status:")) {
        handleVideoStatus(data);
    } else if (name == "sync:delta") {
        handleDelta(data);
    } else if (name == "sync:delta.v6") {
        // Compared as a number, so 6 and 6.0 both pass while the text "6" or a missing version
        // leads to the catch-up.
        const auto wire = data.is_object() ? data.find("wire_version") : data.end();
        if (data.is_object() && wire != data.end() && wire->is_number() &&
            wire->get<double>() == 6.0) {
            handleDelta(data);
        } else {
            // The catch-up fetches the same changes in the client's own wire form.
            m_log.warning(
                "discarding sync:delta.v6 without exact wire_version 6; requesting HTTP catch-up");
            catchUp();
        }
    } else if (name == "sync:pull-hint") {
        m_log.info("pull hint (" + shown(data, "reason") + ", " + shown(data, "change_count") +
                   " changes) — requesting HTTP catch-up");
        catchUp();
    } else if (name == "scene:created" || name == "scene:updated" || name == "scene:deleted" ||
               name == "clock:event" || name == "collection:updated") {
        // These events are only logged. An absent scene_id is shown as "?", which makes the
        // collection's id the next choice.
        auto id = shown(data, "scene_id");
        if (id == "?")
            id = shown(data, "collection_id");
        m_log.debug("received " + name + " for " + id);
    } else {
        m_log.debug("ignoring unknown event " + name);
    }
}

void DizuvorarePushListener::catchUp()
{
    // Without a manager a hint ends as a log line.
    if (m_manager)
        m_tasks.start(syncNow(m_manager));
}

void DizuvorarePushListener::handleDelta(const ordered_json &data)
{
    const auto list = data.is_object() ? data.find("changes") : data.end();
    if (!data.is_object() || list == data.end() || !list->is_array()) {
        m_log.warning("sync delta without changes list");
        return;
    }
    std::vector<ordered_json> changes;
    std::vector<std::string> documents;
    std::set<std::string> seen;
    for (const auto &change : *list) {
        // An entry that is no object is left out without rejecting the rest of the delta.
        if (!change.is_object())
            continue;
        changes.push_back(change);
        const auto id = change.find("document_id");
        // Names each document once, in order of first appearance, for the log line only: changes
        // to a, b and a give count=3 and docs=a,b. A change without a text document_id is still
        // delivered.
        if (id != change.end() && id->is_string() && seen.insert(id->get<std::string>()).second)
            documents.push_back(id->get<std::string>());
    }
    std::string docs;
    for (const auto &id : documents)
        docs += (docs.empty() ? "" : ",") + id;
    // Logged before the hand-over, because changes is moved from below.
    m_log.info("LATENCY remote-push count=" + std::to_string(changes.size()) + " source=" +
               shown(data, "source") + " pushed_at=" + shown(data, "pushed_at") + " docs=" + docs);
    if (m_manager)
        m_tasks.start(deliver(m_manager, std::move(changes), m_channelEntityId, m_orgId, m_log));
}

void DizuvorarePushListener::handleVideoStatus(const ordered_json &data)
{
    const auto text = [&](const char *key) {
        const auto it = data.is_object() ? data.find(key) : data.end();
        return data.is_object() && it != data.end() && it->is_string();
    };
    // Past this guard the payload is an object with all three texts. The const operator[] used
    // below depends on that, as it has no defined result for a missing key.
    if (!text("video_id") || !text("session_id") || !text("status")) {
        m_log.warning("video:status:* without video_id/session_id/status: " + data.dump());
        return;
    }
    UploadProgress progress;
    progress.phase = phaseOf(data["status"].get<std::string>());
    progress.segmentsUploaded = integerOf(data, "segments_uploaded").value_or(0);
    // Stays empty when the total is absent, so an unknown total differs from zero, while a missing
    // uploaded count reads as 0.
    progress.segmentsTotal = integerOf(data, "segments_total");
    // A numeric share is held within 0 and 1, so 1.7 becomes 1.0. Without one the phase decides:
    // an uploaded video counts as complete and any other as not begun.
    const auto share = data.find("progress");
    if (share != data.end() && share->is_number())
        progress.progress = std::clamp(share->get<double>(), 0.0, 1.0);
    else
        progress.progress = progress.phase == UploadPhase::Uploaded ? 1.0 : 0.0;
    if (m_uploads)
        m_uploads->update(data["video_id"].get<std::string>(),
                          data["session_id"].get<std::string>(), progress);
}

} // namespace zavro
