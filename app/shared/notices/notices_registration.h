#pragma once

#include <memory>

namespace zavro {

class ServiceLocator;
class TimerSource;

/// Registers, each created at its first lookup: the notice centre, the inset registry, the root
/// view's catalogue holder, the failure presentation, the message dialogs and the notification
/// service with its
/// presenters in order. Then makes every suppression of the service (a logout) clear the timed
/// notices it raised. `timers` drive the notices' durations.
void initNotifications(ServiceLocator &locator, std::shared_ptr<TimerSource> timers);

/// Registers, each created at its first lookup, the storage notices' acknowledgement store over
/// the preferences and the notifier of blocked automatic downloads (over the storage budget when
/// one is registered). Needs the preferences and the notice centre; without them nothing.
void registerStorageBudgetNotices(ServiceLocator &locator);

} // namespace zavro
