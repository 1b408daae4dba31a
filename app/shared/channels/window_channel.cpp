#include "app/shared/channels/window_channel.h"

#include "app/shared/channels/method_channel.h"

#include <QVariantMap>

namespace zavro {

void WindowChannel::setTitleBarColor(std::uint32_t argb)
{
    // The reply is not awaited: the title bar is cosmetic and the next theme change sends again.
    (void)m_channel.invokeMethod("setTitleBarColor",
                                 QVariantMap{{QStringLiteral("color"), qint64{argb}}});
}

} // namespace zavro
