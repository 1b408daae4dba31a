#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace zavro {

struct OpponentLocalPayload;
enum class OpponentLocalParseFailure { notZavro, malformed, unsupportedVersion };
using OpponentLocalParseResult = std::variant<OpponentLocalPayload, OpponentLocalParseFailure>;

/// What the offline opponent QR code carries: the box's guest Wi-Fi, where the box answers on it,
/// the shared session as the box records it and the signed opponent token, with the session's
/// title and start as extras. The key and the token are secrets: the text form masks both.
struct OpponentLocalPayload
{
    std::string ssid;
    /// The guest Wi-Fi's pass phrase, read from the box when the code is drawn; never stored.
    std::string key;
    /// "host" or "host:port".
    std::string boxAddress;
    /// The sharing device's session the box records.
    std::string sessionId;
    /// The signed opponent share token.
    std::string share;
    std::optional<std::string> title;
    std::optional<std::chrono::system_clock::time_point> start;

    /// Compact JSON, keys in the wire's order; "meta" only with a title or a start.
    std::string encode() const;
    /// Reads a scanned text. Not JSON, or no "zavro" marker: `notZavro` (someone else's code). A
    /// box address that is not a plain host or host:port, or a box session id outside the id
    /// pattern, is `malformed`: a stranger's code must not steer the join to arbitrary URLs.
    static OpponentLocalParseResult parse(std::string_view text);
    std::string toString() const;
    bool operator==(const OpponentLocalPayload &) const = default;
};

/// A box address a scanned code may name: a DNS name or an IPv4 literal, optionally ":" and a
/// port 1..65535; nothing else (no scheme, user, path or query).
bool isPlainBoxAddress(std::string_view address);
/// A box session id a scanned code may name: 1..128 letters, digits, "_", "-", "." or ":",
/// starting with a letter or digit.
bool isBoxSessionId(std::string_view id);

enum class OpponentLocalBlocker { boxNotConnected, noGuestWifi, noSigningKey };

/// "box_not_connected", "no_guest_wifi", "no_signing_key".
const char *opponentLocalBlockerId(OpponentLocalBlocker blocker);

struct OpponentLocalReady
{
    OpponentLocalPayload payload;
    bool operator==(const OpponentLocalReady &) const = default;
};
struct OpponentLocalUnavailable
{
    OpponentLocalBlocker blocker;
    bool operator==(const OpponentLocalUnavailable &) const = default;
};
using OpponentLocalAvailability = std::variant<OpponentLocalReady, OpponentLocalUnavailable>;

/// The share sheet's choice for the opposing coach: scan the offline code with this app, or get
/// the signed link.
enum class OpponentShareMode { withApp, withoutApp };

} // namespace zavro
