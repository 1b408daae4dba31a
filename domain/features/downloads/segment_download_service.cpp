/*
 * Marks a playlist's size refusal inside the failure's support data, so it is told apart from
 * other Decoding failures, and runs a request's stop callbacks at most once each.
 */
#include "domain/features/downloads/segment_download_service.h"

#include <nlohmann/json.hpp>

namespace zavro {

namespace {

/// The support data's key that marks a playlist refused for its size.
constexpr const char *refusedForSizeKey = "playlistRefusedForSize";

} // namespace

Failure playlistRefusedForSize(std::string message)
{
    return Failure::decoding(std::move(message)).withSupportData({{refusedForSizeKey, true}});
}

bool isPlaylistRefusedForSize(const Failure &failure)
{
    // A Decoding failure without the mark is an ordinary one, so kind and mark must both match.
    const auto *data = failure.supportData();
    if (failure.kind() != FailureKind::Decoding || !data || !data->is_object())
        return false;
    const auto marked = data->find(refusedForSizeKey);
    return marked != data->end() && *marked == true;
}

void SegmentRequestCancellation::cancel(std::string reason)
{
    if (m_reason)
        return;
    // Set before the callbacks run: one that cancels again returns at once.
    m_reason = std::move(reason);
    // A callback may remove others or itself; run a copy.
    const auto callbacks = std::move(m_callbacks);
    m_callbacks.clear();
    for (const auto &[id, callback] : callbacks)
        callback();
}

int SegmentRequestCancellation::onCancel(std::function<void()> callback)
{
    const int id = ++m_nextId;
    // The callback is not stored here, so the returned id removes nothing.
    if (m_reason) {
        callback();
        return id;
    }
    m_callbacks.emplace(id, std::move(callback));
    return id;
}

void SegmentRequestCancellation::removeCallback(int id)
{
    m_callbacks.erase(id);
}

} // namespace zavro
