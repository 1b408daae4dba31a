#include "data/services/remote/url_path_segment.h"

#include "core/format/percent_encoding.h"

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
    return percentEncoded(id);
}

} // namespace zavro
