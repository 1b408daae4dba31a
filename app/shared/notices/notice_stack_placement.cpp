/*
 * Works out margins, width and bottom offset of the notice stack from plain numbers, with no
 * state.
 */
#include "app/shared/notices/notice_stack_placement.h"

#include <algorithm>

namespace zavro {

NoticeStackPlacement placeNoticeStack(double windowWidth, double bottomSafeArea,
                                      double maxBottomExtent, double maxEndExtent)
{
    constexpr double margin = 12;
    NoticeStackPlacement placement;
    placement.compact = windowWidth < noticeStackCompactBelow;
    // Example: 700 wide with 300 reserved leaves 376, so the inset is 300; 590 wide leaves 266,
    // below 280, so the reservation is ignored.
    placement.endInset =
        windowWidth - maxEndExtent - 2 * margin >= noticeStackMinimumRoom ? maxEndExtent : 0;
    placement.endMargin = placement.endInset + margin;
    placement.bottomOffset = std::max(bottomSafeArea, maxBottomExtent) + 8;
    if (placement.compact) {
        placement.startMargin = margin;
        placement.width = std::max(0.0, windowWidth - margin - placement.endMargin);
    } else {
        placement.width = noticeStackWidth;
    }
    return placement;
}

} // namespace zavro
