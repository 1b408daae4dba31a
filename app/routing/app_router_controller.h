#pragma once

#include "app/routing/app_route.h"

#include <QObject>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace zavro {

class AppRouter;
struct RouterPage;

/// The root view's handle on the router: the current location and page for QML, and the user's
/// navigation verbs. Until the application state exists it navigates without a redirect.
/// Views and C++ callers navigate by typed route (`goHome`, `openSettings`, `go(AppRoute)`), so
/// that every location text is written by its route; `go(QString)` and `push(QString)` stay for
/// locations that arrive as text (a link, a restored route, a page's own stored location).
class AppRouterController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString location READ location NOTIFY stateChanged)
    Q_PROPERTY(QString routeName READ routeName NOTIFY stateChanged)
    Q_PROPERTY(bool showsUnknownLocation READ showsUnknownLocation NOTIFY stateChanged)
    Q_PROPERTY(int depth READ depth NOTIFY stateChanged)
    /// Whether `pop` leads anywhere: a page is pushed, a parent lies under the page, or the page
    /// is not home; never from a team page placed by go, which the back gesture does not leave.
    /// The back gestures of the window (Escape, the Back key, a mouse's back button) follow it.
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY stateChanged)
    /// Whether the current page answers the back gestures itself (the workspace, whose guard may
    /// keep the user on it): the window's own then stay off, as two shortcuts of one key cancel
    /// each other.
    Q_PROPERTY(bool pageHandlesBack READ pageHandlesBack NOTIFY stateChanged)
    /// Whether the location is home itself, not a page under it.
    Q_PROPERTY(bool showsHome READ showsHome NOTIFY stateChanged)
    /// Whether the top page is a legal document or the list of them, which the account sheet
    /// steps aside for.
    Q_PROPERTY(bool showsLegalDocument READ showsLegalDocument NOTIFY stateChanged)
public:
    /// The pages of the settings area a view opens by push.
    enum class SettingsPage {
        Hub,
        Appearance,
        Notifications,
        Data,
        Features,
        Entities,
        Legal,
        About
    };
    Q_ENUM(SettingsPage)

    explicit AppRouterController(QObject *parent = nullptr);
    /// Drives `router`, which the application state's redirect steers.
    explicit AppRouterController(std::unique_ptr<AppRouter> router, QObject *parent = nullptr);
    ~AppRouterController() override;

    QString location() const;
    /// The route class of the top page; empty on the unknown-location page.
    QString routeName() const;
    bool showsLegalDocument() const;
    bool showsUnknownLocation() const;
    int depth() const;
    /// The route of the top page; none on the unknown-location page.
    std::optional<AppRoute> currentRoute() const;
    /// The navigation stack, bottom first.
    const std::vector<RouterPage> &pages() const;
    /// Whether `pop` would close a page; a page placed by go (a link, a start) has none to pop.
    bool canPop() const;
    bool canGoBack() const;
    bool pageHandlesBack() const;
    bool showsHome() const;
    /// Whether `location` is the one the App started on and it has not moved since.
    bool standsOnStart(std::string_view location) const
    {
        return m_startLocation && *m_startLocation == location;
    }
    /// Called with a location whose page cannot show its content to this user (a container the
    /// App cannot open, a session not released to them); the App then no longer opens it at the
    /// next start.
    void setDeadEndListener(std::function<void(const std::string &location)> listener)
    {
        m_deadEnd = std::move(listener);
    }

    Q_INVOKABLE void go(const QString &location);
    Q_INVOKABLE void push(const QString &location);
    void go(const AppRoute &route);
    void push(const AppRoute &route);
    Q_INVOKABLE void goHome();
    Q_INVOKABLE void openSettings(zavro::AppRouterController::SettingsPage page);
    /// Opens the legal document of that slug; an unknown slug opens the "unknown document" page.
    Q_INVOKABLE void openLegalDocument(const QString &slug);
    Q_INVOKABLE void openStorage();
    Q_INVOKABLE void openLogInfo();
    Q_INVOKABLE void openRecorderSetup();
    Q_INVOKABLE void openMyProfile();
    Q_INVOKABLE void pop();
    /// The view calls this once the unknown-location page has been drawn.
    Q_INVOKABLE void completeUnknownFallback();
    /// A page says it cannot show `location` to this user. It is not opened again at the next
    /// start; when the App started on it and nothing was opened since, the App goes home.
    Q_INVOKABLE void cannotShow(const QString &location);
    /// Re-runs the redirect on the current location (the application state changed).
    void refresh();

Q_SIGNALS:
    void stateChanged();

private:
    void navigated();

    std::unique_ptr<AppRouter> m_router;
    std::function<void(const std::string &)> m_deadEnd;
    /// The location the App started on, until the user opens another one.
    std::optional<std::string> m_startLocation;
};

} // namespace zavro
