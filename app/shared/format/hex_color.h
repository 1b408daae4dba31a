#pragma once

#include <QColor>

#include <string_view>

namespace zavro {

/// A category colour as stored: the first "#" (wherever it stands) is dropped, "FF" goes in
/// front and the rest is read as hexadecimal ARGB bits, so "#0ea5e9" is opaque and "80112233"
/// keeps its alpha. A text that is not hexadecimal gives the neutral grey of categories without
/// a colour.
QColor hexToColor(std::string_view text);

} // namespace zavro
