#pragma once

#include "core/result/failure.h"

#include <exception>
#include <optional>
#include <string>

namespace zavro {

/// The type name a player log text shows for an error: a failure's kind name
/// ("NetworkFailure"), an exception's type, or "unknown".
std::string errorTypeName(const std::exception_ptr &error);

/// The failure a thrown error stands for, if it is one.
std::optional<Failure> thrownFailure(const std::exception_ptr &error);

/// An exception carrying `failure`.
inline std::exception_ptr failureError(const Failure &failure)
{
    return std::make_exception_ptr(FailureException(failure));
}

} // namespace zavro
