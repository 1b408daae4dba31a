#pragma once

#include <string>

namespace zavro {

/// The version and build number of this build.
struct PackageInfo
{
    std::string version;
    /// Text as the build gives it; not necessarily a number.
    std::string buildNumber;

    /// The project version and the build-number setting compiled into this build.
    static PackageInfo fromBuild();
    bool operator==(const PackageInfo &) const = default;
};

} // namespace zavro
