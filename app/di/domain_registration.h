#pragma once

#include <QCoro/QCoroTask>

namespace zavro {

class ServiceLocator;

/// Registers the use cases of every feature (`initFeatures`). Use cases are lazy: nothing is
/// created here.
QCoro::Task<> initZavroDomain(ServiceLocator &locator);

/// Awaits the features' registration functions one after the other, in a fixed order: signed-out
/// start, cloud account, box link, release notes, connectivity, inbox, teams and clubs, sessions,
/// downloads, tags, collections, sync, sharing, membership hint. A feature registers its use cases
/// here once its subsystem exists.
QCoro::Task<> initFeatures(ServiceLocator &locator);

} // namespace zavro
