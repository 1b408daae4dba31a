/*
 * Translates between location strings and typed routes. Each route's `location()` writes the
 * string, and `matchRouteLocation` reads one back: it cuts off the query and fragment, compares
 * the path's segments with the patterns of `routeTable`, and lets the fitting entry build the
 * route together with the parent pages below it. The patterns and the `location()` methods spell
 * the same paths separately, so a changed path has to be changed in both. The functions at the end
 * look up a route's navigation, presentation and name from the alternative the `AppRoute` variant
 * holds.
 */
#include "app/routing/app_route.h"

#include "domain/models/scene_container/scene_container_ref.h"

#include <array>
#include <functional>
#include <map>

namespace zavro {

std::string SceneContainerRoute::location() const
{
    return "/home/scene-container/" + encodeUriComponent(refLocation);
}
std::string EntityRoute::location() const
{
    return "/home/entities/" + encodeUriComponent(entityId);
}
std::string CollectionListRoute::location() const
{
    // Builds on the entity's own location, so the prefix and the encoding of the id stay the same
    // for the entity page and the pages below it.
    return EntityRoute{entityId}.location() + "/collections";
}
std::string TagManagementRoute::location() const
{
    return EntityRoute{entityId}.location() + "/tags";
}
std::string OpponentRoute::location() const
{
    return EntityRoute{entityId}.location() + "/opponents/" + encodeUriComponent(opponentId);
}
std::string LegalDocumentRoute::location() const
{
    return "/settings/legal/" + encodeUriComponent(type);
}
std::string ShareLandingRoute::location() const
{
    // A route made by the table carries the whole location it was matched from and returns it
    // unchanged, query included. The path is built from `kind` only when there is no such
    // location.
    return uri.empty() ? "/share/" + encodeUriComponent(kind) : uri;
}
std::string RosterClaimRoute::location() const
{
    return "/claim/" + encodeUriComponent(token);
}
std::string MyHighlightsRoute::location() const
{
    // No scene and an empty scene differ: the first leaves the query out, the second still writes
    // "?scene=".
    if (!scene)
        return "/me/highlights";
    return "/me/highlights?scene=" + encodeUriComponent(*scene);
}

namespace {

using Params = std::map<std::string, std::string, std::less<>>;

// What an entry's `make` may read. It holds references and a view only, so it must not outlive the
// match that fills it; routes copy what they keep.
struct MatchInput
{
    const Params &params;
    const Params &query;
    // The complete location with query and fragment, not just the path.
    std::string_view uri;
    // Looks up without a check, so `name` must be a parameter of the matched pattern. As parents
    // are made from the child's input, each parameter a parent reads must also appear, under the
    // same name, in the patterns of its children.
    const std::string &param(std::string_view name) const { return params.find(name)->second; }
};

// One row of the route table: the pattern to fit, the row of its parent and the function that
// builds the route.
struct TableEntry
{
    std::string_view pattern;
    /// Index of the parent entry whose page lies below this one on a go, or -1.
    int parent;
    // A plain function pointer, so the lambdas in the table cannot capture; all they need comes
    // through `MatchInput`.
    AppRoute (*make)(const MatchInput &);
};

// The order is the order in which the table is searched; parents come before their children.
const std::array<TableEntry, 23> &routeTable()
{
    // Parents are named by position: 1 is "/home", 4 the entity page, 15 the legal documents list.
    // Inserting or moving a row shifts these positions, and every `parent` that points past it
    // must follow.
    static const std::array<TableEntry, 23> table{{
        {"/log-info", -1, [](const MatchInput &) -> AppRoute { return LogInfoRoute{}; }},
        {"/home", -1, [](const MatchInput &) -> AppRoute { return HomeRoute{}; }},
        {"/home/private-tags", 1,
         [](const MatchInput &) -> AppRoute { return PrivateTagsRoute{}; }},
        {"/home/scene-container/:refLocation", 1,
         [](const MatchInput &m) -> AppRoute {
             return SceneContainerRoute{m.param("refLocation")};
         }},
        {"/home/entities/:entityId", 1,
         [](const MatchInput &m) -> AppRoute { return EntityRoute{m.param("entityId")}; }},
        {"/home/entities/:entityId/collections", 4,
         [](const MatchInput &m) -> AppRoute { return CollectionListRoute{m.param("entityId")}; }},
        {"/home/entities/:entityId/tags", 4,
         [](const MatchInput &m) -> AppRoute { return TagManagementRoute{m.param("entityId")}; }},
        {"/home/entities/:entityId/opponents/:opponentId", 4,
         [](const MatchInput &m) -> AppRoute {
             return OpponentRoute{m.param("entityId"), m.param("opponentId")};
         }},
        {"/settings", -1, [](const MatchInput &) -> AppRoute { return SettingsRoute{}; }},
        {"/settings/appearance", -1,
         [](const MatchInput &) -> AppRoute { return SettingsAppearanceRoute{}; }},
        {"/settings/notifications", -1,
         [](const MatchInput &) -> AppRoute { return SettingsNotificationsRoute{}; }},
        {"/settings/data", -1, [](const MatchInput &) -> AppRoute { return SettingsDataRoute{}; }},
        {"/settings/features", -1,
         [](const MatchInput &) -> AppRoute { return SettingsFeaturesRoute{}; }},
        {"/settings/about", -1,
         [](const MatchInput &) -> AppRoute { return SettingsAboutRoute{}; }},
        {"/settings/entities", -1,
         [](const MatchInput &) -> AppRoute { return EntityManagementRoute{}; }},
        {"/settings/legal", -1,
         [](const MatchInput &) -> AppRoute { return LegalDocumentsRoute{}; }},
        {"/settings/legal/:type", 15,
         [](const MatchInput &m) -> AppRoute { return LegalDocumentRoute{m.param("type")}; }},
        {"/storage", -1, [](const MatchInput &) -> AppRoute { return StorageRoute{}; }},
        {"/recorder-setup", -1,
         [](const MatchInput &) -> AppRoute { return RecorderSetupRoute{}; }},
        {"/share/:kind", -1,
         [](const MatchInput &m) -> AppRoute {
             return ShareLandingRoute{m.param("kind"), std::string{m.uri}};
         }},
        {"/claim/:token", -1,
         [](const MatchInput &m) -> AppRoute { return RosterClaimRoute{m.param("token")}; }},
        {"/me/profile", -1, [](const MatchInput &) -> AppRoute { return MyProfileRoute{}; }},
        {"/me/highlights", -1,
         [](const MatchInput &m) -> AppRoute {
             const auto scene = m.query.find("scene");
             if (scene == m.query.end())
                 return MyHighlightsRoute{};
             return MyHighlightsRoute{scene->second};
         }},
    }};
    return table;
}

// Splits at each slash without decoding; the views point into the caller's text. "/home/" gives
// "home" and an empty segment, so it does not fit "/home". A path without a leading slash gives no
// segments and therefore fits no pattern.
std::vector<std::string_view> splitPath(std::string_view path)
{
    std::vector<std::string_view> segments;
    if (path.empty() || path.front() != '/')
        return segments;
    path.remove_prefix(1);
    while (true) {
        const auto slash = path.find('/');
        segments.push_back(path.substr(0, slash));
        // The last segment has no slash after it. Leaving here also keeps `slash + 1` below from
        // wrapping around to zero, which would repeat the loop forever.
        if (slash == std::string_view::npos)
            break;
        path.remove_prefix(slash + 1);
    }
    return segments;
}

/// Query values decode "+" as a space, as every form-encoded query does.
std::optional<std::string> decodeQueryComponent(std::string_view text)
{
    std::string plus(text);
    // Replaced before the percent decoding, so that an escaped plus survives: "a+b%2Bc" becomes "a
    // b+c".
    for (auto &c : plus)
        if (c == '+')
            c = ' ';
    return decodeUriComponent(plus);
}

Params parseQuery(std::string_view location)
{
    Params query;
    const auto mark = location.find('?');
    if (mark == std::string_view::npos)
        return query;
    auto rest = location.substr(mark + 1);
    // The fragment is not part of the last value: "?scene=a#top" leaves "scene=a".
    rest = rest.substr(0, rest.find('#'));
    while (!rest.empty()) {
        const auto amp = rest.find('&');
        const auto pair = rest.substr(0, amp);
        const auto eq = pair.find('=');
        auto key = decodeQueryComponent(pair.substr(0, eq));
        // A key without "=" counts as present with an empty value. On duplicates the first pair
        // wins, since `try_emplace` keeps what is there: "scene=a&scene=b" gives "a".
        auto value = decodeQueryComponent(eq == std::string_view::npos ? std::string_view{}
                                                                       : pair.substr(eq + 1));
        // A pair that does not decode is left out rather than guessed at.
        if (key && value && !key->empty())
            query.try_emplace(std::move(*key), std::move(*value));
        if (amp == std::string_view::npos)
            break;
        rest.remove_prefix(amp + 1);
    }
    return query;
}

/// The decoded parameters when `segments` fit `pattern`; a parameter must be present, non-empty
/// and decodable.
std::optional<Params> matchPattern(std::string_view pattern,
                                   const std::vector<std::string_view> &segments)
{
    const auto parts = splitPath(pattern);
    if (parts.size() != segments.size())
        return std::nullopt;
    Params params;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // The segments were split before decoding, so an escaped slash in an id stays inside its
        // parameter. Fixed parts are compared undecoded and must match exactly, including case.
        if (!parts[i].empty() && parts[i].front() == ':') {
            auto decoded = decodeUriComponent(segments[i]);
            if (segments[i].empty() || !decoded)
                return std::nullopt;
            params.emplace(std::string{parts[i].substr(1)}, std::move(*decoded));
        } else if (parts[i] != segments[i]) {
            return std::nullopt;
        }
    }
    return params;
}

} // namespace

