/*
 * Decides where a seek lands without a live source and when a growing archive is reopened, from
 * the arguments alone.
 */
#include "video_player/controller/archive_rules.h"

#include <algorithm>

namespace zavro {

using std::chrono::milliseconds;

namespace {

constexpr auto archiveEndBackOff = milliseconds{500};

} // namespace

std::optional<ArchiveLanding> seekWithoutLiveSource(std::chrono::microseconds reachableEnd,
                                                    milliseconds target)
{
    if (reachableEnd < std::chrono::microseconds{1})
        return std::nullopt;
    const auto end = std::chrono::duration_cast<milliseconds>(reachableEnd);
    // With an end of 10,000 ms, a target of 9,499 stays, while 9,500 and above land on 9,500 as
    // clamped.
    if (target < end - archiveEndBackOff)
        return ArchiveLanding{std::max(target, milliseconds{0}), false};
    // An archive of 300 ms would give -200, so it lands on 0.
    return ArchiveLanding{std::max(end - archiveEndBackOff, milliseconds{0}), true};
}

bool growingArchiveSeekReopens(milliseconds reachableEnd, bool growing, bool live,
                               milliseconds target)
{
    return !live && growing && target >= reachableEnd;
}

} // namespace zavro
