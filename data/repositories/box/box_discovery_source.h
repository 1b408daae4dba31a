#pragma once

#include "core/stream/stream.h"
#include "domain/features/box/recorder_health.h"

#include <optional>
#include <string>

namespace zavro {

struct DiscoveryRoundResult;

/// What the box link's owner needs of discovery: the rounds, an immediate round, the box the
/// rounds settled on, and the boxes whose LAN sync was refused. Main thread only.
class BoxDiscoverySource
{
public:
    virtual ~BoxDiscoverySource() = default;
    /// Replays the latest round; discovery runs while somebody listens.
    virtual Stream<DiscoveryRoundResult> watch() = 0;
    virtual void kick() = 0;
    virtual const std::optional<RecorderHealth> &cachedHealth() const = 0;
    /// The ids of boxes that refused this client's LAN sync; no replay.
    virtual Stream<std::string> rejections() const = 0;
    virtual bool isRejected(const RecorderHealth &health) = 0;
    /// Demotes a box whose LAN sync refused this client at `version`, until it reports another.
    virtual void rejectRecorder(const std::string &recorderId, const std::string &version) = 0;
    /// True when the account may not use the box, and when that cannot be told.
    virtual bool isForeignToSession(const RecorderHealth &health) const = 0;
};

} // namespace zavro
