#pragma once

#include "core/stream/stream.h"
#include "domain/features/box/recorder_health.h"

#include <exception>
#include <functional>
#include <optional>
#include <string>

namespace zavro {

/// What the sync engine needs of the box discovery: its rounds, its judgement of a box against the
/// signed-in account, and its demotion of a box version that refused this client. Main thread.
class RecorderDiscoveryFeed
{
public:
    virtual ~RecorderDiscoveryFeed() = default;

    /// Calls `onRound` with each round's box, none when a round found none; a feed that remembers
    /// its latest round hands it over first. An error does not end the subscription.
    [[nodiscard]] virtual Subscription
    listenRounds(std::function<void(const std::optional<RecorderHealth> &)> onRound,
                 std::function<void(std::exception_ptr)> onError) = 0;
    /// Whether the box serves none of the signed-in account's organisations; a check that cannot
    /// decide answers true.
    virtual bool isForeignToSession(const RecorderHealth &health) const = 0;
    /// Demotes the box while it runs `version`: its LAN sync refused this client.
    virtual void rejectRecorder(const std::string &recorderId, const std::string &version) = 0;
};

} // namespace zavro
