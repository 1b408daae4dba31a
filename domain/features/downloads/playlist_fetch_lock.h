#pragma once

#include "core/async/shared_outcome.h"
#include "domain/models/download/download_records.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace zavro {

/// Completion of the last holder of each playlist's lock, shared by every engine of the process:
/// a second engine built while the first still fetches must wait for it too.
using PlaylistLockTable = std::map<MediaFormatKey, std::shared_ptr<SharedOutcome<bool>>>;
inline PlaylistLockTable &playlistLocks()
{
    static PlaylistLockTable table;
    return table;
}

inline bool isPlaylistLocked(const std::string &mediaId, const std::string &formatType)
{
    return playlistLocks().count(MediaFormatKey::of(mediaId, formatType)) > 0;
}

/// Runs `action` once every earlier holder of the playlist's lock is done; holders of one key run
/// in the order they arrived, whichever spelling of the format they use.
template <typename T>
QCoro::Task<T> withPlaylistFetchLock(std::string mediaId, std::string formatType,
                                     std::function<QCoro::Task<T>()> action)
{
    auto &table = playlistLocks();
    const auto key = MediaFormatKey::of(mediaId, formatType);
    std::shared_ptr<SharedOutcome<bool>> previous;
    if (const auto it = table.find(key); it != table.end())
        previous = it->second;
    auto mine = std::make_shared<SharedOutcome<bool>>();
    table[key] = mine;
    const auto release = [key, mine] {
        mine->complete(true);
        auto &locks = playlistLocks();
        if (const auto it = locks.find(key); it != locks.end() && it->second == mine)
            locks.erase(it);
    };
    if (previous) {
        auto waiting = SharedOutcome<bool>::wait(previous);
        co_await std::move(waiting);
    }
    try {
        auto acting = action();
        T result = co_await std::move(acting);
        release();
        co_return result;
    } catch (...) {
        release();
        throw;
    }
}

} // namespace zavro
