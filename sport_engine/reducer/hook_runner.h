#pragma once

#include "sport_engine/predicates/engine.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace zavro {

class ReducerContext;

/// What one firing hook asks for: "reject" ({"reason"}), "mutate" ({"capability", "op",
/// "args"}) or "emit_synthetic" (the payload map).
struct HookDirective
{
    std::string id;
    std::string action;
    nlohmann::ordered_json payload;
    bool operator==(const HookDirective &) const = default;
};

/// Matches a definition's hooks against an action and builds the directives of those that fire.
class HookRunner
{
public:
    explicit HookRunner(Engine engine = Engine{});

    /// The directives of the hooks of `stage` that fire for `action`, in list order. All
    /// conditions are evaluated before any directive takes effect. A malformed `do` of a firing
    /// hook throws `std::invalid_argument`; a failing condition throws `PredicateException`.
    std::vector<HookDirective> run(const nlohmann::ordered_json &hooks, const std::string &stage,
                                   const nlohmann::ordered_json &action,
                                   const ReducerContext &context) const;
    /// The same, with the directives kept in `cache` (one slot per hook, filled as each first
    /// fires): a directive depends on its hook alone, so a run builds each once. One budget unit
    /// per hook looked at.
    std::vector<const HookDirective *> run(const nlohmann::ordered_json &hooks,
                                           const std::string &stage,
                                           const nlohmann::ordered_json &action,
                                           const ReducerContext &context,
                                           std::vector<std::optional<HookDirective>> &cache) const;

private:
    Engine m_engine;
};

} // namespace zavro
