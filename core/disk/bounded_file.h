#pragma once

#include "core/result/result.h"

#include <cstddef>
#include <filesystem>
#include <string>

namespace zavro {

/// The one reader for a whole file whose size its reader bounds: stored manifests, indexes and
/// other files that are parsed in one piece. Stateless; safe on any thread.
class BoundedFile
{
public:
    /// The bytes of the regular file at `path` when it holds at most `maxBytes`. The size is taken
    /// from the open file before anything is read, so a larger file is refused without any of it
    /// being read; and no more than `maxBytes` + 1 bytes are ever read, so a file that grows while
    /// it is read is refused as well. A missing file is a NotFound failure, a file over the limit
    /// a Decoding failure naming the limit, anything else (not a regular file, an error while
    /// opening or reading) an Unknown failure with its reason. Messages name the file by its last
    /// name only. Opening never blocks, not even on a named pipe.
    static Result<std::string> read(const std::filesystem::path &path, std::size_t maxBytes);
};

} // namespace zavro
