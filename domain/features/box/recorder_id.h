#pragma once

#include <string>
#include <string_view>

namespace zavro {

/// A box's node id as a health answer or a TXT record may carry it: a letter or digit, then up to
/// 127 letters, digits, "_" or "-". Anything else (empty, a path, a percent sign, control
/// characters, longer) is no box: the id becomes a key of the secure store and of the trust
/// records, and a URL segment of the box's own API.
bool isValidRecorderId(std::string_view id);

/// "Box " and the last 6 characters of the id (the whole id when it is shorter): the name of a
/// box that has none.
std::string fallbackRecorderName(const std::string &recorderId);

} // namespace zavro
