/*
 * Sorts its own copy of the parts by byte value, then joins them; duplicates stay, and no parts
 * give "".
 */
#include "core/format/sorted_join.h"

#include <algorithm>

namespace zavro {

std::string sortedJoin(std::vector<std::string> parts, std::string_view separator)
{
    std::sort(parts.begin(), parts.end());
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            out += separator;
        out += parts[i];
    }
    return out;
}

} // namespace zavro
