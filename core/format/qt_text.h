#pragma once

#include <QString>

#include <string_view>

namespace zavro {

/// The UTF-8 bytes of `text` as a QString; malformed sequences become U+FFFD, as
/// QString::fromUtf8 makes them. Unlike the `const char *` overload, an embedded NUL stays.
inline QString qtText(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

} // namespace zavro
