#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zavro {

/// The application state as the redirect reads it. `Error` is the state in which the list of
/// teams could not be watched: it carries neither account state nor entities.
struct RedirectAppState
{
    enum class Phase { Loading, Running, Error };
    Phase phase = Phase::Loading;
    /// Running only: the account state carries an account session.
    bool signedIn = false;
    /// Running only: the ids of the entities (teams, clubs) the app knows.
    std::vector<std::string> entityIds;
    bool operator==(const RedirectAppState &) const = default;
};

/// The inputs of one redirect decision, collected afresh on every evaluation.
struct RedirectInput
{
    bool hasParkedAccount = false;
    RedirectAppState appState;
    /// The latest box discovery status names a pro box (connected, or needing sign-in, in pro
    /// mode). False while no status has been published.
    bool proBox = false;
    /// The location's path, without query.
    std::string path;
    /// The part of the location the route table matched; empty when nothing matched.
    std::string matchedLocation;
    /// The path's segments, decoded once.
    std::vector<std::string> pathSegments;
    /// The location is the one restored from the last run, and the App still stands on it.
    bool restoredStart = false;
};

/// Where to go instead of the location, or none to stay. Pure; evaluated at the first
/// navigation, on every navigation request and on every new application state.
std::optional<std::string> resolveRedirect(const RedirectInput &input);

/// The input for `location`, with path, matched location and segments taken from it.
RedirectInput redirectInputFor(std::string_view location, bool hasParkedAccount,
                               RedirectAppState appState, bool proBox);

/// Whether a stored last route may be opened again at start: one of the App's own places, and
/// not a container location whose reference does not parse.
bool isRestorablePath(std::optional<std::string_view> path);
/// The stored path when it is restorable, else "/home".
std::string resolveInitialLocation(std::optional<std::string_view> storedPath);

} // namespace zavro
