/*
 * Turns a type_info into the short type name loadableText prints when given no typeName.
 */
#include "core/state/loadable_state.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string_view>

namespace zavro::detail {

std::string loadableTypeName(const std::type_info &type)
{
    int status = 0;
    // __cxa_demangle allocates the buffer with malloc, so std::free must release it.
    std::unique_ptr<char, void (*)(void *)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    std::string name = status == 0 && demangled ? std::string(demangled.get()) : type.name();
    if (type == typeid(std::string))
        return "std::string";
    // Our own types read best without their namespaces, test-local ones included.
    for (const std::string_view prefix : {"zavro::", "(anonymous namespace)::"}) {
        // Order matters: "zavro::(anonymous namespace)::Foo" loses both prefixes and becomes
        // "Foo"; namespaces inside template arguments stay.
        if (name.starts_with(prefix))
            name.erase(0, prefix.size());
    }
    return name;
}

} // namespace zavro::detail
