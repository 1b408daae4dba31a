#pragma once

#include <nlohmann/json_fwd.hpp>

namespace zavro {

/// Checks an operator control of a definition and gives its normalised form.
class OperatorControlSerializer
{
public:
    /// {"id", "kind", "label"} and, each when present, "emits", "fixed_metadata",
    /// "input_schema" and "visible_when". The first rule broken throws `std::invalid_argument`.
    nlohmann::ordered_json serialise(const nlohmann::ordered_json &control) const;
};

} // namespace zavro
