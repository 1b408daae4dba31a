#pragma once

#include <QUrl>

#include <map>
#include <optional>
#include <string>

namespace zavro {

/// Keeps share tokens out of the router's location, which is logged and may be stored as the
/// last route: a landing link's token waits here under a short reference the location carries.
/// Held in memory only, so a restored location finds nothing. One per process; main thread only.
class ShareTokenBeacon
{
public:
    /// Stores the token under 8 secure random decimal digits and returns them; a reference drawn
    /// twice replaces the older entry.
    std::string stash(std::string token);
    /// Removes and returns the token; a reference can be taken once.
    std::optional<std::string> take(const std::string &reference);

private:
    std::map<std::string, std::string> m_tokens;
};

/// The in-app location of a landing link: its path and query, a non-empty "share" token stashed
/// in the beacon and replaced by "shareRef"; the other parameters keep their order.
std::string shareLandingLocation(const QUrl &uri, ShareTokenBeacon &beacon);

/// The inbox code that stays the same when the same link is opened again: the "_inboxCode"
/// parameter when the location has one (a resolved short link's code), else "local_" and the
/// first 12 hex digits of the SHA-1 of the location without it.
std::string stableInboxCode(const std::string &location);
/// The location without its "_inboxCode" parameter; the other parameters keep their order.
std::string withoutInboxCode(const std::string &location);

} // namespace zavro
