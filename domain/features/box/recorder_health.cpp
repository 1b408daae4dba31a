/*
 * Reads the mode by exact, case-sensitive match, so "Pro" gives Community.
 */
#include "domain/features/box/recorder_health.h"

namespace zavro {

RecorderMode recorderModeFromWire(const std::optional<std::string> &text)
{
    return text && *text == "pro" ? RecorderMode::Pro : RecorderMode::Community;
}

} // namespace zavro
