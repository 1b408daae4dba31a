#pragma once

#include <QCoro/QCoroTask>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace zavro {

/// What a registry-backed segment download ends with: exactly one of the size of the cached
/// segment file and a failure text ("playback handle was revoked", "download capability was
/// rejected", "download authorization changed before promotion", "download consumer cancelled",
/// "shared segment fetch failed").
struct V2DownloadSegmentResult
{
    std::optional<std::int64_t> bytes;
    std::optional<std::string> failure;

    bool operator==(const V2DownloadSegmentResult &) const = default;
};

/// What a segment download asks of the downloads: the exact URI to fetch the segment from (its
/// grant renewed first for the cloud); none when the download capability is refused.
using V2DownloadSourceUri = std::function<QCoro::Task<std::optional<QUrl>>()>;

} // namespace zavro
