#pragma once

#include <string>

namespace zavro {

/// The HLS format type of a box recording from the codec the box names ("h264", "hevc", ...):
/// "HlsH264" when the name holds "264", else "HlsHevc". The player's selection, the download
/// folders and the downloader's HLS check all key on this type, so a box recording has to carry
/// it rather than the bare codec name.
std::string hlsFormatTypeOfBoxCodec(const std::string &videoFormat);

} // namespace zavro
