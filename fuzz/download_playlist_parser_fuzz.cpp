// Arbitrary bytes as a media playlist fetched for a download. Nothing may crash, hang or leak; a
// playlist that parses names every segment by a safe file name, keeps its text unchanged, numbers
// its segments in order, and gives downloaded ranges in ascending order that never overlap.
#include "data/services/download/download_names.h"
#include "data/services/download/download_playlist_parser.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

using namespace zavro;

namespace {

[[noreturn]] void violated(const char *what)
{
    std::fprintf(stderr, "download playlist invariant violated: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size);
    static const DownloadPlaylistParser parser;
    const auto parsed = parser.parseContent(text);
    if (!parsed.ok())
        return 0;
    const auto &result = parsed.value();
    if (result.content != text)
        violated("content changed");
    if (result.segments.empty())
        violated("success without segments");
    std::set<std::string> everyOther;
    for (std::size_t i = 0; i < result.segments.size(); ++i) {
        const auto &segment = result.segments[i];
        if (!isSafeDownloadSegmentName(segment.filename))
            violated("unsafe file name");
        if (segment.index != std::int64_t(i))
            violated("index out of order");
        if (segment.duration.count() < 0)
            violated("negative duration");
        if (i % 2 == 0)
            everyOther.insert(segment.filename);
    }
    const auto ranges = computeDownloadedRanges(result.segments, everyOther);
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        if (ranges[i].start > ranges[i].end)
            violated("range ends before it starts");
        if (i > 0 && ranges[i].start < ranges[i - 1].end)
            violated("ranges overlap");
    }
    return 0;
}
