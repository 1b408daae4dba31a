#pragma once

#include "core/result/result.h"

#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>

namespace zavro {

/// The one way to join names from a peer, a URL or a file under a root directory. Every segment
/// must be a single plain name (1 to 200 bytes, not "." or "..", no "/", "\\", NUL or control
/// characters), and the joined path, with symbolic links of its existing part resolved, must stay
/// under the root.
class SafePath
{
public:
    static constexpr std::size_t maxSegmentBytes = 200;

    /// True for a segment that may name one directory entry.
    static bool isSafeSegment(std::string_view segment);

    /// root / segments…; a not-found failure naming the bad segment, or one leaving the root.
    static Result<std::filesystem::path> join(const std::filesystem::path &root,
                                              std::initializer_list<std::string_view> segments);
    /// True when `path` (symbolic links of its existing part resolved) lies under `root`.
    static bool staysUnder(const std::filesystem::path &root, const std::filesystem::path &path);
};

} // namespace zavro
