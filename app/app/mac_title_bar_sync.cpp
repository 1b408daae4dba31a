#include "app/app/mac_title_bar_sync.h"

#include "app/shared/channels/window_channel.h"

namespace zavro {

MacTitleBarSync::MacTitleBarSync(MethodChannel &windowChannel, QObject *parent)
    : QObject(parent), m_channel(windowChannel)
{}

void MacTitleBarSync::syncColor(std::uint32_t argb)
{
    if (m_lastSent == argb)
        return;
    // Remembered before the call: a host without a handler leaves the title bar as it is, and
    // the colour is sent again only when it changes.
    m_lastSent = argb;
    WindowChannel(m_channel).setTitleBarColor(argb);
}

} // namespace zavro

#include "moc_mac_title_bar_sync.cpp"
