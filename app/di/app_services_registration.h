#pragma once

#include "core/result/result.h"

#include <QCoro/QCoroTask>

namespace zavro {

class ServiceLocator;

/// The last step of the initialisation: registers the app services in order and starts those
/// that must run from the beginning. Of them exist today: the notices; the settings with their
/// use cases and feature availability, and the media server's mobile-data rule over them; the
/// node identity (read or created in the stores, awaited); the hybrid logical clock, seeded from
/// the database with the highest stamp this node issued before; the permission service; the
/// storage and auto-download views of the settings; the storage notices' acknowledgements and
/// blocked-download notifier; the announcer on the local network (with a configuration). The
/// failure of an awaited step ends it (a full disk or database leads start-up to the rescue
/// screen).
QCoro::Task<Result<void>> initAppInjections(ServiceLocator &locator);

} // namespace zavro
