#pragma once

namespace zavro {

/// Where the notice stack sits in a window: anchored at the end edge and the bottom.
struct NoticeStackPlacement
{
    /// Below 600 the stack spans the window from the start edge.
    bool compact = false;
    /// The end reservation the stack keeps clear, 0 when it ignores them.
    double endInset = 0;
    /// Distance of the stack from the end edge: the end inset plus 12.
    double endMargin = 12;
    /// Distance from the start edge; only a compact stack has one.
    double startMargin = 0;
    double width = 380;
    /// Distance of the stack's bottom from the window's bottom edge.
    double bottomOffset = 8;
    bool operator==(const NoticeStackPlacement &) const = default;
};

inline constexpr double noticeStackWidth = 380;
inline constexpr double noticeStackCompactBelow = 600;
inline constexpr double noticeStackMinimumRoom = 280;

/// The stack's place in a window `windowWidth` wide: end reservations are kept clear only while
/// at least 280 remain beside them (24 of margins counted); the bottom offset is the larger of
/// the safe area and the bottom reservations, plus 8.
NoticeStackPlacement placeNoticeStack(double windowWidth, double bottomSafeArea,
                                      double maxBottomExtent, double maxEndExtent);

} // namespace zavro
