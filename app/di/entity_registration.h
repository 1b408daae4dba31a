#pragma once

#include <QCoro/QCoroTask>

namespace zavro {

class ServiceLocator;

/// The teams and clubs: the entity list with each entity's origin, over the entity list, the
/// visibility store and the membership hint. Lazy: nothing is created here.
QCoro::Task<> initEntities(ServiceLocator &locator);

} // namespace zavro
