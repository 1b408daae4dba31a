#pragma once

#include "domain/models/scene/session_event.h"
#include "domain/notifications/zavro_notification.h"

#include <vector>

namespace zavro {

/// An update of the open session gained timeline events.
class EventsAddedNotification : public ZavroNotification
{
public:
    explicit EventsAddedNotification(std::vector<SessionEvent> events) : events(std::move(events))
    {}
    std::vector<SessionEvent> events;
};

/// An update of the open session lost timeline events.
class EventsRemovedNotification : public ZavroNotification
{
public:
    explicit EventsRemovedNotification(std::vector<SessionEvent> events) : events(std::move(events))
    {}
    std::vector<SessionEvent> events;
};

} // namespace zavro
