#pragma once

#include <string>

namespace zavro {

enum class ThemeMode { System, Light, Dark };

/// The device's settings as far as the shell reads them.
struct AppSettings
{
    /// "de" or "en".
    std::string language = "de";
    ThemeMode themeMode = ThemeMode::System;
    bool debugEnabled = false;
    bool allowPlaybackOnMobileData = false;
    bool operator==(const AppSettings &) const = default;
};

} // namespace zavro
