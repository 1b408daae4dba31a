/*
 * Builds the application configuration from built-in defaults and the settings a lookup function
 * supplies. Reading starts from a default AppConfig and overwrites a field only once its text has
 * passed the checks; the first bad value ends it with a validation failure that names the
 * variable, so no half-read configuration gets out. The URL settings share one checker, which
 * leans on the loopback test to decide where plain http is allowed. The same test limits the
 * loopback box, which has to be read before its WebSocket port because the port is stored inside
 * it.
 */
#include "core/config/app_config.h"

#include "core/config/loopback_host.h"

#include <QRegularExpression>
#include <QString>
#include <QUrl>

#include <algorithm>
#include <cstdlib>

namespace zavro {

namespace {

/// An address in 127.0.0.0/8 written as four decimal octets. Anything else that merely starts
/// with "127." ("127.999.0.1") is a name, which a resolver elsewhere would answer.
bool isIpv4Loopback(const QString &host)
{
    // split() keeps empty parts, so "127..0.1" does give four, but the empty one fails toInt().
    const auto octets = host.split(u'.');
    if (octets.size() != 4)
        return false;
    for (const auto &octet : octets) {
        bool number = false;
        const auto value = octet.toInt(&number);
        if (!number || octet.size() > 3 || value < 0 || value > 255 || octet.startsWith(u'+'))
            return false;
    }
    return octets.front() == QLatin1String("127");
}

Failure invalidSetting(const char *name, const std::string &reason)
{
    return Failure::validation({{name, {reason}}}, std::string(name) + ": " + reason);
}

/// A port 1..65535 written in plain decimal digits; 0 for anything else.
int portNumber(const std::string &text)
{
    const bool digits =
        !text.empty() && text.size() <= 5 &&
        std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    // At most five digits reach stoi, so the largest value is 99999 and it cannot overflow.
    // "70000" is parsed and then turned into 0 by the range check; "0" gives 0 as well, which
    // callers treat as invalid.
    const int port = digits ? std::stoi(text) : 0;
    return port <= 65535 ? port : 0;
}

enum class Transport { HttpsOrLoopback, HttpsOnly };

Result<std::string> baseUrlSetting(const char *name, std::string text,
                                   Transport transport = Transport::HttpsOrLoopback)
{
    while (!text.empty() && text.back() == '/')
        text.pop_back();
    const QUrl url(QString::fromStdString(text), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return invalidSetting(name, "not an absolute URL with a host");
    const auto scheme = url.scheme().toLower();
    // Plain http only reaches a server on this machine (a local test server); anything else is
    // https.
    const bool loopbackHttp = transport == Transport::HttpsOrLoopback &&
                              scheme == QLatin1String("http") && isLoopbackHost(url.host());
    if (scheme != QLatin1String("https") && !loopbackHttp)
        return invalidSetting(name, "must be an https URL");
    if (!url.userInfo().isEmpty())
        return invalidSetting(name, "must not carry credentials");
    if (url.hasQuery() || url.hasFragment())
        return invalidSetting(name, "must not have a query or fragment");
    return text;
}

} // namespace

// Judges the spelling alone and resolves no name. An IPv6 host is expected without brackets, the
// form QUrl::host() returns.
bool isLoopbackHost(const QString &host)
{
    return host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0 ||
           host == QLatin1String("::1") || isIpv4Loopback(host);
}

std::string AppConfig::keycloakTokenUrl() const
{
    return identityBaseUrl + "/realms/" + realm + "/protocol/openid-connect/token";
}

std::string AppConfig::reverbAuthEndpoint() const
{
    return apiBaseUrl + "/api/v1/broadcasting/auth";
}

std::optional<std::string> AppConfig::processEnvironment(const char *name)
{
    const char *value = std::getenv(name);
    if (!value)
        return std::nullopt;
    // Copied into a string, since the buffer getenv() points to may change with a later change of
    // the environment. A variable set to nothing gives an empty string, not nullopt.
    return std::string(value);
}

Result<AppConfig> AppConfig::fromEnvironment(const EnvironmentLookup &lookup)
{
    AppConfig config;
    // Pairs each variable with the member it overrides, so a further base URL needs only a row
    // here to get the same checks.
    const std::pair<const char *, std::string AppConfig::*> urls[] = {
        {"ZAVRO_API_BASE_URL", &AppConfig::apiBaseUrl},
        {"ZAVRO_SHORT_LINK_BASE_URL", &AppConfig::shortLinkBaseUrl},
        {"ZAVRO_LANDING_BASE_URL", &AppConfig::landingBaseUrl},
        {"ZAVRO_OBJECT_STORAGE_BASE_URL", &AppConfig::objectStorageBaseUrl},
        {"ZAVRO_IDENTITY_BASE_URL", &AppConfig::identityBaseUrl},
        {"ZAVRO_RECORDER_CLOUD_BASE_URL", &AppConfig::recorderCloudBaseUrl},
        {"ZAVRO_RELAY_BASE_URL", &AppConfig::relayBaseUrl},
    };
    for (const auto &[name, field] : urls) {
        const auto value = lookup(name);
        if (!value)
            continue;
        // A variable that is set but empty arrives here too and is refused, rather than falling
        // back to the default.
        auto url = baseUrlSetting(name, *value);
        if (!url)
            return url.failure();
        config.*field = std::move(url).value();
    }
    if (const auto manifest = lookup("ZAVRO_RELEASE_MANIFEST_URL")) {
        // HttpsOnly also refuses http to a loopback host, which the base URLs above allow.
        auto url = baseUrlSetting("ZAVRO_RELEASE_MANIFEST_URL", *manifest, Transport::HttpsOnly);
        if (!url)
            return url.failure();
        config.releaseManifestUrl = std::move(url).value();
    }
    if (const auto bundleId = lookup("ZAVRO_BUNDLE_ID")) {
        // Needs at least two labels joined by dots and a letter at the start: "app.zavro.desktop"
        // passes, "zavro" does not.
        static const QRegularExpression reverseDns(
            QStringLiteral("^[A-Za-z][A-Za-z0-9-]*(\\.[A-Za-z0-9-]+)+$"));
        if (!reverseDns.match(QString::fromStdString(*bundleId)).hasMatch())
            return invalidSetting("ZAVRO_BUNDLE_ID", "not a reverse-DNS identifier");
        config.bundleId = *bundleId;
    }
    if (const auto purpose = lookup("ZAVRO_OPPONENT_TOKEN_PURPOSE")) {
        // The range starts at 0x21, so a space is refused. Bytes above 0x7e fail whether char is
        // signed or not.
        const bool printable = std::all_of(purpose->begin(), purpose->end(),
                                           [](char c) { return c >= 0x21 && c <= 0x7e; });
        if (purpose->size() != 8 || !printable)
            return invalidSetting("ZAVRO_OPPONENT_TOKEN_PURPOSE", "not 8 printable ASCII bytes");
        config.opponentTokenPurpose = *purpose;
    }
    if (const auto box = lookup("ZAVRO_LOOPBACK_BOX")) {
        // Splits at the last colon: "localhost:8080" gives "localhost" and 8080. Without a colon
        // the whole text is the host and the port becomes 0, which is refused below.
        const auto colon = box->rfind(':');
        const auto host = QString::fromStdString(box->substr(0, colon));
        const int port = colon == std::string::npos ? 0 : portNumber(box->substr(colon + 1));
        // Only a box on this machine: the setting turns every real search off, so it must never
        // point the App at another host without the checks a found box goes through.
        if (host == QLatin1String("::1") || !isLoopbackHost(host) || port == 0)
            return invalidSetting("ZAVRO_LOOPBACK_BOX", "not a loopback host and port");
        config.loopbackBox = LoopbackBox{host.toStdString(), port, std::nullopt};
    }
    if (const auto events = lookup("ZAVRO_LOOPBACK_BOX_WEBSOCKET_PORT")) {
        const int port = portNumber(*events);
        // A port without a box is an error, not ignored, so the box setting has to be handled
        // first.
        if (!config.loopbackBox || port == 0)
            return invalidSetting("ZAVRO_LOOPBACK_BOX_WEBSOCKET_PORT",
                                  "not a port 1..65535 of the box ZAVRO_LOOPBACK_BOX names");
        config.loopbackBox->webSocketPort = port;
    }
    return config;
}

} // namespace zavro
