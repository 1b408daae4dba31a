#pragma once

// Nearly every file of the build reads or writes JSON, and each one compiled the JSON value's
// members, its text writer and its arrays anew, about a tenth of an object file's code. The
// declarations below say that these are compiled once, in json_instances.cpp; the precompiled
// header of every target linking core includes this file in place of the library's header.

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

extern template class nlohmann::basic_json<>;
extern template class nlohmann::basic_json<nlohmann::ordered_map>;
extern template class nlohmann::detail::serializer<nlohmann::json>;
extern template class nlohmann::detail::serializer<nlohmann::ordered_json>;
extern template class std::vector<nlohmann::json>;
extern template class std::vector<nlohmann::ordered_json>;
extern template struct nlohmann::ordered_map<
    std::string, nlohmann::ordered_json, std::less<>,
    std::allocator<std::pair<const std::string, nlohmann::ordered_json>>>;