std::string_view locationPath(std::string_view location)
{
    return location.substr(0, location.find_first_of("?#"));
}

std::vector<std::string> locationPathSegments(std::string_view location)
{
    std::vector<std::string> segments;
    for (const auto segment : splitPath(locationPath(location))) {
        auto decoded = decodeUriComponent(segment);
        // A segment that does not decode is kept as written, where `matchPattern` would reject the
        // location; the result has one entry per segment of the path.
        segments.push_back(decoded ? std::move(*decoded) : std::string{segment});
    }
    return segments;
}

// The first fitting entry wins. The stack runs from the outermost parent to the route itself:
// "/home/entities/7/tags" gives the home page, entity 7 and its tags. Without a fit the result is
// a not-found failure naming the path without its query.
Result<RouteMatch> matchRouteLocation(std::string_view location)
{
    const auto path = locationPath(location);
    const auto segments = splitPath(path);
    const auto &table = routeTable();
    for (std::size_t i = 0; i < table.size(); ++i) {
        const auto params = matchPattern(table[i].pattern, segments);
        if (!params)
            continue;
        const auto query = parseQuery(location);
        const MatchInput input{*params, query, location};
        RouteMatch match{table[i].make(input), std::string{path}, {}};
        // Parents take the parameters they share with the child (an entity page below its
        // collections).
        for (int parent = table[i].parent; parent >= 0; parent = table[parent].parent)
            match.stack.insert(match.stack.begin(), table[parent].make(input));
        // The matched route goes last, so the stack is never empty, even for an entry without a
        // parent.
        match.stack.push_back(match.route);
        return match;
    }
    return Failure::notFound("no route for " + std::string{path});
}

