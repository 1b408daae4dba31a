#pragma once

#include "domain/notifications/zavro_notification.h"

namespace zavro {

/// An operation whose failure is shown with what failed and what the user can do, not by the
/// failure's kind alone.
enum class FailedOperation { StopRecording };

/// The failure of one such operation; the failure presenter takes it as any failure and words its
/// notice after the operation.
class OperationFailureNotification : public FailureNotification
{
public:
    OperationFailureNotification(Failure failure, FailedOperation operation)
        : FailureNotification(std::move(failure)), operation(operation)
    {}
    FailedOperation operation;
};

} // namespace zavro
