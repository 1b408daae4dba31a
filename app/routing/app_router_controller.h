#pragma once

#include "app/routing/app_route.h"

#include <QObject>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

#include <memory>
#include <optional>

namespace zavro {

class AppRouter;

/// The root view's handle on the router: the current location and page for QML, and the user's
/// navigation verbs. Until the application state exists it navigates without a redirect.
class AppRouterController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString location READ location NOTIFY stateChanged)
    Q_PROPERTY(QString routeName READ routeName NOTIFY stateChanged)
    Q_PROPERTY(bool showsUnknownLocation READ showsUnknownLocation NOTIFY stateChanged)
    Q_PROPERTY(int depth READ depth NOTIFY stateChanged)
public:
    explicit AppRouterController(QObject *parent = nullptr);
    /// Drives `router`, which the application state's redirect steers.
    explicit AppRouterController(std::unique_ptr<AppRouter> router, QObject *parent = nullptr);
    ~AppRouterController() override;

    QString location() const;
    /// The route class of the top page; empty on the unknown-location page.
    QString routeName() const;
    bool showsUnknownLocation() const;
    int depth() const;
    /// The route of the top page; none on the unknown-location page.
    std::optional<AppRoute> currentRoute() const;
    /// Whether `pop` would close a page; a page placed by go (a link, a start) has none to pop.
    bool canPop() const;

    Q_INVOKABLE void go(const QString &location);
    Q_INVOKABLE void push(const QString &location);
    Q_INVOKABLE void pop();
    /// The view calls this once the unknown-location page has been drawn.
    Q_INVOKABLE void completeUnknownFallback();
    /// Re-runs the redirect on the current location (the application state changed).
    void refresh();

Q_SIGNALS:
    void stateChanged();

private:
    std::unique_ptr<AppRouter> m_router;
};

} // namespace zavro
