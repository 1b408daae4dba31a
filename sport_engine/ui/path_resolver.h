#pragma once

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>

namespace zavro {

/// Resolves widget bindings: dotted paths into the manifest state, where the segment "__self"
/// stands for the widget's own capability id.
class PathResolver
{
public:
    /// The value at `path`, or null when the path leads nowhere.
    nlohmann::ordered_json resolve(const std::string &path, const nlohmann::ordered_json &root,
                                   const std::optional<std::string> &selfId) const;
    /// The same keys in the same order, each with its resolved value.
    nlohmann::ordered_json resolveBindings(const nlohmann::ordered_json &bindings,
                                           const nlohmann::ordered_json &root,
                                           const std::optional<std::string> &selfId) const;
};

} // namespace zavro
