#pragma once

#include <cstdint>

namespace zavro {

class MethodChannel;

/// The App's side of the window channel "zavro/window": it tells the host the colour of its app
/// bar, which shows through the main window's transparent title bar.
class WindowChannel
{
public:
    static constexpr const char *name = "zavro/window";

    explicit WindowChannel(MethodChannel &channel) : m_channel(channel) {}

    /// `argb` in ARGB32 layout. Fire and forget: a host without the method changes nothing.
    void setTitleBarColor(std::uint32_t argb);

private:
    MethodChannel &m_channel;
};

} // namespace zavro
