#pragma once

#include <QCoro/QCoroTask>

namespace zavro {

class ServiceLocator;

/// The workspace: the sources its pages read the scene containers through, and the registry of
/// the page the external display mirrors. Lazy; a source whose store is absent stays absent.
QCoro::Task<> initSceneContainers(ServiceLocator &locator);

} // namespace zavro