std::string routeLocation(const AppRoute &route)
{
    return std::visit([](const auto &r) { return r.location(); }, route);
}

RouteNavigation routeNavigation(const AppRoute &route)
{
    // Reads a static member of the route's type, so a type added to `AppRoute` without
    // `navigation` does not compile.
    return std::visit([](const auto &r) { return std::decay_t<decltype(r)>::navigation; }, route);
}

// Chosen by type alone. A route type listed in neither branch, such as `HomeRoute` or
// `EntityRoute`, gets the default without any compile error, so a new one has to be added here if
// it needs another presentation.
RoutePresentation routePresentation(const AppRoute &route)
{
    return std::visit(
        [](const auto &r) {
            using R = std::decay_t<decltype(r)>;
            if constexpr (std::is_same_v<R, LogInfoRoute> || std::is_same_v<R, SettingsRoute> ||
                          std::is_same_v<R, RecorderSetupRoute> ||
                          std::is_same_v<R, RosterClaimRoute>)
                return RoutePresentation::FullScreenDialog;
            else if constexpr (std::is_same_v<R, SettingsAppearanceRoute> ||
                               std::is_same_v<R, SettingsNotificationsRoute> ||
                               std::is_same_v<R, SettingsDataRoute> ||
                               std::is_same_v<R, SettingsFeaturesRoute> ||
                               std::is_same_v<R, SettingsAboutRoute> ||
                               std::is_same_v<R, EntityManagementRoute> ||
                               std::is_same_v<R, LegalDocumentsRoute> ||
                               std::is_same_v<R, LegalDocumentRoute> ||
                               std::is_same_v<R, StorageRoute> ||
                               std::is_same_v<R, MyProfileRoute> ||
                               std::is_same_v<R, MyHighlightsRoute>)
                return RoutePresentation::Sliding;
            else
                return RoutePresentation::Default;
        },
        route);
}

std::string routeName(const AppRoute &route)
{
    // Indexed by the variant's position, so the names must stand in the order of the alternatives
    // in `AppRoute`. The array's size follows the variant: a name too many does not compile, but a
    // missing one leaves an empty name at the end, and a swapped pair goes unnoticed.
    static constexpr std::array<std::string_view, std::variant_size_v<AppRoute>> names{
        "LogInfoRoute",
        "HomeRoute",
        "PrivateTagsRoute",
        "SceneContainerRoute",
        "EntityRoute",
        "CollectionListRoute",
        "TagManagementRoute",
        "OpponentRoute",
        "SettingsRoute",
        "SettingsAppearanceRoute",
        "SettingsNotificationsRoute",
        "SettingsDataRoute",
        "SettingsFeaturesRoute",
        "SettingsAboutRoute",
        "EntityManagementRoute",
        "LegalDocumentsRoute",
        "LegalDocumentRoute",
        "StorageRoute",
        "RecorderSetupRoute",
        "ShareLandingRoute",
        "RosterClaimRoute",
        "MyProfileRoute",
        "MyHighlightsRoute",
    };
    return std::string{names[route.index()]};
}

} // namespace zavro
