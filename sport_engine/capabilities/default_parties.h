#pragma once

#include <nlohmann/json_fwd.hpp>

namespace zavro {

/// The parties the engine works with when the caller gives none: one per role of the sport's
/// vocabulary.
struct DefaultParties
{
    /// `parties` when it is a non-empty list, else `fromSpec(definition)`.
    static nlohmann::ordered_json orSpecSlots(const nlohmann::ordered_json &definition,
                                              const nlohmann::ordered_json &parties);
    /// {"id": "p1", "name": {}, "role": role, "entity_id": null} for every non-empty text of
    /// `vocabulary.parties.roles`, numbered over the accepted roles only.
    static nlohmann::ordered_json fromSpec(const nlohmann::ordered_json &definition);
};

} // namespace zavro
