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

} // namespace zavro
