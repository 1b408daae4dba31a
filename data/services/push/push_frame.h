#pragma once

#include "core/result/result.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace zavro {

/// One text frame of the push protocol: a JSON object whose "event" is a string.
struct PushFrame
{
    std::string event;
    /// "channel" when it is a string.
    std::optional<std::string> channel;
    /// The whole frame.
    nlohmann::ordered_json message;
};

/// Reads a text frame from the push server. A text that is no JSON (or breaks the reader's
/// bounds) fails; a JSON value that is not an object, or whose "event" is not a string, gives
/// none: such frames are ignored.
Result<std::optional<PushFrame>> parsePushFrame(std::string_view text);

/// The "data" of a frame as a map: an object as it is; a non-empty string holding a JSON object
/// parsed; anything else an empty map. A string that is no JSON fails (the caller warns and goes
/// on with an empty map).
Result<nlohmann::ordered_json> pushFrameData(const nlohmann::ordered_json &message);

} // namespace zavro
