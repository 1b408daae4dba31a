#pragma once

#include "domain/models/playback/playback_enums.h"

#include <compare>
#include <functional>
#include <string>

namespace zavro {

/// What the viewer selected: a camera (all its recordings form one chain) or one stand-alone
/// track. Text form "<kind member name>:<id>" (no parser).
struct TrackSelectionKey
{
    TrackSelectionKind kind = TrackSelectionKind::StandaloneTrack;
    std::string id;

    std::string toString() const { return std::string{memberName(kind)} + ":" + id; }

    bool operator==(const TrackSelectionKey &) const = default;
    /// Camera keys first (declaration order), then by id.
    std::strong_ordering operator<=>(const TrackSelectionKey &) const = default;
};

} // namespace zavro

template <> struct std::hash<zavro::TrackSelectionKey>
{
    std::size_t operator()(const zavro::TrackSelectionKey &key) const noexcept
    {
        return std::hash<std::string>{}(key.id) * 31 + static_cast<std::size_t>(key.kind);
    }
};
