#pragma once

#include <string_view>

namespace zavro {

/// A box's node id as a health answer or a TXT record may carry it: a letter or digit, then up to
/// 127 letters, digits, "_" or "-". Anything else (empty, a path, a percent sign, control
/// characters, longer) is no box: the id becomes a key of the secure store and of the trust
/// records, and a URL segment of the box's own API.
bool isValidRecorderId(std::string_view id);

} // namespace zavro
