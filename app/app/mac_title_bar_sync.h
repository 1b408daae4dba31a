#pragma once

#include <QObject>
#include <QtQmlIntegration/qqmlintegration.h>

#include <cstdint>
#include <optional>

namespace zavro {

class MethodChannel;

/// The colour of the application bar in the light and in the dark theme (0xAARRGGBB): the
/// scheme's surface tone, which the app bar uses since it sets no colour of its own.
inline constexpr std::uint32_t lightAppBarColor = 0xFFF6FAFE;
inline constexpr std::uint32_t darkAppBarColor = 0xFF0F1417;

/// Keeps the host window's title bar the colour of the current theme's application bar: each
/// new colour goes to the host once over the window channel; a repeat of the colour sent last
/// sends nothing. Main thread only; the channel outlives it.
class MacTitleBarSync : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(TitleBarSync)
    QML_UNCREATABLE("the App makes its title-bar sync")
public:
    explicit MacTitleBarSync(MethodChannel &windowChannel, QObject *parent = nullptr);

    /// The application-bar colour of the theme now in use.
    static std::uint32_t appBarColor(bool dark)
    {
        return dark ? darkAppBarColor : lightAppBarColor;
    }

    /// Called on every change of the theme; sends the colour when it differs from the last one.
    Q_INVOKABLE void syncTheme(bool dark) { syncColor(appBarColor(dark)); }
    void syncColor(std::uint32_t argb);

private:
    MethodChannel &m_channel;
    std::optional<std::uint32_t> m_lastSent;
};

} // namespace zavro
