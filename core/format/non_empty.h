#pragma once

#include <optional>
#include <string>

namespace zavro {

/// `text`, or none when it is empty; blanks count as text (trim first where they should not).
inline std::optional<std::string> nonEmpty(std::string text)
{
    if (text.empty())
        return std::nullopt;
    return text;
}

} // namespace zavro
