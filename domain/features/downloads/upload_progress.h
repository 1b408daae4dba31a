#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zavro {

/// How far the upload of a session's recordings to the cloud is.
enum class UploadPhase { Pending, Uploading, Uploaded, Error, Excluded };

/// One session's upload state as the cloud reports it. Immutable value.
struct UploadProgress
{
    UploadPhase phase = UploadPhase::Pending;
    /// 0.0 to 1.0.
    double progress = 0.0;
    std::int64_t segmentsUploaded = 0;
    std::optional<std::int64_t> segmentsTotal;

    bool operator==(const UploadProgress &) const = default;
};

/// Session id to upload state, in the order the cloud answered; a session without a figure is
/// absent.
using UploadProgressMap = std::vector<std::pair<std::string, UploadProgress>>;

} // namespace zavro
