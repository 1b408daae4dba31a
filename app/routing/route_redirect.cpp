#include "app/routing/route_redirect.h"

#include "app/routing/app_route.h"
#include "domain/models/scene_container/scene_container_ref.h"

#include <algorithm>
#include <array>

namespace zavro {

namespace {

constexpr std::string_view home = "/home";

bool knowsEntity(const RedirectAppState &state, std::string_view id)
{
    return std::find(state.entityIds.begin(), state.entityIds.end(), id) != state.entityIds.end();
}

std::vector<std::string_view> splitAtColon(std::string_view text)
{
    std::vector<std::string_view> parts;
    while (true) {
        const auto colon = text.find(':');
        parts.push_back(text.substr(0, colon));
        if (colon == std::string_view::npos)
            return parts;
        text.remove_prefix(colon + 1);
    }
}

} // namespace

std::optional<std::string> resolveRedirect(const RedirectInput &input)
{
    const auto &state = input.appState;
    if (state.phase == RedirectAppState::Phase::Loading)
        return std::nullopt;
    // The error state knows neither the account nor the entities; sending the user home on
    // missing data would throw them off pages they may well be entitled to. The next running
    // state re-runs the redirect, which then decides on real data.
    if (state.phase == RedirectAppState::Phase::Error)
        return std::nullopt;
    if (input.matchedLocation == home)
        return std::nullopt;

    const bool entityLocation = input.path.starts_with("/home/entities");
    const bool containerLocation = input.path.starts_with("/home/scene-container/");
    const auto &segments = input.pathSegments;
    // At start the list of teams is empty until the store has been read: the page the user left
    // is judged on the teams once they are known, not sent home for a team not read yet.
    const bool teamsStillRead = input.restoredStart && state.entityIds.empty();

    if (!state.signedIn && input.hasParkedAccount && (entityLocation || containerLocation))
        return std::string{home};

    if (entityLocation) {
        if (!state.signedIn && input.proBox)
            return std::string{home};
        if (segments.size() >= 3 && !teamsStillRead && !knowsEntity(state, segments[2]))
            return std::string{home};
    }

    if (containerLocation && segments.size() >= 3) {
        if (!state.signedIn && input.proBox)
            return std::string{home};
        static constexpr std::array<std::string_view, 4> checkedKinds{"session", "collection",
                                                                      "opponent", "my_scenes"};
        const auto parts = splitAtColon(segments[2]);
        if (parts.size() >= 2 && !teamsStillRead &&
            std::find(checkedKinds.begin(), checkedKinds.end(), parts[0]) != checkedKinds.end()) {
            // The container's location string encodes each id once more; an id that does not
            // decode names no entity the app knows.
            const auto entityId = decodeUriComponent(parts[1]);
            if (!entityId || (*entityId != inboxEntityId && !knowsEntity(state, *entityId)))
                return std::string{home};
        }
    }
    return std::nullopt;
}

RedirectInput redirectInputFor(std::string_view location, bool hasParkedAccount,
                               RedirectAppState appState, bool proBox)
{
    RedirectInput input;
    input.hasParkedAccount = hasParkedAccount;
    input.appState = std::move(appState);
    input.proBox = proBox;
    input.path = std::string{locationPath(location)};
    if (const auto match = matchRouteLocation(location))
        input.matchedLocation = match->matchedLocation;
    input.pathSegments = locationPathSegments(location);
    return input;
}

bool isRestorablePath(std::optional<std::string_view> path)
{
    if (!path || path->empty())
        return false;
    static constexpr std::array<std::string_view, 9> prefixes{
        "/login",         "/log-info",          "/home",
        "/settings",      "/recorder-setup",    "/box-config",
        "/router-config", "/recorder-entities", "/share/"};
    if (std::none_of(prefixes.begin(), prefixes.end(),
                     [&](std::string_view prefix) { return path->starts_with(prefix); }))
        return false;
    if (!path->starts_with("/home/scene-container/") &&
        path->find("inbox") != std::string_view::npos)
        return false;
    // A container the App cannot open would greet the next start with a page that only says
    // so.
    if (const auto match = matchRouteLocation(*path)) {
        if (const auto *container = std::get_if<SceneContainerRoute>(&match->route))
            return SceneContainerRef::tryParse(container->refLocation).has_value();
    }
    return true;
}

std::string resolveInitialLocation(std::optional<std::string_view> storedPath)
{
    return isRestorablePath(storedPath) ? std::string{*storedPath} : std::string{home};
}

} // namespace zavro
