#pragma once

#include "core/result/result.h"

#include <QCoro/QCoroTask>

#include <string>

namespace zavro {

/// Everything the user does before an account session exists: the password sign-in at the
/// identity server, the sign-up at the cloud API followed by that sign-in, and the request for a
/// password-reset e-mail. It carries no session and sends no bearer token; the identity
/// server's access token it gives is turned into the account session by `LoginServerUseCase`.
/// Every call is independent, never throws and reports each failure as a `Result`:
/// `KeycloakUnreachable` (no answer, a time-out, or a 503 of the account API),
/// `InvalidCredentials`, `EmailTaken`, `Validation` (field errors in `ValidationDetails`),
/// `RateLimited` and `Unknown`. Main thread only; a process-lifetime service.
class KeycloakAuthService
{
public:
    virtual ~KeycloakAuthService() = default;

    /// The identity server's access token for `email` (sent as given: the sheets trim it, but
    /// do not lower-case it) and `password`.
    virtual QCoro::Task<Result<std::string>> loginWithPassword(std::string email,
                                                               std::string password) = 0;
    /// Creates the account at the cloud API (terms accepted), then signs in with the same
    /// e-mail and password; a sign-in failure after a successful sign-up is that sign-in's
    /// failure. `language` is "de" or "en".
    virtual QCoro::Task<Result<std::string>> signUpAndLogin(std::string displayName,
                                                            std::string email, std::string language,
                                                            std::string password) = 0;
    /// Asks the cloud API to send a password-reset e-mail to `email` (trimmed and lower-cased
    /// here). Success does not say whether an account exists for the address.
    virtual QCoro::Task<Result<void>> requestPasswordReset(std::string email) = 0;
};

} // namespace zavro
