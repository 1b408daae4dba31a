/*
 * Walks a dotted path through a JSON tree one segment at a time and returns a copy of the value it
 * reaches. A step that cannot be made gives null instead of throwing, so a missing value looks the
 * same as a stored null. Binding maps are resolved name by name through the same walk.
 */
#include "sport_engine/ui/path_resolver.h"

#include "core/format/ascii.h"

#include <nlohmann/json.hpp>

namespace zavro {

namespace {

using Json = nlohmann::ordered_json;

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
        // Substituted after the split, so an id such as `a.b` stays one key. Without an id,
        // `__self` is looked up literally.
        if (segment == "__self" && selfId)
            segment = *selfId;
        if (current->is_object()) {
            auto it = current->find(segment);
            if (it == current->end()) {
                // The exact key wins; only when it is missing is `07` tried as `7`.
                const auto number =
                    isAsciiDigits(segment) ? asciiDigitsValue(segment) : std::nullopt;
                if (!number)
                    return nullptr;
                it = current->find(std::to_string(*number));
                if (it == current->end())
                    return nullptr;
            }
            current = &*it;
        } else if (current->is_array()) {
            const auto index = isAsciiDigits(segment) ? asciiDigitsValue(segment) : std::nullopt;
            // With three elements, `2` is the last valid index and `3` gives null.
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
