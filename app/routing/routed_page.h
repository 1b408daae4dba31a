#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <vector>

namespace zavro {

class AccountSheets;
class AppRouterController;
class ServiceLocator;
class TimerSource;

/// The containers a page reads, built only when the page is, and the properties that hand
/// them to it. They live exactly as long as the page.
struct PageContainers
{
    QVariantMap properties;
    std::vector<std::unique_ptr<QObject>> owned;
};

/// What a route's page is made of: the QML type the page slot creates and the properties it
/// starts with.
struct RoutedPage
{
    /// A type of the `Zavro` module.
    QString type;
    /// Pages of the same key are one page: a new location only updates `properties`.
    QString key;
    QVariantMap properties;
    /// Builds the page's containers; empty for a page that needs none.
    std::function<PageContainers()> containers;
    /// The page's app bar carries the box status button.
    bool boxButton = false;
};

/// What pages are built from besides the routes.
struct PageInputs
{
    ServiceLocator &locator;
    AppRouterController *router = nullptr;
    /// The `AppBloc`, as a QObject so that routing needs no App header.
    QObject *appBloc = nullptr;
    std::shared_ptr<TimerSource> timers;
    AccountSheets *accountSheets = nullptr;
    /// The App's language code ("de", "en") when a page opens.
    std::function<QString()> language;
    /// The App's update flow: the about page starts it, and a link from a newer version offers
    /// it.
    std::function<void()> openUpdateFlow;
};

} // namespace zavro
