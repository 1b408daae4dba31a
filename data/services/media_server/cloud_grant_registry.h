#pragma once

#include "core/async/task_set.h"
#include "core/async/timer_source.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zavro {

enum class GrantPurpose { Playback, Download };
const char *memberName(GrantPurpose purpose);

/// Signed cloud URLs ("grants") per video and purpose: at most one load per key at a time, each
/// cached for its lifetime, all forgotten when the sign-in token changes. A grant loaded under an
/// older token is never cached. Main thread only; one per process.
class CloudGrantRegistry
{
public:
    /// Answers the signed URL of a video, or none when the cloud gave none.
    using Loader = std::function<QCoro::Task<std::optional<std::string>>(std::string trackId)>;
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    static constexpr auto playbackLifetime = std::chrono::seconds{13800};
    /// In effect a download grant does not expire.
    static constexpr auto downloadLifetime = std::chrono::seconds{3153600000LL};
    static constexpr auto loadTimeout = std::chrono::seconds{30};

    /// The clock and timers default to the system's; tests pass virtual ones.
    CloudGrantRegistry(Loader download, Loader playback, Clock clock = {},
                       std::shared_ptr<TimerSource> timers = {});
    ~CloudGrantRegistry();
    CloudGrantRegistry(const CloudGrantRegistry &) = delete;
    CloudGrantRegistry &operator=(const CloudGrantRegistry &) = delete;

    /// The cached grant while it lives, else the running load of the key, else a new load bounded
    /// by 30 s. An answer without a scheme, a time-out or a loader error caches nothing; a
    /// loader error reaches every caller of that load.
    QCoro::Task<std::optional<std::string>> resolve(std::string trackId, GrantPurpose purpose);
    /// Forgets the cached playback grant (an upstream refused it) and resolves again.
    QCoro::Task<std::optional<std::string>> renew(std::string trackId);
    /// The cached, unexpired download grant; never loads.
    std::optional<std::string> peek(const std::string &trackId) const;
    void invalidate(const std::string &trackId);
    /// The sign-in token changed: empties the cache and the running loads; loads still running
    /// start over when they complete.
    void authTokenRotated();

    struct Core;

private:
    std::shared_ptr<Core> m_core;
};

} // namespace zavro
