#pragma once

#include <array>
#include <string_view>

namespace zavro {

/// The operator names a rule may use: the core operators and the domain helper names. Nothing
/// outside it runs, and nothing inside it reaches files, time or the environment.
struct Whitelist
{
    static const std::array<std::string_view, 33> &coreOperators();
    static const std::array<std::string_view, 7> &helperNames();
    static bool isAllowed(std::string_view name);
};

} // namespace zavro
