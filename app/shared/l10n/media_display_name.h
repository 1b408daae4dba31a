#pragma once

#include <QString>

#include <string_view>

namespace zavro {

/// The name a video is shown under: its camera's name, or the translated "Recording" for a
/// video whose camera has none (stored as the untranslated fallback name). Main thread.
QString mediaDisplayName(std::string_view storedName);

} // namespace zavro
