#pragma once

#include "domain/features/downloads/upload_progress.h"

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zavro {

/// Reads the cloud's upload progress answer leniently: an entry it cannot read is skipped and the
/// others keep their values; it never fails on content.
class UploadProgressWire
{
public:
    /// `data` of the body, one entry per session; not an object gives an empty map.
    static UploadProgressMap fromResponseBody(const nlohmann::ordered_json &body);
    /// None when the phase is unknown or the entry is not an object.
    static std::optional<UploadProgress> progressFromMap(const nlohmann::ordered_json &entry);
    /// "pending", "uploading", "uploaded", "failed" (Error), "excluded"; none for anything else.
    static std::optional<UploadPhase> phaseFromWire(std::optional<std::string_view> text);
};

} // namespace zavro
