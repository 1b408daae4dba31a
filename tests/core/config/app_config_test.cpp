/*
 * Gives AppConfig::fromEnvironment a lookup function in place of the process environment and
 * checks which settings it takes and which it refuses. Most tests walk a table: the lookup answers
 * with the row's value for the variable under test and with nothing for others, so a refusal can
 * only come from that row. An accepted row is checked through the field it sets, a refused one
 * through the kind of failure or the variable's name in its text.
 */
#include "core/config/app_config.h"

#include <gtest/gtest.h>

#include <map>

using namespace zavro;

TEST(AppConfig, DerivesTheTokenAndBroadcastAuthUrls)
{
    AppConfig config;
    config.identityBaseUrl = "https://id.example.test";
    config.apiBaseUrl = "https://api.example.test";
    // Both addresses are built from base URLs without a trailing slash; the paths appended here
    // begin with one.
    EXPECT_EQ(config.keycloakTokenUrl(),
              "https://id.example.test/realms/zavro/protocol/openid-connect/token");
    EXPECT_EQ(config.reverbAuthEndpoint(), "https://api.example.test/api/v1/broadcasting/auth");
}

TEST(AppConfig, TakesValidSettingsFromTheEnvironmentAndRejectsTheRest)
{
    struct Case
    {
        const char *name;
        const char *value;
        // Rows that set another variable expect the default address here, which shows that the row
        // was accepted and left this field alone.
        std::optional<std::string> apiBaseUrl; // none: rejected
    };
    // A path is kept but its trailing slashes go: "/v2//" becomes "/v2". For the token purpose the
    // rows turn at eight characters: "abcd-e12" has eight and passes, "abcd-e1" has seven and is
    // refused. The last row is also eight bytes long, so it is the two bytes outside ASCII that
    // get it refused, not its length.
    const Case cases[] = {
        {"ZAVRO_API_BASE_URL", "https://api.example.test", "https://api.example.test"},
        {"ZAVRO_API_BASE_URL", "https://api.example.test/v2//", "https://api.example.test/v2"},
        {"ZAVRO_API_BASE_URL", "http://127.0.0.1:8080", "http://127.0.0.1:8080"},
        {"ZAVRO_API_BASE_URL", "http://localhost:8080", "http://localhost:8080"},
        {"ZAVRO_API_BASE_URL", "http://api.example.test",
         std::nullopt}, // clear text off the machine
        {"ZAVRO_API_BASE_URL", "https://user:pw@api.example.test", std::nullopt}, // credentials
        {"ZAVRO_API_BASE_URL", "https://api.example.test?x=1", std::nullopt},
        {"ZAVRO_API_BASE_URL", "api.example.test", std::nullopt},
        {"ZAVRO_BUNDLE_ID", "com.example.zavro", AppConfig{}.apiBaseUrl},
        {"ZAVRO_BUNDLE_ID", "not a bundle id", std::nullopt},
        {"ZAVRO_OPPONENT_TOKEN_PURPOSE", "abcd-e12", AppConfig{}.apiBaseUrl},
        {"ZAVRO_OPPONENT_TOKEN_PURPOSE", "abcd-e1", std::nullopt},
        {"ZAVRO_OPPONENT_TOKEN_PURPOSE", "abcd e12", std::nullopt},
        {"ZAVRO_OPPONENT_TOKEN_PURPOSE",
         "abcd-"
         "\xc3\xbc"
         "x",
         std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.name) + "=" + c.value);
        const auto config =
            AppConfig::fromEnvironment([&](const char *name) -> std::optional<std::string> {
                // Compared as std::string because two const char pointers would compare by
                // address, not by text.
                if (std::string(name) == c.name)
                    return c.value;
                return std::nullopt;
            });
        // Must be an ASSERT: if an unexpected success went on, the next lines would dereference an
        // empty optional.
        ASSERT_EQ(config.ok(), c.apiBaseUrl.has_value());
        if (config.ok())
            EXPECT_EQ(config->apiBaseUrl, *c.apiBaseUrl);
        else
            EXPECT_EQ(config.failure().kind(), FailureKind::Validation);
    }
}

