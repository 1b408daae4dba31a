#pragma once

#include "crdt/clock/hlc.h"

#include "core/result/result.h"

#include <nlohmann/json_fwd.hpp>

namespace zavro {

/// A last-writer-wins boolean; a missing flag counts as false at the zero stamp. Immutable value.
struct LwwFlag
{
    bool value = false;
    Hlc hlc;

    /// The newer flag; at equal stamps true wins (own's stamp is kept), so the merge commutes even
    /// when two replicas disagree on one stamp.
    static LwwFlag merge(const LwwFlag &own, const LwwFlag &other);
    /// The merge of this flag with (value, hlc).
    LwwFlag set(bool newValue, const Hlc &newHlc) const
    {
        return merge(*this, LwwFlag{newValue, newHlc});
    }

    nlohmann::ordered_json toJson() const;
    /// "value" must be a boolean and "hlc" a stamp text.
    static Result<LwwFlag> fromJson(const nlohmann::ordered_json &json);

    bool operator==(const LwwFlag &) const = default;
};

} // namespace zavro
