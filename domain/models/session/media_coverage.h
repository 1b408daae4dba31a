#pragma once

#include "domain/models/session/media.h"

#include <chrono>
#include <vector>

namespace zavro {

/// How much time a set of recorded spans covers; the team pages show it as a session's covered
/// duration.
struct MediaCoverage
{
    /// The length of the union of the spans. A span without an end runs to `now`; spans that end
    /// at or before their start count for nothing; touching spans merge. (`union` itself is a
    /// reserved word.)
    static std::chrono::milliseconds
    unionOf(const std::vector<MediaInterval> &intervals,
            std::chrono::system_clock::time_point now = std::chrono::system_clock::now());
};

} // namespace zavro
