#pragma once

#include <string>

namespace zavro {

/// Draws a party's crest from its initials: an SVG document, so the views need no image files.
/// Stateless.
class InitialsCrestGenerator
{
public:
    /// "data:image/svg+xml;base64," and the SVG of the name's initials.
    static std::string dataUrl(const std::string &name, const std::string &fill,
                               const std::string &textColour);
    /// The first code point of each of the first three words, upper-cased; "?" for a blank
    /// name. A letter outside the BMP is taken whole, never half a surrogate pair.
    static std::string extractInitials(const std::string &name);
    static std::string renderSvg(const std::string &initials, const std::string &fill,
                                 const std::string &textColour);
    static std::string escapeXml(const std::string &text);
};

} // namespace zavro
