#include "sport_engine/ui/path_resolver.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>

namespace zavro {

namespace {

using Json = nlohmann::ordered_json;

bool isPathDigits(std::string_view s)
{
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The integer of a digit segment; nothing when it has more digits than 64 bits hold.
std::optional<std::uint64_t> pathDigitValue(std::string_view segment)
{
    std::uint64_t value = 0;
    const auto [end, error] =
        std::from_chars(segment.data(), segment.data() + segment.size(), value);
    if (error != std::errc() || end != segment.data() + segment.size())
        return std::nullopt;
    return value;
}

} // namespace

Json PathResolver::resolve(const std::string &path, const Json &root,
                           const std::optional<std::string> &selfId) const
{
    if (path.empty())
        return root;
    const Json *current = &root;
    std::size_t start = 0;
    while (true) {
        const auto dot = path.find('.', start);
        std::string segment = path.substr(start, dot == std::string::npos ? dot : dot - start);
        if (segment == "__self" && selfId)
            segment = *selfId;
        if (current->is_object()) {
            auto it = current->find(segment);
            if (it == current->end()) {
                const auto number = isPathDigits(segment) ? pathDigitValue(segment) : std::nullopt;
                if (!number)
                    return nullptr;
                it = current->find(std::to_string(*number));
                if (it == current->end())
                    return nullptr;
            }
            current = &*it;
        } else if (current->is_array()) {
            const auto index = isPathDigits(segment) ? pathDigitValue(segment) : std::nullopt;
            if (!index || *index >= current->size())
                return nullptr;
            current = &(*current)[static_cast<std::size_t>(*index)];
        } else {
            return nullptr;
        }
        if (dot == std::string::npos)
            break;
        start = dot + 1;
    }
    return *current;
}

Json PathResolver::resolveBindings(const Json &bindings, const Json &root,
                                   const std::optional<std::string> &selfId) const
{
    Json resolved = Json::object();
    if (!bindings.is_object())
        return resolved;
    for (const auto &[name, path] : bindings.items())
        resolved[name] = path.is_string() ? resolve(path.get<std::string>(), root, selfId) : Json();
    return resolved;
}

} // namespace zavro
