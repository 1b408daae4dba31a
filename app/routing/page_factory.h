#pragma once

#include "app/routing/app_route.h"
#include "app/routing/routed_page.h"

#include <QObject>
#include <QtQmlIntegration/qqmlintegration.h>

#include <string>

namespace zavro {

/// Maps the top route of the stack to its page and builds the page's containers from the
/// engine's services and the App's state. One per App; main thread only.
class PageFactory : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("built by the App with its services")
public:
    using Inputs = PageInputs;

    explicit PageFactory(Inputs inputs, QObject *parent = nullptr);
    ~PageFactory() override;

    /// The page of `route`, opened at `location`.
    RoutedPage build(const AppRoute &route, const std::string &location) const;

private:
    Inputs m_inputs;
};

} // namespace zavro
