#pragma once

#include "domain/features/account/keycloak_auth_service.h"

#include <string>
#include <vector>

namespace zavro::test {

/// The identity server client as the sign-in views see it: scripted answers per operation, and
/// every call recorded with its arguments (a test's own passwords only).
class FakeKeycloakAuthService final : public KeycloakAuthService
{
public:
    struct Call
    {
        std::string operation;
        std::vector<std::string> arguments;
    };

    QCoro::Task<Result<std::string>> loginWithPassword(std::string email,
                                                       std::string password) override
    {
        calls.push_back({"loginWithPassword", {email, password}});
        // A copy: QCoro moves from a member named in co_return.
        Result<std::string> answer = signInAnswer;
        co_return answer;
    }
    QCoro::Task<Result<std::string>> signUpAndLogin(std::string displayName, std::string email,
                                                    std::string language,
                                                    std::string password) override
    {
        calls.push_back({"signUpAndLogin", {displayName, email, language, password}});
        Result<std::string> answer = signUpAnswer;
        co_return answer;
    }
    QCoro::Task<Result<void>> requestPasswordReset(std::string email) override
    {
        calls.push_back({"requestPasswordReset", {email}});
        Result<void> answer = resetAnswer;
        co_return answer;
    }

    Result<std::string> signInAnswer = std::string("kc_token");
    Result<std::string> signUpAnswer = std::string("kc_token_new");
    Result<void> resetAnswer;
    std::vector<Call> calls;
};

} // namespace zavro::test
