#pragma once

#include "core/result/result.h"

#include <functional>
#include <optional>
#include <string>

namespace zavro {

/// The application configuration of this build, registered once as a singleton by start-up. The
/// base URLs and the bundle identifier are settings: the defaults below, each overridable from the
/// environment. It holds no secret.
struct AppConfig
{
    std::string environment = "production";
    std::string apiBaseUrl = "https://api.zavro.app";
    std::string shortLinkBaseUrl = "https://go.zavro.app";
    std::string landingBaseUrl = "https://share.zavro.app";
    /// The staging services, whose links open the App as well.
    std::string shortLinkStagingBaseUrl = "https://go.staging.zavro.app";
    std::string landingStagingBaseUrl = "https://share.staging.zavro.app";
    std::string objectStorageBaseUrl = "https://media.zavro.app";
    std::string pushAppId = "zavro";
    std::string identityBaseUrl = "https://id.zavro.app";
    /// The cloud service that links a newly set-up box to an organisation by its link code.
    std::string recorderCloudBaseUrl = "https://recorder.zavro.app";
    /// The relay that mails a box's new admin password; a box may name no other address for it.
    std::string relayBaseUrl = "https://relay.zavro.app";
    std::string realm = "zavro";
    std::string clientId = "zavro-app";
    std::string bundleId = "app.zavro.desktop";
    /// The release feed file beside the desktop installers in the release download storage.
    std::string releaseManifestUrl = "https://downloads.zavro.app/desktop/release-manifest.json";
    /// The page of the desktop releases, where an update is downloaded.
    std::string releasePageUrl = "https://downloads.zavro.app/desktop/";
    /// The 8 ASCII bytes that close the signed message of an opponent share token; the server
    /// checks tokens with the same label, so both sides change it together.
    std::string opponentTokenPurpose = "zavro-o2";
    /// A box on this machine, announced to the App's discovery as if its browser had found it;
    /// discovery then searches no network at all. For the demo world and tests: no multicast,
    /// probe or sweep leaves the machine. None: real discovery.
    struct LoopbackBox
    {
        std::string host;
        int port = 0;
        /// Where the box's events are heard, when not at the port every box uses: beside the
        /// tests' other boxes on one machine, each box listens where it can.
        std::optional<int> webSocketPort;
        bool operator==(const LoopbackBox &) const = default;
    };
    std::optional<LoopbackBox> loopbackBox;

    /// `identityBaseUrl` + "/realms/" + `realm` + "/protocol/openid-connect/token".
    std::string keycloakTokenUrl() const;
    /// `apiBaseUrl` + "/api/v1/broadcasting/auth".
    std::string reverbAuthEndpoint() const;

    /// Reads one environment variable; none when it is unset.
    using EnvironmentLookup = std::function<std::optional<std::string>(const char *name)>;
    static std::optional<std::string> processEnvironment(const char *name);

    /// The defaults, overridden by ZAVRO_API_BASE_URL, ZAVRO_SHORT_LINK_BASE_URL,
    /// ZAVRO_LANDING_BASE_URL, ZAVRO_OBJECT_STORAGE_BASE_URL, ZAVRO_IDENTITY_BASE_URL,
    /// ZAVRO_RECORDER_CLOUD_BASE_URL, ZAVRO_RELAY_BASE_URL,
    /// ZAVRO_RELEASE_MANIFEST_URL, ZAVRO_BUNDLE_ID, ZAVRO_OPPONENT_TOKEN_PURPOSE (8 printable
    /// ASCII characters), ZAVRO_LOOPBACK_BOX (a loopback IPv4 address or "localhost", ":" and a
    /// port 1..65535) and, with it, ZAVRO_LOOPBACK_BOX_WEBSOCKET_PORT (the port of that box's
    /// events, 1..65535) where they are set. A base URL must be https
    /// (http only to a loopback host) with a host and no credentials, query or fragment; trailing
    /// "/" are dropped. The release manifest is always fetched over https: an installer address
    /// must never come from a channel anyone on the path can rewrite. A bad value is a
    /// ValidationFailure naming the variable.
    static Result<AppConfig> fromEnvironment(const EnvironmentLookup &lookup = processEnvironment);

    bool operator==(const AppConfig &) const = default;
};

} // namespace zavro
