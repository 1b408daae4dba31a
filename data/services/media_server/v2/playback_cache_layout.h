#pragma once

#include "core/result/result.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace zavro {

struct RegisteredPlaybackTrack;
struct SegmentKey;

/// A track id percent-encoded as a URI component: every UTF-8 byte other than the letters, the
/// digits and - _ . ! ~ * ' ( ) becomes "%" and two uppercase hexadecimal digits. The downloads
/// name their track directories with this same function.
std::string encodeTrackId(std::string_view trackId);

/// Every path of the second-generation media cache below the media download directory:
/// v2/<SHA-256 of the owner id>/<account epoch>/<encoded track id>/ holding the canonical
/// manifest and <discontinuity sequence>/<media sequence>.ts segments with their sidecars. The
/// names are a contract with the downloads, which scan the same tree. Holds only its root;
/// thread-safe.
class PlaybackCacheLayout
{
public:
    static constexpr std::string_view versionDirectory = "v2";
    static constexpr std::string_view canonicalManifestName = "canonical-manifest-v1.json";

    explicit PlaybackCacheLayout(std::filesystem::path root) : m_root(std::move(root)) {}

    const std::filesystem::path &root() const { return m_root; }
    /// Levels 1 to 4. A track id that is empty, "." or "..", or whose encoded form is no safe
    /// directory name, is refused ("Unsafe track id"), so nothing is ever written outside the
    /// track's own directory.
    Result<std::filesystem::path> trackDirectoryFor(std::int64_t accountEpoch,
                                                    std::string_view ownerId,
                                                    std::string_view trackId) const;
    Result<std::filesystem::path> trackDirectory(const RegisteredPlaybackTrack &track) const;
    /// <track directory>/<discontinuity sequence>/<media sequence>.ts; the key supplies only the
    /// last two levels.
    Result<std::filesystem::path> segmentFile(const RegisteredPlaybackTrack &track,
                                              const SegmentKey &key) const;
    Result<std::filesystem::path> canonicalManifestFile(const RegisteredPlaybackTrack &track) const;

    /// The lowercase hexadecimal SHA-256 of the owner id's UTF-8 bytes.
    static std::string ownerDigest(std::string_view ownerId);

private:
    std::filesystem::path m_root;
};

} // namespace zavro
