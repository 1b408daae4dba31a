#pragma once

#include "core/result/result.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zavro {

/// -1, 0 or 1 as `a` is older than, the same as or newer than `b`, by the first three dotted parts
/// read as integers; a missing or unreadable part is 0 ("1.2.3-beta" compares like "1.2.0") and a
/// fourth part is ignored.
int compareSemver(std::string_view a, std::string_view b);

/// The newest release of one desktop platform, as the release feed names it.
struct DesktopPlatformRelease
{
    std::string version;
    std::int64_t build = 0;
    /// The oldest version that may keep running without an update.
    std::optional<std::string> minVersion;

    bool operator==(const DesktopPlatformRelease &) const = default;

    /// Checks in this order, each a Validation failure: "platform block is not an object",
    /// `missing/invalid "version"`, `missing/invalid "build"`, `missing/invalid "url"`,
    /// `invalid "min_version"`.
    static Result<DesktopPlatformRelease> parse(const nlohmann::ordered_json &json);

    /// Newer than the running version, or the same version with a greater build.
    bool isNewerThan(std::int64_t runningBuild, std::string_view runningVersion) const;
    /// The running version is below `minVersion`.
    bool requiresUpdateFrom(std::string_view runningVersion) const;
};

/// The release feed file: one block per desktop platform, at least one present.
struct DesktopReleaseManifest
{
    std::optional<DesktopPlatformRelease> macos;
    std::optional<DesktopPlatformRelease> windows;

    bool operator==(const DesktopReleaseManifest &) const = default;

    /// "manifest is not an object", "manifest has no known platform block", or the failure of a
    /// block.
    static Result<DesktopReleaseManifest> parse(const nlohmann::ordered_json &json);
};

/// What an update check found.
struct AppUpdateStatus
{
    bool available = false;
    bool required = false;
    std::optional<DesktopPlatformRelease> release;
    /// Neither a fresh nor a cached manifest could be read.
    bool noManifest = false;

    bool operator==(const AppUpdateStatus &) const = default;
};

} // namespace zavro
