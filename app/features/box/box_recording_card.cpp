#include "app/features/box/box_recording_card.h"

#include <cstdio>

namespace zavro {

BoxRecordingCard boxRecordingCard(const BoxRecording &recording, bool canManage,
                                  bool mayManageCloudSync)
{
    BoxRecordingCard card;
    card.running = recording.type == BoxRecordingType::Live && !recording.abortedAt;
    card.completeCloudCopy = recording.uploadStatus == "uploaded";
    card.showExclude = mayManageCloudSync && !recording.uploadExcluded && !card.running;
    card.showDeleteOnBox = canManage && !card.running;
    card.showDeleteEverywhere = card.showDeleteOnBox && mayManageCloudSync;
    card.showActionsMenu = card.showExclude || card.showDeleteOnBox;
    card.showStop = card.running && canManage;
    return card;
}

std::string boxRecordingDurationText(std::chrono::milliseconds duration)
{
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(duration).count();
    const auto whole = seconds < 0 ? 0 : seconds;
    char text[48];
    std::snprintf(text, sizeof text, "%lldm %02llds", static_cast<long long>(whole / 60),
                  static_cast<long long>(whole % 60));
    return text;
}

} // namespace zavro
