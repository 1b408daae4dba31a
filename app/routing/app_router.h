#pragma once

#include "app/routing/app_route.h"
#include "core/log/zavro_logger.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zavro {

/// One page on the navigation stack. `route` is empty for the unknown-location page, which shows
/// only a progress indicator until the router falls back to the home page.
struct RouterPage
{
    std::optional<AppRoute> route;
    std::string location;
    /// Pushed on top of the stack rather than placed there by go.
    bool pushed = false;
    bool operator==(const RouterPage &) const = default;
};

/// The main window's navigation stack: maps locations to pages through the route table, runs the
/// redirect before every navigation and on every refresh, and falls back to the home page for
/// locations it does not know. Main thread only; lives as long as the root view.
class AppRouter
{
public:
    /// The location to go to instead of the given one, or none to stay.
    using Redirect = std::function<std::optional<std::string>(std::string_view location)>;
    using LocationListener = std::function<void(const std::string &location)>;

    /// Redirects that follow each other beyond this are a loop; the location counts as unknown.
    static constexpr int maxRedirects = 5;

    AppRouter(std::string initialLocation, Redirect redirect);

    /// Replaces the stack with the pages the location describes.
    void go(std::string location);
    /// Places the location's page on top of the stack.
    void push(std::string location);
    /// Closes the top pushed page. Without one, goes to the page the current location lies under,
    /// or home; at home it does nothing.
    void pop();
    /// Whether `pop` would close a page: the top page was pushed, not placed by go.
    bool canPop() const { return !m_pages.empty() && m_pages.back().pushed; }
    /// Re-runs the redirect on the current location (the application state changed).
    void refresh();
    /// Called by the view once the unknown-location page has been drawn: goes home when that page
    /// is still the current one.
    void completeUnknownFallback();

    /// The current location: the top pushed page's, else the one go placed.
    std::string location() const;
    const std::vector<RouterPage> &pages() const { return m_pages; }
    bool showsUnknownLocation() const { return !m_pages.empty() && !m_pages.back().route; }

    /// Called after every change of the current location.
    void setLocationListener(LocationListener listener) { m_listener = std::move(listener); }
    /// Called after every navigation with the stack as it is then; the notice layer follows
    /// which pages are covered.
    void setPagesObserver(std::function<void(const std::vector<RouterPage> &)> observer)
    {
        m_pagesObserver = std::move(observer);
    }

private:
    /// The location after the redirects, or none for a redirect loop.
    std::optional<std::string> redirected(std::string location) const;
    void placeUnknown(const std::string &location, bool pushed);
    void changed(const std::string &before);

    Redirect m_redirect;
    std::vector<RouterPage> m_pages;
    std::string m_goLocation;
    LocationListener m_listener;
    std::function<void(const std::vector<RouterPage> &)> m_pagesObserver;
    ZavroLogger m_log{"Router"};
};

} // namespace zavro
