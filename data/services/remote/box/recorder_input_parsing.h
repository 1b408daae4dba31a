#pragma once

#include "domain/features/recorder_setup/recorder_input_records.h"

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <vector>

namespace zavro {

// Readers of the box's remote-control answers. A value that is not a list reads as an empty
// list; entries that are not objects or miss a required key are skipped; a present key of the
// wrong type where the box promises one ("strict") makes the whole answer none.

std::optional<std::vector<RecorderInputProfile>>
parseRecorderInputProfiles(const nlohmann::ordered_json &answer);
std::optional<std::vector<RecorderInputAction>>
parseRecorderInputActions(const nlohmann::ordered_json &answer);
std::optional<RecorderInputDevicesSnapshot>
parseRecorderInputDevices(const nlohmann::ordered_json &answer);
std::optional<RecorderInputLearnEvents>
parseRecorderInputLearnEvents(const nlohmann::ordered_json &answer);

} // namespace zavro
