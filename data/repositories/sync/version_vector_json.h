#pragma once

#include "crdt/clock/hlc.h"

#include <nlohmann/json.hpp>

#include <map>
#include <string>

namespace zavro {

/// A version vector as both sync peers (the cloud and the box) read it: an object of node id →
/// stamp text, in node order.
nlohmann::ordered_json versionVectorJson(const std::map<std::string, Hlc> &vector);

} // namespace zavro
