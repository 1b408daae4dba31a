#pragma once

#include <chrono>
#include <optional>

namespace zavro {

/// Where a seek lands while no source of a live video answers.
struct ArchiveLanding
{
    std::chrono::milliseconds position{0};
    /// The target lay at or past the reachable end and was pulled back before it.
    bool clamped = false;
    bool operator==(const ArchiveLanding &) const = default;
};

/// None when no archive is loaded (a reachable end below 1 µs); a target more than 500 ms before
/// the reachable end as it is (not below 0); else 500 ms before the reachable end (not below 0).
std::optional<ArchiveLanding> seekWithoutLiveSource(std::chrono::microseconds reachableEnd,
                                                    std::chrono::milliseconds target);

/// A seek into a growing archive viewed as VOD at or past its loaded end opens it again first.
bool growingArchiveSeekReopens(std::chrono::milliseconds reachableEnd, bool growing, bool live,
                               std::chrono::milliseconds target);

} // namespace zavro
