#pragma once

#include "domain/features/account/keycloak_auth_service.h"

#include "core/config/app_config.h"

#include <chrono>
#include <memory>

namespace zavro {

class HttpClient;
class TimerSource;

/// The identity server and account API client: the form-encoded password grant at
/// `AppConfig::keycloakTokenUrl`, sign-up and password reset at the cloud API base URL. Its own
/// HTTP client without base URL; the password goes only to the configured token URL and no
/// password, token or e-mail address reaches a log (their lengths do). Main thread only.
class KeycloakAuthServiceImpl final : public KeycloakAuthService
{
public:
    static constexpr auto connectTimeout = std::chrono::seconds{10};
    static constexpr auto sendTimeout = std::chrono::seconds{15};
    static constexpr auto receiveTimeout = std::chrono::seconds{15};
    /// Each call's whole answer, however steadily it trickles: the same as the wait for a silent
    /// one. With the exchange's own deadline a sign-in's spinner ends within about half a minute.
    static constexpr auto answerDeadline = std::chrono::seconds{15};

    /// `timers` drives the time-outs (tests hand in a manual source).
    explicit KeycloakAuthServiceImpl(AppConfig config, std::shared_ptr<TimerSource> timers = {});
    ~KeycloakAuthServiceImpl() override;

    QCoro::Task<Result<std::string>> loginWithPassword(std::string email,
                                                       std::string password) override;
    QCoro::Task<Result<std::string>> signUpAndLogin(std::string displayName, std::string email,
                                                    std::string language,
                                                    std::string password) override;
    QCoro::Task<Result<void>> requestPasswordReset(std::string email) override;

private:
    AppConfig m_config;
    std::shared_ptr<HttpClient> m_http;
};

} // namespace zavro
