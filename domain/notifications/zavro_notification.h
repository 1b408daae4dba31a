#pragma once

#include "core/result/failure.h"
#include "domain/features/online/online_state.h"

namespace zavro {

/// A domain notification: something the user should hear of, raised by a service and shown by
/// the presenter that accepts its kind.
class ZavroNotification
{
public:
    virtual ~ZavroNotification() = default;
};

/// The recorder box became reachable (`connected`) or unreachable.
class BoxConnectionNotification : public ZavroNotification
{
public:
    explicit BoxConnectionNotification(bool connected) : connected(connected) {}
    bool connected;
};

/// The device moved to another kind of network.
class ConnectivityChangeNotification : public ZavroNotification
{
public:
    explicit ConnectivityChangeNotification(ConnectivityStatus status) : status(status) {}
    ConnectivityStatus status;
};

/// An operation failed in a way the user should see.
class FailureNotification : public ZavroNotification
{
public:
    explicit FailureNotification(Failure failure) : failure(std::move(failure)) {}
    Failure failure;
};

/// A network dead end lasts: the Wi-Fi has no internet and no cellular fallback exists.
class NetworkCoexistenceHintNotification : public ZavroNotification
{
};

/// The user tried to switch off the last active category of the tagging focus; it was refused.
class TaggingFocusLastCategoryNotification : public ZavroNotification
{
};

} // namespace zavro
