#pragma once

#include "domain/features/box/zavro_box_state.h"

#include <string>

namespace zavro {

/// What one recording card of the box's recordings menu offers, derived on every build from the
/// recording and the user's rights on the connected box. The rights only hide controls: the box
/// decides.
struct BoxRecordingCard
{
    bool running = false;
    bool completeCloudCopy = false;
    bool showExclude = false;
    bool showDeleteOnBox = false;
    bool showDeleteEverywhere = false;
    bool showActionsMenu = false;
    bool showStop = false;

    bool operator==(const BoxRecordingCard &) const = default;
};

/// `canManage`: a box id is known and the user may manage that box; `mayManageCloudSync`: the
/// same for its cloud sync.
BoxRecordingCard boxRecordingCard(const BoxRecording &recording, bool canManage,
                                  bool mayManageCloudSync);

/// "10m 05s" for 605 seconds: whole minutes, then the rest as two-digit seconds.
std::string boxRecordingDurationText(std::chrono::milliseconds duration);

} // namespace zavro
