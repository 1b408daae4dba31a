/*
 * Copies the result field by field into an ordered JSON object, whose keys keep the order of
 * assignment, so moving a line changes the serialised text.
 */
#include "sport_engine/reducer/reducer_result.h"

namespace zavro {

nlohmann::ordered_json ReducerResult::toJson() const
{
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["engineStatus"] = engineStatus;
    json["capabilityStates"] = capabilityStates;
    json["capabilityReadModels"] = capabilityReadModels;
    json["meta"] = meta;
    json["terminationReason"] = terminationReason;
    json["warnings"] = warnings;
    json["metrics"] = metrics;
    return json;
}

} // namespace zavro
