#pragma once

#include <QCoro/QCoroTask>

namespace zavro {

class ServiceLocator;

/// The inbox of what others shared ("Geteilt mit mir"), over the repository the data layer
/// registered: the inbox use cases, share hydration and the share refresh loop (started by the
/// App). Lazy: nothing is created here.
QCoro::Task<> initInbox(ServiceLocator &locator);

/// The teams and clubs: the entity list with each entity's origin, over the entity list, the
/// visibility store and the membership hint. Lazy: nothing is created here.
QCoro::Task<> initEntities(ServiceLocator &locator);

} // namespace zavro
