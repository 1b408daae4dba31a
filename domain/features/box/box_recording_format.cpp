/*
 * Sorts a box's codec name into one of two HLS format types with a case-blind substring test.
 */
#include "domain/features/box/box_recording_format.h"

#include <algorithm>
#include <cctype>

namespace zavro {

std::string hlsFormatTypeOfBoxCodec(const std::string &videoFormat)
{
    std::string lower = videoFormat;
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which a
    // plain char can hold.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // "H264" is lowered to "h264" and gives "HlsH264"; "avc1" or an empty name gives "HlsHevc".
    return lower.find("264") != std::string::npos ? "HlsH264" : "HlsHevc";
}

} // namespace zavro
