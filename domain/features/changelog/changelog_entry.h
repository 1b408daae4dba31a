#pragma once

#include "core/result/result.h"

#include <nlohmann/json_fwd.hpp>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace zavro {

/// The release notes of one app version, in German and English. Immutable value.
struct ChangelogEntry
{
    /// As received; not empty after trimming.
    std::string version;
    std::optional<std::chrono::system_clock::time_point> releasedAt;
    std::string bodyDe;
    std::string bodyEn;

    bool operator==(const ChangelogEntry &) const = default;

    /// German for exactly "de", English for any other code.
    const std::string &bodyForLanguage(std::string_view languageCode) const
    {
        return languageCode == "de" ? bodyDe : bodyEn;
    }

    /// Reads the answer's lower camel case keys: "releasedAt" is none when it is not a date-time;
    /// "version", "bodyDe" and "bodyEn" must be texts that are not blank, else a Decoding
    /// failure naming the key.
    static Result<ChangelogEntry> fromAnswer(const nlohmann::ordered_json &object);
};

} // namespace zavro

template <> struct std::hash<zavro::ChangelogEntry>
{
    std::size_t operator()(const zavro::ChangelogEntry &entry) const noexcept;
};
