#pragma once

#include <QCoro/QCoroTask>

namespace zavro {

class ServiceLocator;

/// The collections of a team: their repository over the document store and their use cases,
/// whose writes ask the permission context. Lazy: nothing is created here.
QCoro::Task<> initCollections(ServiceLocator &locator);

} // namespace zavro
