#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zavro {

/// One video of a session that another organisation shared into the inbox.
struct ImportedSessionVideo
{
    std::string id;
    std::chrono::system_clock::time_point startedAt;
    std::optional<std::string> cameraName;
    std::optional<std::int64_t> durationSeconds;
    std::optional<std::string> hlsUrl;

    bool operator==(const ImportedSessionVideo &) const = default;
};

/// A session that another organisation shared with the user, as the inbox stores it.
struct ImportedSession
{
    std::string sessionName;
    std::chrono::system_clock::time_point sessionDate;
    std::string sport;
    std::optional<std::string> sourceCreator;
    /// In stored order.
    std::vector<ImportedSessionVideo> videos;

    bool operator==(const ImportedSession &) const = default;
};

} // namespace zavro
