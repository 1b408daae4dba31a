#pragma once

#include "domain/models/playback/local_playback_endpoint.h"
#include "domain/models/playback/playback_enums.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace zavro {

/// The renderer as the playback coordinator drives it. Every call carries the generation it
/// belongs to, so the renderer can ignore stale ones. Main thread only.
class PlaybackEnginePort
{
public:
    virtual ~PlaybackEnginePort() = default;
    virtual QCoro::Task<> open(std::int64_t generation, PlaybackIntent intent, std::string uri,
                               std::optional<PlaylistViewOrigin> viewOrigin) = 0;
    virtual QCoro::Task<> seek(std::chrono::microseconds position, std::int64_t generation) = 0;
    virtual QCoro::Task<> play(std::int64_t generation) = 0;
    virtual QCoro::Task<> pause(std::int64_t generation) = 0;
    /// Marks every older generation stale.
    virtual void supersede(std::int64_t generation) = 0;
    virtual QCoro::Task<> close(std::int64_t generation) = 0;
    /// The position in the whole track of a position the renderer reports.
    virtual std::chrono::microseconds
    sourcePositionForEnginePosition(std::chrono::microseconds position) const = 0;
};

} // namespace zavro
