/*
 * Turns a clock map into a JSON object, which stays {} and not null when empty.
 */
#include "data/repositories/sync/version_vector_json.h"

namespace zavro {

nlohmann::ordered_json versionVectorJson(const std::map<std::string, Hlc> &vector)
{
    auto json = nlohmann::ordered_json::object();
    for (const auto &[node, hlc] : vector)
        json[node] = hlc.toString();
    return json;
}

} // namespace zavro
