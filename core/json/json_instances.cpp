/*
 * Compiles the members of both JSON value types here; each `extern template` in the header needs
 * its matching definition below, or other objects fail to link.
 */
#include "core/json/json_instances.h"

template class nlohmann::basic_json<>;
template class nlohmann::basic_json<nlohmann::ordered_map>;
template class nlohmann::detail::serializer<nlohmann::json>;
template class nlohmann::detail::serializer<nlohmann::ordered_json>;
template class std::vector<nlohmann::json>;
template class std::vector<nlohmann::ordered_json>;
template struct nlohmann::ordered_map<
    std::string, nlohmann::ordered_json, std::less<>,
    std::allocator<std::pair<const std::string, nlohmann::ordered_json>>>;
