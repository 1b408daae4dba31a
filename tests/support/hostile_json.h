#pragma once

#include <cstddef>
#include <string>

namespace zavro::test {

/// {"deep":[[[...]]],"more":1}: an object whose first member nests `depth` arrays deep and which
/// gains a key after it. A reader without a depth bound copies or walks the deep member
/// recursively once the key arrives, and overflows the stack at tens of thousands of levels.
inline std::string deepThenKey(std::size_t depth = 100'000)
{
    return "{\"deep\":" + std::string(depth, '[') + std::string(depth, ']') + ",\"more\":1}";
}

} // namespace zavro::test