TEST(AppConfig, WithoutOverridesItIsTheDefaults)
{
    const auto config = AppConfig::fromEnvironment([](const char *) { return std::nullopt; });
    ASSERT_TRUE(config.ok());
    // Compares the whole object, so a field that fromEnvironment fills differently from the member
    // defaults fails here too.
    EXPECT_EQ(*config, AppConfig{});
    EXPECT_EQ(config->environment, "production");
}

TEST(AppConfig, TakesTheReleaseManifestOnlyOverHttps)
{
    struct Case
    {
        const char *value;
        std::optional<std::string> manifestUrl; // none: rejected
    };
    // Stricter than the API address: plain http is refused even for loopback, and so are
    // credentials and a fragment.
    const Case cases[] = {
        {"https://downloads.example.test/desktop/manifest.json",
         "https://downloads.example.test/desktop/manifest.json"},
        {"http://127.0.0.1:8080/manifest.json", std::nullopt}, // not even on this machine
        {"http://downloads.example.test/manifest.json", std::nullopt},
        {"https://user:pw@downloads.example.test/manifest.json", std::nullopt},
        {"https://downloads.example.test/manifest.json#latest", std::nullopt},
        {"manifest.json", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        const auto config =
            AppConfig::fromEnvironment([&](const char *name) -> std::optional<std::string> {
                if (std::string(name) == "ZAVRO_RELEASE_MANIFEST_URL")
                    return c.value;
                return std::nullopt;
            });
        ASSERT_EQ(config.ok(), c.manifestUrl.has_value());
        if (config.ok())
            EXPECT_EQ(config->releaseManifestUrl, *c.manifestUrl);
        else
            EXPECT_EQ(config.failure().kind(), FailureKind::Validation);
    }
}

TEST(AppConfig, TakesPlainHttpOnlyToAServerOnThisMachine)
{
    struct Case
    {
        const char *url;
        bool accepted;
    };
    const Case cases[] = {
        // Loopback: the demo world's and the tests' fakes.
        {"http://127.0.0.1:8080", true},
        {"http://127.0.0.1", true},
        {"http://127.45.6.7:9000", true},
        {"http://[::1]:8080", true},
        {"http://localhost:8080", true},
        {"http://LocalHost:8080", true},
        {"HTTP://127.0.0.1:8080", true},
        // Any other host stays https only.
        {"http://10.0.0.1:8080", false},
        {"http://192.168.178.1", false},
        {"http://0.0.0.0:8080", false},
        {"http://[::2]:8080", false},
        {"http://[fe80::1]:8080", false},
        {"http://api.example.test", false},
        // Names that only look like this machine are resolved by someone else's DNS.
        {"http://localhost.example.test:8080", false},
        {"http://127.0.0.1.example.test:8080", false},
        {"http://127.999.0.1:8080", false},
        {"http://127.0.0.1x:8080", false},
        {"http://my-localhost:8080", false},
        // Other schemes never, not even here.
        {"ws://127.0.0.1:8080", false},
        {"ftp://localhost", false},
        {"https://api.example.test", true},
        {"https://127.0.0.1:8443", true},
    };
    // All five base URLs follow the same rule, so the 22 rows run once for each variable, 110
    // checks in total. A new base URL setting with this rule belongs in this list.
    for (const char *name :
         {"ZAVRO_API_BASE_URL", "ZAVRO_SHORT_LINK_BASE_URL", "ZAVRO_LANDING_BASE_URL",
          "ZAVRO_OBJECT_STORAGE_BASE_URL", "ZAVRO_IDENTITY_BASE_URL"}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(name) + "=" + c.url);
            const auto config =
                AppConfig::fromEnvironment([&](const char *asked) -> std::optional<std::string> {
                    if (std::string(asked) == name)
                        return c.url;
                    return std::nullopt;
                });
            ASSERT_EQ(config.ok(), c.accepted);
            if (!config.ok()) {
                EXPECT_EQ(config.failure().kind(), FailureKind::Validation);
                // The text has to name the variable, since the failure kind is the same whichever
                // setting was refused.
                EXPECT_NE(config.failure().toString().find(name), std::string::npos);
            }
        }
    }
}

