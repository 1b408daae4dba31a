#include "data/services/remote/url_path_segment.h"

namespace zavro {

Result<std::string> encodePathSegment(std::string_view id, std::string_view what)
{
    const auto refuse = [&](const char *why) {
        return Failure::validation({}, std::string{what} + " " + why);
    };
    if (id.empty() || id == ".")
        return refuse("is empty");
    if (id.find("..") != std::string_view::npos)
        return refuse("holds \"..\"");
    for (const char c : id) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f)
            return refuse("holds a control character");
        if (c == '/' || c == '\\' || c == '?' || c == '#')
            return refuse("holds a path or query character");
    }
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(id.size());
    for (const char c : id) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') ||
            (byte >= 'a' && byte <= 'z') || c == '-' || c == '.' || c == '_' || c == '~') {
            encoded += c;
        } else {
            encoded += '%';
            encoded += hex[byte >> 4];
            encoded += hex[byte & 0x0f];
        }
    }
    return encoded;
}

} // namespace zavro
