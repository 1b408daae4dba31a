/*
 * Reads the release feed and decides whether a release is newer than the running version or
 * required. DesktopReleaseManifest::parse hands each platform block to
 * DesktopPlatformRelease::parse, and a failure at any step becomes the result of the whole read.
 * Both version decisions rest on compareSemver, which reads unreadable parts as 0 and so never
 * fails.
 */
#include "domain/features/app_update/desktop_release_manifest.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cctype>
#include <charconv>

namespace zavro {

namespace {

// The whole part must be a number once outer spaces are gone: " 12 " gives 12, while "3-beta", an
// empty part or a value too large for 64 bits gives 0.
std::int64_t semverPart(std::string_view part)
{
    while (!part.empty() && std::isspace(static_cast<unsigned char>(part.front())))
        part.remove_prefix(1);
    while (!part.empty() && std::isspace(static_cast<unsigned char>(part.back())))
        part.remove_suffix(1);
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
    if (error != std::errc{} || end != part.data() + part.size() || part.empty())
        return 0;
    return value;
}

std::array<std::int64_t, 3> semverParts(std::string_view text)
{
    // All parts start at 0, so a short version is filled up: "2.4" becomes 2, 4, 0. An empty
    // middle part keeps its place: "1..3" becomes 1, 0, 3.
    std::array<std::int64_t, 3> parts{};
    for (auto &part : parts) {
        const auto dot = text.find('.');
        if (text.empty())
            break;
        part = semverPart(text.substr(0, dot));
        text = dot == std::string_view::npos ? std::string_view{} : text.substr(dot + 1);
    }
    return parts;
}

bool nonEmptyText(const nlohmann::ordered_json &json, const char *key)
{
    const auto it = json.find(key);
    return it != json.end() && it->is_string() && !it->get_ref<const std::string &>().empty();
}

Failure formatError(std::string message)
{
    return Failure::validation({}, std::move(message));
}

// A null block counts as absent, so a feed may name a platform without a release for it.
bool hasBlock(const nlohmann::ordered_json &json, const char *key)
{
    const auto it = json.find(key);
    return it != json.end() && !it->is_null();
}

} // namespace

int compareSemver(std::string_view a, std::string_view b)
{
    const auto left = semverParts(a);
    const auto right = semverParts(b);
    // The first differing part decides, compared as a number: 2.10.0 is newer than 2.9.5 because
    // 10 is greater than 9.
    for (std::size_t i = 0; i < left.size(); ++i) {
        if (left[i] != right[i])
            return left[i] < right[i] ? -1 : 1;
    }
    return 0;
}

Result<DesktopPlatformRelease> DesktopPlatformRelease::parse(const nlohmann::ordered_json &json)
{
    if (!json.is_object())
        return formatError("platform block is not an object");
    if (!nonEmptyText(json, "version"))
        return formatError(R"(missing/invalid "version")");
    // The parser holds non-negative integers as unsigned, so a build above INT64_MAX is refused
    // here; converting it to the signed field would change its value. A build written as 3.0 is
    // refused as well.
    const auto build = json.find("build");
    if (build == json.end() || !build->is_number_integer() ||
        (build->is_number_unsigned() &&
         build->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)))
        return formatError(R"(missing/invalid "build")");
    if (!nonEmptyText(json, "url"))
        return formatError(R"(missing/invalid "url")");
    DesktopPlatformRelease release;
    if (const auto min = json.find("min_version"); min != json.end() && !min->is_null()) {
        if (!min->is_string())
            return formatError(R"(invalid "min_version")");
        release.minVersion = min->get<std::string>();
    }
    release.version = json.at("version").get<std::string>();
    release.build = build->get<std::int64_t>();
    return release;
}

bool DesktopPlatformRelease::isNewerThan(std::int64_t runningBuild,
                                         std::string_view runningVersion) const
{
    const int order = compareSemver(version, runningVersion);
    // The build counts only between equal versions. Against a running 2.4.0 build 310, 2.4.0 build
    // 311 is newer, but 2.3.9 build 400 is not.
    return order == 0 ? build > runningBuild : order == 1;
}

bool DesktopPlatformRelease::requiresUpdateFrom(std::string_view runningVersion) const
{
    // Running exactly minVersion is still allowed, and without a minVersion no update is required.
    return minVersion && compareSemver(runningVersion, *minVersion) == -1;
}

Result<DesktopReleaseManifest> DesktopReleaseManifest::parse(const nlohmann::ordered_json &json)
{
    if (!json.is_object())
        return formatError("manifest is not an object");
    if (!hasBlock(json, "macos") && !hasBlock(json, "windows"))
        return formatError("manifest has no known platform block");
    DesktopReleaseManifest manifest;
    // One malformed block fails the whole manifest, even when the other platform's block is good.
    if (hasBlock(json, "macos")) {
        auto block = DesktopPlatformRelease::parse(json.at("macos"));
        if (!block)
            return block.failure();
        manifest.macos = std::move(block).value();
    }
    if (hasBlock(json, "windows")) {
        auto block = DesktopPlatformRelease::parse(json.at("windows"));
        if (!block)
            return block.failure();
        manifest.windows = std::move(block).value();
    }
    return manifest;
}

} // namespace zavro