TEST(AppConfig, AnnouncesOnlyABoxOnThisMachine)
{
    struct Case
    {
        const char *address;
        std::optional<AppConfig::LoopbackBox> box;
    };
    // An accepted box is a 127.x.x.x address or localhost, a colon and a port from 1 to 65535
    // written in digits only. A number parser that skips blanks or takes a sign would let " 80"
    // and "+80" through, so those rows guard the strictness. Unlike the base URLs, the box may not
    // be given as [::1].
    const Case cases[] = {
        {"127.0.0.1:8443", AppConfig::LoopbackBox{"127.0.0.1", 8443}},
        {"127.3.4.5:1", AppConfig::LoopbackBox{"127.3.4.5", 1}},
        {"localhost:65535", AppConfig::LoopbackBox{"localhost", 65535}},
        {"127.0.0.1", std::nullopt},
        {"127.0.0.1:", std::nullopt},
        {"127.0.0.1:0", std::nullopt},
        {"127.0.0.1:65536", std::nullopt},
        {"127.0.0.1:+80", std::nullopt},
        {"127.0.0.1: 80", std::nullopt},
        {"127.0.0.1:80x", std::nullopt},
        {":8443", std::nullopt},
        {"192.168.178.20:8443", std::nullopt},
        {"box.local:8443", std::nullopt},
        {"127.999.0.1:8443", std::nullopt},
        {"[::1]:8443", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.address);
        const auto config =
            AppConfig::fromEnvironment([&](const char *asked) -> std::optional<std::string> {
                if (std::string(asked) == "ZAVRO_LOOPBACK_BOX")
                    return c.address;
                return std::nullopt;
            });
        // The comparison below covers host and port together; the accepted rows leave the box's
        // webSocketPort at its default.
        ASSERT_EQ(config.ok(), c.box.has_value());
        if (config.ok())
            EXPECT_EQ(config.value().loopbackBox, c.box);
        else
            EXPECT_NE(config.failure().toString().find("ZAVRO_LOOPBACK_BOX"), std::string::npos);
    }
}

TEST(AppConfigTest, TheLoopbackBoxsEventsPortIsAPortOfThatBox)
{
    struct Case
    {
        // None means that the box variable is not set at all, so the port stands alone and the
        // settings are refused.
        std::optional<std::string> box;
        const char *port;
        std::optional<int> events; // none: the settings are refused
    };
    // An empty port is a value that was set, and is refused; it does not count as absent. The
    // range is the same as for the box itself, 1 to 65535.
    const Case cases[] = {
        {"127.0.0.1:8443", "41234", 41234},
        {"127.0.0.1:8443", "1", 1},
        {"127.0.0.1:8443", "0", std::nullopt},
        {"127.0.0.1:8443", "65536", std::nullopt},
        {"127.0.0.1:8443", "6001x", std::nullopt},
        {"127.0.0.1:8443", "", std::nullopt},
        // Only the loopback box's: a real box's events are at the port every box uses.
        {std::nullopt, "41234", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.port) + " beside " + c.box.value_or("no box"));
        const auto config =
            AppConfig::fromEnvironment([&](const char *asked) -> std::optional<std::string> {
                if (std::string(asked) == "ZAVRO_LOOPBACK_BOX")
                    return c.box;
                if (std::string(asked) == "ZAVRO_LOOPBACK_BOX_WEBSOCKET_PORT")
                    return std::string(c.port);
                return std::nullopt;
            });
        ASSERT_EQ(config.ok(), c.events.has_value());
        // Reading through loopbackBox is fine here because the rows with an expected port all set
        // a box.
        if (config.ok())
            EXPECT_EQ(config.value().loopbackBox->webSocketPort, c.events);
        else
            EXPECT_NE(config.failure().toString().find("ZAVRO_LOOPBACK_BOX_WEBSOCKET_PORT"),
                      std::string::npos);
    }
    // With the port variable absent the box is still accepted and its webSocketPort stays empty,
    // so code that uses it must handle the missing value.
    const auto plain =
        AppConfig::fromEnvironment([](const char *asked) -> std::optional<std::string> {
            if (std::string(asked) == "ZAVRO_LOOPBACK_BOX")
                return "127.0.0.1:8443";
            return std::nullopt;
        });
    ASSERT_TRUE(plain.ok());
    EXPECT_EQ(plain.value().loopbackBox->webSocketPort, std::nullopt) << "the port every box uses";
}
