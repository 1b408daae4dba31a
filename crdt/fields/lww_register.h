#pragma once

#include "crdt/clock/hlc.h"
#include "crdt/json/json_value.h"

#include "core/result/result.h"

#include <nlohmann/json_fwd.hpp>

namespace zavro {

/// A last-writer-wins register of any JSON value. Immutable value.
struct LwwRegister
{
    JsonValue value;
    Hlc hlc;

    /// Null at the zero stamp: a register never written.
    static LwwRegister init() { return {}; }
    /// Other wins only with a newer stamp; with equal stamps own stays. Convergence relies on
    /// equal stamps carrying equal values: a stamp names one edit of one node.
    static const LwwRegister &merge(const LwwRegister &own, const LwwRegister &other)
    {
        return other.hlc.compareTo(own.hlc) > 0 ? other : own;
    }

    /// {"value": ..., "hlc": "..."}; the value is stored unchanged, null included.
    nlohmann::ordered_json toJson() const;
    /// "value" as it is (absent is null); "hlc" must be a stamp text.
    static Result<LwwRegister> fromJson(const nlohmann::ordered_json &json);

    bool operator==(const LwwRegister &) const = default;
};

} // namespace zavro
