#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zavro {

/// The normalised text of an http or https URL whose host is an IPv4 or IPv6 literal; nothing for
/// an empty or unparsable text, another scheme, an empty host or a host name.
std::optional<std::string> numericUrl(std::string_view url);

/// False for loopback, all-zero, IPv4 multicast (224 to 239) and IPv6 multicast (ff00::/8)
/// addresses: a peer address that no other device could reach the box at.
bool isUsableDirectAddress(std::string_view address);

/// `numericUrl` when its host is a usable direct address.
std::optional<std::string> numericPeerUrl(std::string_view url);

/// The base URL with its host replaced by `address` (bracketed when it is IPv6).
std::string withHost(std::string_view baseUrl, std::string_view address);

} // namespace zavro
