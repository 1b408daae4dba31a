/*
 * Keeps the player's element keys as compile-time C strings and hands them to QML through a
 * singleton, so both languages look elements up by the same text. A fixed key passes from its
 * constant into a QString member and from there into a constant property. The key of a speed menu
 * item depends on the speed, so it is built on request by a function that QML reaches through an
 * invokable method. A new fixed key for QML therefore needs a constant, a member initialised from
 * it and a property.
 */
#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <string>

namespace zavro {

/// The keys of the player controls' elements: their object names, by which view tests and
/// screenshots find them. Spelled once here; QML reads them through `VideoPlayerKeys`.
namespace videoPlayerKeys {
inline constexpr const char *plainSeekBar = "video_player.plain_seek_bar";
inline constexpr const char *pinToggle = "video_player.seek_bar.pin_toggle";
inline constexpr const char *bookmarksToggle = "video_player.seek_bar.bookmarks_toggle";
inline constexpr const char *muteToggle = "video_player.seek_bar.mute_toggle";
inline constexpr const char *customControlSeparator =
    "video_player.seek_bar.custom_control_separator";
inline constexpr const char *speedButton = "video_player.speed_button";
// Only the first part of a key, so it has no property; the closing dot separates it from the
// suffix that speedMenuItem() appends.
inline constexpr const char *speedMenuItemPrefix = "video_player.speed_menu.item.";
inline constexpr const char *scrubHandle = "video_player.scrub_bar.play_pause";
inline constexpr const char *markerStartHandle = "video_player.marker.start_handle";
inline constexpr const char *markerEndHandle = "video_player.marker.end_handle";
inline constexpr const char *fastRewindForward = "video_player.fast_rewind.forward";
inline constexpr const char *fastRewindBackward = "video_player.fast_rewind.backward";

/// One item of the speed menu: the prefix and the speed with two decimals ("….item.0.25").
std::string speedMenuItem(double speed);
} // namespace videoPlayerKeys

/// The keys above for QML.
class VideoPlayerKeys : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString plainSeekBar MEMBER m_plainSeekBar CONSTANT)
    Q_PROPERTY(QString pinToggle MEMBER m_pinToggle CONSTANT)
    Q_PROPERTY(QString bookmarksToggle MEMBER m_bookmarksToggle CONSTANT)
    Q_PROPERTY(QString muteToggle MEMBER m_muteToggle CONSTANT)
    Q_PROPERTY(QString customControlSeparator MEMBER m_customControlSeparator CONSTANT)
    Q_PROPERTY(QString speedButton MEMBER m_speedButton CONSTANT)
    Q_PROPERTY(QString scrubHandle MEMBER m_scrubHandle CONSTANT)
    Q_PROPERTY(QString markerStartHandle MEMBER m_markerStartHandle CONSTANT)
    Q_PROPERTY(QString markerEndHandle MEMBER m_markerEndHandle CONSTANT)
    Q_PROPERTY(QString fastRewindForward MEMBER m_fastRewindForward CONSTANT)
    Q_PROPERTY(QString fastRewindBackward MEMBER m_fastRewindBackward CONSTANT)
public:
    using QObject::QObject;
    // Shares its name with the free function in videoPlayerKeys and forwards to it, so a key asked
    // for in QML equals the one built in C++.
    Q_INVOKABLE QString speedMenuItem(double speed) const;

private:
    // The properties are CONSTANT and have no change signal, so these members must hold their
    // final text from construction on. The implicit conversion reads the C string as UTF-8 and
    // would not compile under QT_NO_CAST_FROM_ASCII.
    QString m_plainSeekBar = videoPlayerKeys::plainSeekBar;
    QString m_pinToggle = videoPlayerKeys::pinToggle;
    QString m_bookmarksToggle = videoPlayerKeys::bookmarksToggle;
    QString m_muteToggle = videoPlayerKeys::muteToggle;
    QString m_customControlSeparator = videoPlayerKeys::customControlSeparator;
    QString m_speedButton = videoPlayerKeys::speedButton;
    QString m_scrubHandle = videoPlayerKeys::scrubHandle;
    QString m_markerStartHandle = videoPlayerKeys::markerStartHandle;
    QString m_markerEndHandle = videoPlayerKeys::markerEndHandle;
    QString m_fastRewindForward = videoPlayerKeys::fastRewindForward;
    QString m_fastRewindBackward = videoPlayerKeys::fastRewindBackward;
};

} // namespace zavro
