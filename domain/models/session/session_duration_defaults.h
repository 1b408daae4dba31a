#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace zavro {

/// The default length of a session of a sport, in minutes.
struct SessionDurationDefaults
{
    /// Each slug trimmed and lower-cased (empty counts as none); the sport mode is looked up
    /// first, then the sport; 90 when neither is known.
    static std::int64_t expectedDurationMinutes(const std::optional<std::string> &sportSlug,
                                                const std::optional<std::string> &sportModeSlug);
};

} // namespace zavro
