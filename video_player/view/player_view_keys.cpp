/*
 * Builds the key of a speed menu item from the shared prefix and the speed's suffix; the QML
 * method only converts the result.
 */
#include "video_player/view/player_view_keys.h"

#include "video_player/controls/speed_and_colour_band.h"

namespace zavro {

std::string videoPlayerKeys::speedMenuItem(double speed)
{
    return speedMenuItemPrefix + playbackSpeedKeySuffix(speed);
}

QString VideoPlayerKeys::speedMenuItem(double speed) const
{
    return QString::fromStdString(videoPlayerKeys::speedMenuItem(speed));
}

} // namespace zavro

#include "moc_player_view_keys.cpp"
