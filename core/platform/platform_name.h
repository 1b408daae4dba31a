#pragma once

#include <string_view>

namespace zavro {

/// The platform this build runs on, as the user agent names it.
#if defined(__APPLE__)
inline constexpr std::string_view platformName = "macos";
#elif defined(__linux__)
inline constexpr std::string_view platformName = "linux";
#else
#error "Zavro builds for macOS and Linux only"
#endif

/// Both supported platforms are desktops: wherever behaviour differs between desktop and mobile,
/// Linux takes the desktop path just as macOS does.
inline constexpr bool platformIsDesktop = true;

} // namespace zavro
