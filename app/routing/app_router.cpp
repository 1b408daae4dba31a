/*
 * Keeps a stack of pages and the current location in step. Navigation passes the location through
 * the redirect chain, matches it against the route table, edits `m_pages` and ends in `changed`,
 * which compares the result with the location saved beforehand. Pages placed by go lie at the
 * bottom and pushed ones above them, so `m_goLocation` becomes the current location again once the
 * pushed pages are popped.
 */
#include "app/routing/app_router.h"

#include "core/log/secret_redactor.h"

namespace zavro {

AppRouter::AppRouter(std::string initialLocation, Redirect redirect)
    : m_redirect(std::move(redirect))
{
    go(std::move(initialLocation));
}

std::optional<std::string> AppRouter::redirected(std::string location) const
{
    m_log.debug("Evaluate redirection on " + std::string{locationPath(location)});
    // With a limit of 5 the redirect is asked up to six times: five replacements may follow each
    // other, and the sixth answer must be none or the same location. Otherwise the chain counts as
    // a loop and the result is none.
    for (int step = 0; step <= maxRedirects; ++step) {
        auto next = m_redirect ? m_redirect(location) : std::nullopt;
        if (!next || *next == location)
            return location;
        location = std::move(*next);
    }
    m_log.warning("Too many redirects from " + redactSensitiveUrl(location));
    return std::nullopt;
}

void AppRouter::placeUnknown(const std::string &location, bool pushed)
{
    m_log.warning("Unknown route requested: " + redactSensitiveUrl(location) +
                  " — falling back to HomeRoute");
    m_pages.push_back({std::nullopt, location, pushed});
}

void AppRouter::go(std::string location)
{
    const auto before = this->location();
    // `redirected` works on a copy, so the location as asked for is still here to stand in when
    // the chain gives none.
    const auto target = redirected(location);
    m_pages.clear();
    m_goLocation = target.value_or(location);
    const auto match =
        target ? matchRouteLocation(*target) : Result<RouteMatch>(Failure::notFound());
    if (!match) {
        placeUnknown(m_goLocation, false);
    } else {
        for (const auto &route : match->stack)
            m_pages.push_back({route, routeLocation(route), false});
        // The page of the location itself keeps the location as it was asked for (its query).
        m_pages.back().location = m_goLocation;
    }
    changed(before);
}

void AppRouter::push(std::string location)
{
    const auto before = this->location();
    const auto target = redirected(location);
    const auto match =
        target ? matchRouteLocation(*target) : Result<RouteMatch>(Failure::notFound());
    if (!match)
        placeUnknown(target.value_or(location), true);
    else
        m_pages.push_back({match->route, *target, true});
    changed(before);
}

void AppRouter::pop()
{
    if (m_pages.empty())
        return;
    if (!m_pages.back().pushed) {
        // A page placed by go (a link, a notice) has nothing pushed under it; its back button
        // still leads somewhere: to the page its route lies under, or home.
        if (m_pages.size() > 1)
            go(m_pages[m_pages.size() - 2].location);
        else if (locationPath(m_goLocation) != HomeRoute{}.location())
            go(HomeRoute{}.location());
        // The `go` above has already run `changed`, so this path must not report a second time.
        return;
    }
    const auto before = location();
    m_pages.pop_back();
    changed(before);
}

void AppRouter::refresh()
{
    const auto current = location();
    const auto target = m_redirect ? m_redirect(current) : std::nullopt;
    // The call above is only a test; `go` runs the whole chain again and drops the pushed pages.
    if (target && *target != current)
        go(*target);
}

void AppRouter::completeUnknownFallback()
{
    if (showsUnknownLocation())
        go(HomeRoute{}.location());
}

std::string AppRouter::location() const
{
    if (!m_pages.empty() && m_pages.back().pushed)
        return m_pages.back().location;
    return m_goLocation;
}

void AppRouter::changed(const std::string &before)
{
    const auto now = location();
    // Pushing the location that is already shown leaves the listener silent, while the observer
    // still gets the longer stack.
    if (now != before && m_listener)
        m_listener(now);
    if (m_pagesObserver)
        m_pagesObserver(m_pages);
}

} // namespace zavro
