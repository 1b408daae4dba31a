#pragma once

#include <QCoro/QCoroTask>

namespace zavro {

class ServiceLocator;

/// The tags feature: the tagging focus, tag category and tag definition repositories and their
/// use cases. Lazy: nothing is created here.
QCoro::Task<> initTags(ServiceLocator &locator);

} // namespace zavro
