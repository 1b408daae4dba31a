#pragma once

#include "domain/features/box/guest_box_resolver.h"

#include "core/result/result.h"
#include "core/stream/stream.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace zavro {

/// The borrowed live streams, kept across restarts; their guest keys and share tokens live in
/// the secure store. Main thread only.
class GuestLiveRefRepository
{
public:
    /// A reference last seen longer ago than this is dropped at the next start.
    static constexpr std::chrono::hours staleAfter{24};

    virtual ~GuestLiveRefRepository() = default;
    virtual QCoro::Task<Result<std::vector<GuestLiveRef>>> getAll() = 0;
    virtual QCoro::Task<Result<std::vector<GuestLiveRef>>>
    getForSession(std::string ownSessionId) = 0;
    /// The session's references now and again after every change.
    virtual Stream<std::vector<GuestLiveRef>> watchForSession(std::string ownSessionId) = 0;
    /// Insert, or replace the reference with the same key.
    virtual QCoro::Task<Result<void>> save(GuestLiveRef ref) = 0;
    virtual QCoro::Task<Result<void>> remove(std::string boxHost, std::string boxSessionId,
                                             std::string ownSessionId) = 0;
    /// Deletes every reference last seen before `now` − 24 h, with its secrets; the count.
    virtual QCoro::Task<Result<std::int64_t>>
    removeStale(std::chrono::system_clock::time_point now) = 0;
};

} // namespace zavro
