#pragma once

#include "core/result/result.h"

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zavro {

/// How a view may open a route: go replaces the stack with the one the location describes, push
/// places the page on top of the current stack.
enum class RouteNavigation { None = 0, Go = 1, Push = 2, GoAndPush = 3 };

/// How the page of a route is presented.
enum class RoutePresentation { Default, Sliding, FullScreenDialog };

// Every route is an immutable value holding its already decoded parameters; `location()` writes
// them URI-component encoded. Views never assemble location texts themselves.

struct LogInfoRoute
{
    static constexpr auto navigation = RouteNavigation::Push;
    std::string location() const { return "/log-info"; }
    bool operator==(const LogInfoRoute &) const = default;
};
struct HomeRoute
{
    static constexpr auto navigation = RouteNavigation::Go;
    std::string location() const { return "/home"; }
    bool operator==(const HomeRoute &) const = default;
};
struct PrivateTagsRoute
{
    static constexpr auto navigation = RouteNavigation::Push;
    std::string location() const { return "/home/private-tags"; }
    bool operator==(const PrivateTagsRoute &) const = default;
};
/// `refLocation` is the location string of a scene container; it travels as one path component,
/// so its colons become "%3A" and its already encoded ids are encoded once more.
struct SceneContainerRoute
{
    static constexpr auto navigation = RouteNavigation::Go;
    std::string refLocation;
    std::string location() const;
    bool operator==(const SceneContainerRoute &) const = default;
};
struct EntityRoute
{
    static constexpr auto navigation = RouteNavigation::Go;
    std::string entityId;
    std::string location() const;
    bool operator==(const EntityRoute &) const = default;
};
struct CollectionListRoute
{
    static constexpr auto navigation = RouteNavigation::Push;
    std::string entityId;
    std::string location() const;
    bool operator==(const CollectionListRoute &) const = default;
};
struct TagManagementRoute
{
    static constexpr auto navigation = RouteNavigation::Push;
    std::string entityId;
    std::string location() const;
    bool operator==(const TagManagementRoute &) const = default;
};
/// Opened only by its location, for example a restored last route.
struct OpponentRoute
{
    static constexpr auto navigation = RouteNavigation::None;
    std::string entityId;
    std::string opponentId;
    std::string location() const;
    bool operator==(const OpponentRoute &) const = default;
};
struct SettingsRoute
{
    static constexpr auto navigation = RouteNavigation::Push;
    std::string location() const { return "/settings"; }
    bool operator==(const SettingsRoute &) const = default;
};
struct SettingsAppearanceRoute
{
    static constexpr auto navigation = RouteNavigation::Push;
    std::string location() const { return "/settings/appearance"; }
    bool operator==(const SettingsAppearanceRoute &) const = default;
};
struct SettingsNotificationsRoute
{
    static constexpr auto navigation = RouteNavigation::Push;
    std::string location() const { return "/settings/notifications"; }
    bool operator==(const SettingsNotificationsRoute &) const = default;
};
struct SettingsDataRoute
{
    static constexpr auto navigation = RouteNavigation::GoAndPush;
    std::string location() const { return "/settings/data"; }
    bool operator==(const SettingsDataRoute &) const = default;
};
struct SettingsFeaturesRoute
{
    static constexpr auto navigation = RouteNavigation::Push;
    std::string location() const { return "/settings/features"; }
    bool operator==(const SettingsFeaturesRoute &) const = default;
};
struct SettingsAboutRoute
{
    static constexpr auto navigation = RouteNavigation::Push;
    std::string location() const { return "/settings/about"; }
    bool operator==(const SettingsAboutRoute &) const = default;
};
struct EntityManagementRoute
{
    static constexpr auto navigation = RouteNavigation::Push;
    std::string location() const { return "/settings/entities"; }
    bool operator==(const EntityManagementRoute &) const = default;
};
struct LegalDocumentsRoute
{
    static constexpr auto navigation = RouteNavigation::Push;
    std::string location() const { return "/settings/legal"; }
    bool operator==(const LegalDocumentsRoute &) const = default;
};
/// `type` is the slug of a legal document; an unknown slug still opens, on the "unknown document"
/// page.
struct LegalDocumentRoute
{
    static constexpr auto navigation = RouteNavigation::Push;
    std::string type;
    std::string location() const;
    bool operator==(const LegalDocumentRoute &) const = default;
};
struct StorageRoute
{
    static constexpr auto navigation = RouteNavigation::Push;
    std::string location() const { return "/storage"; }
    bool operator==(const StorageRoute &) const = default;
};
/// Pushed by its location text (the box status button); no operation of its own.
struct RecorderSetupRoute
{
    static constexpr auto navigation = RouteNavigation::None;
    std::string location() const { return "/recorder-setup"; }
    bool operator==(const RecorderSetupRoute &) const = default;
};
/// Deep links arrive as "/share/<kind>..."; the page gets the full URI, so it is kept here.
struct ShareLandingRoute
{
    static constexpr auto navigation = RouteNavigation::None;
    std::string kind;
    std::string uri;
    std::string location() const;
    bool operator==(const ShareLandingRoute &) const = default;
};
struct RosterClaimRoute
{
    static constexpr auto navigation = RouteNavigation::Push;
    std::string token;
    std::string location() const;
    bool operator==(const RosterClaimRoute &) const = default;
};
struct MyProfileRoute
{
    static constexpr auto navigation = RouteNavigation::GoAndPush;
    std::string location() const { return "/me/profile"; }
    bool operator==(const MyProfileRoute &) const = default;
};
/// `scene`, when given, is the id of a scene to open; it travels as the query parameter "scene".
struct MyHighlightsRoute
{
    static constexpr auto navigation = RouteNavigation::Go;
    std::optional<std::string> scene;
    std::string location() const;
    bool operator==(const MyHighlightsRoute &) const = default;
};

using AppRoute =
    std::variant<LogInfoRoute, HomeRoute, PrivateTagsRoute, SceneContainerRoute, EntityRoute,
                 CollectionListRoute, TagManagementRoute, OpponentRoute, SettingsRoute,
                 SettingsAppearanceRoute, SettingsNotificationsRoute, SettingsDataRoute,
                 SettingsFeaturesRoute, SettingsAboutRoute, EntityManagementRoute,
                 LegalDocumentsRoute, LegalDocumentRoute, StorageRoute, RecorderSetupRoute,
                 ShareLandingRoute, RosterClaimRoute, MyProfileRoute, MyHighlightsRoute>;

std::string routeLocation(const AppRoute &route);
RouteNavigation routeNavigation(const AppRoute &route);
RoutePresentation routePresentation(const AppRoute &route);
/// The class name of the route, for logs and page titles ("EntityRoute").
std::string routeName(const AppRoute &route);

/// A location opened against the route table.
struct RouteMatch
{
    AppRoute route;
    /// The path the table matched, without query or fragment.
    std::string matchedLocation;
    /// The routes that go puts on the stack: the parents first, `route` last.
    std::vector<AppRoute> stack;
    bool operator==(const RouteMatch &) const = default;
};

/// Opens a location ("/home/entities/e%201?x=1") against the route table. A location that
/// matches no route, or whose parameter is empty or does not decode, is a not-found failure: the
/// router's unknown-route fallback handles it.
Result<RouteMatch> matchRouteLocation(std::string_view location);

/// The path of a location: without query and fragment.
std::string_view locationPath(std::string_view location);
/// The path's segments, each decoded once; a segment that does not decode stays as written.
std::vector<std::string> locationPathSegments(std::string_view location);

} // namespace zavro
