/*
 * Checks how the push channel's settings are derived from the API's base URL. Each row goes
 * through pushChannelConfigOf, and the resulting scheme, host, port, authorisation address and app
 * key are compared with what the row or the configuration says.
 */
#include "app/di/push_registration.h"

#include "core/config/app_config.h"
#include "data/services/push/reverb_push_channel.h"

#include <gtest/gtest.h>

using namespace zavro;

TEST(PushRegistrationTest, TheSocketIsPlainOnlyBesideAPlainLoopbackApi)
{
    const struct
    {
        const char *apiBaseUrl;
        const char *scheme;
        const char *host;
        int port;
    } cases[] = {
        {"http://127.0.0.1:8080", "ws", "127.0.0.1", 8080},
        {"http://127.3.4.5:8080", "ws", "127.3.4.5", 8080},
        {"http://localhost:9000", "ws", "localhost", 9000},
        {"http://LocalHost", "ws", "localhost", 80},
        {"http://[::1]:7000", "ws", "::1", 7000},
        {"https://127.0.0.1:8443", "wss", "127.0.0.1", 8443},
        {"https://api.zavro.app", "wss", "api.zavro.app", 443},
        {"https://api.zavro.app:9443", "wss", "api.zavro.app", 9443},
        // Plain http anywhere else is no reason to drop the encryption.
        {"http://api.example.test:8080", "wss", "api.example.test", 8080},
        {"http://10.0.0.5", "wss", "10.0.0.5", 80},
        {"http://127.999.0.1", "wss", "127.999.0.1", 80},
        {"http://localhost.example.test", "wss", "localhost.example.test", 80},
    };
    for (const auto &c : cases) {
        AppConfig config;
        config.apiBaseUrl = c.apiBaseUrl;
        const auto channel = pushChannelConfigOf(config);
        EXPECT_EQ(channel.scheme, c.scheme) << c.apiBaseUrl;
        EXPECT_EQ(channel.host, c.host) << c.apiBaseUrl;
        EXPECT_EQ(channel.port, c.port) << c.apiBaseUrl;
        // The base URL is carried over as written, so the LocalHost row keeps its capitals here
        // although its host does not.
        EXPECT_EQ(channel.authEndpoint, std::string(c.apiBaseUrl) + "/api/v1/broadcasting/auth");
        EXPECT_EQ(channel.appKey, config.pushAppId);
    }
}
