// The network calls of `RecorderLocalApiHttp`: the box's access point, uplink and guest Wi-Fi.

#include "data/services/remote/box/recorder_local_api_http.h"

#include "core/log/zavro_logger.h"
#include "data/services/remote/box/recorder_local_api_exchange.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <stdexcept>

namespace zavro {

namespace {

using Json = nlohmann::ordered_json;
using namespace std::chrono_literals;
using detail::exchange;
using detail::optionalBool;
using detail::optionalText;
using detail::Reply;
using detail::timeouts;
using detail::WrongType;

// Where the box names no receive time-out, the answer is still bounded so no call waits for
// ever; joining a network can take the box a while.
const HttpTimeouts apTimeouts = timeouts(10s, 20s, 20s);
const HttpTimeouts scanTimeouts = timeouts(15s, 45s, 20s);
const HttpTimeouts listTimeouts = timeouts(10s, 15s, 20s);
const HttpTimeouts joinTimeouts = timeouts(20s, 45s, 20s);
const HttpTimeouts powerTimeouts = timeouts(20s, 30s, 20s);
const HttpTimeouts guestTimeouts = timeouts(10s, 20s, 20s);

/// A JSON number as an integer, a fraction cut towards zero; absent and null are none. A number
/// beyond what a count can be is a wrong type, not an overflow.
std::optional<std::int64_t> optionalTruncated(const Json &object, const char *key)
{
    const auto found = object.find(key);
    if (found == object.end() || found->is_null())
        return std::nullopt;
    if (found->is_number_integer())
        return found->get<std::int64_t>();
    if (found->is_number_float()) {
        const double value = found->get<double>();
        if (!std::isfinite(value) || std::fabs(value) > 1e15)
            throw WrongType(key);
        return static_cast<std::int64_t>(std::trunc(value));
    }
    throw WrongType(key);
}

/// The answer's "networks" when it is a list, else an empty one.
std::vector<Json> networkEntries(const Json &answer)
{
    std::vector<Json> entries;
    const auto networks = answer.find("networks");
    if (networks == answer.end() || !networks->is_array())
        return entries;
    for (const auto &entry : *networks)
        if (entry.is_object())
            entries.push_back(entry);
    return entries;
}

/// The error code of a failed uplink action: the box's own, else "network_error" for an HTTP
/// or transport failure, else "unknown".
std::string actionError(const Reply &reply)
{
    if (reply.httpFailure())
        return reply.errorCode().value_or("network_error");
    return "unknown";
}

QCoro::Task<RecorderNetworkActionResult> uplinkAction(std::string token, std::string baseUrl,
                                                      std::string path, Json body,
                                                      HttpTimeouts limits, const char *name,
                                                      std::shared_ptr<TimerSource> timers)
{
    auto sending = exchange(std::move(baseUrl), std::move(token), RequestMethod::POST,
                            std::move(path), std::move(body), limits, std::move(timers));
    const Reply reply = co_await std::move(sending);
    if (reply.ok())
        co_return RecorderNetworkActionResult{std::nullopt, true};
    const auto error = actionError(reply);
    if (reply.httpFailure())
        detail::recorderLocalApiLogger().warning(std::string(name) + " failed: " + error,
                                                 ErrorInfo("HttpError", reply.describe()));
    else
        detail::recorderLocalApiLogger().warning(std::string(name) + " failed",
                                                 ErrorInfo("Refused", reply.describe()));
    co_return RecorderNetworkActionResult{error, false};
}

} // namespace

QCoro::Task<RecorderApWifiSettings> RecorderLocalApiHttp::fetchApWifi(std::string token,
                                                                      std::string baseUrl)
{
    auto sending = exchange(baseUrl, token, RequestMethod::GET, "/api/admin/wifi", std::nullopt,
                            apTimeouts, m_options.timers);
    const Reply reply = co_await std::move(sending);
    if (reply.httpFailure()) {
        const auto code = reply.errorCode();
        RecorderApWifiSettings failed;
        failed.error = code.value_or("network_error");
        detail::recorderLocalApiLogger().warning("fetchApWifi failed: " +
                                                     code.value_or(reply.describe()),
                                                 ErrorInfo("HttpError", reply.describe()));
        co_return failed;
    }
    try {
        if (!reply.ok() || !reply.answer.body || reply.unreadable())
            throw std::runtime_error("no usable answer " + reply.describe());
        const Json answer = reply.object();
        RecorderApWifiSettings settings;
        settings.channel = optionalTruncated(answer, "channel");
        settings.managed = optionalBool(answer, "managed").value_or(false);
        settings.mode = optionalText(answer, "mode");
        settings.ssid = optionalText(answer, "ssid");
        settings.liveSsid = optionalText(answer, "live_ssid");
        settings.guestSsid = optionalText(answer, "guest_ssid");
        const auto state = answer.find("state");
        if (state != answer.end() && state->is_object()) {
            RecorderApWifiState read;
            const auto status = optionalText(*state, "status");
            if (status == "applied" || status == "failed" || status == "blocked" ||
                status == "reverted")
                read.status = *status;
            read.reason = optionalText(*state, "reason");
            read.attempts = optionalTruncated(*state, "attempts").value_or(0);
            settings.state = std::move(read);
        }
        co_return settings;
    } catch (const std::exception &e) {
        detail::recorderLocalApiLogger().warning("fetchApWifi failed", ErrorInfo(e));
        RecorderApWifiSettings failed;
        failed.error = "unknown";
        co_return failed;
    }
}

QCoro::Task<RecorderApWifiUpdateResult>
RecorderLocalApiHttp::updateApWifi(std::string token, std::string baseUrl,
                                   std::optional<std::int64_t> channel,
                                   std::optional<std::string> password, std::string ssid)
{
    Json body{{"ssid", ssid}};
    if (password && !password->empty())
        body["password"] = *password;
    if (channel)
        body["channel"] = *channel;
    auto sending = exchange(baseUrl, token, RequestMethod::PATCH, "/api/admin/wifi",
                            std::move(body), apTimeouts, m_options.timers);
    const Reply reply = co_await std::move(sending);
    RecorderApWifiUpdateResult result;
    if (reply.httpFailure()) {
        result.error =
            reply.errorCode().value_or(reply.status() == 422 ? "validation" : "network_error");
        detail::recorderLocalApiLogger().warning("updateApWifi failed: " + *result.error,
                                                 ErrorInfo("HttpError", reply.describe()));
        co_return result;
    }
    try {
        if (!reply.ok() || reply.unreadable())
            throw std::runtime_error("no usable answer " + reply.describe());
        const Json answer = reply.object();
        result.ssid = optionalText(answer, "ssid");
        result.guestSsid = optionalText(answer, "guest_ssid");
        result.status = optionalText(answer, "status");
        result.error = optionalText(answer, "error");
        result.ok = true;
        co_return result;
    } catch (const std::exception &e) {
        detail::recorderLocalApiLogger().warning("updateApWifi failed", ErrorInfo(e));
        co_return RecorderApWifiUpdateResult{"unknown", std::nullopt, false, std::nullopt,
                                             std::nullopt};
    }
}

QCoro::Task<RecorderUplinkScanResult> RecorderLocalApiHttp::scanUplink(std::string token,
                                                                       std::string baseUrl)
{
    auto sending = exchange(baseUrl, token, RequestMethod::GET, "/api/admin/uplink/scan",
                            std::nullopt, scanTimeouts, m_options.timers);
    const Reply reply = co_await std::move(sending);
    if (reply.httpFailure()) {
        const auto error = actionError(reply);
        detail::recorderLocalApiLogger().warning("scanUplink failed: " + error,
                                                 ErrorInfo("HttpError", reply.describe()));
        co_return RecorderUplinkScanResult{error, std::nullopt};
    }
    try {
        if (!reply.ok() || reply.unreadable())
            throw std::runtime_error("no usable answer " + reply.describe());
        std::vector<RecorderUplinkNetwork> networks;
        for (const auto &entry : networkEntries(reply.object()))
            networks.push_back({optionalText(entry, "ssid").value_or(""),
                                optionalTruncated(entry, "signal").value_or(0),
                                optionalBool(entry, "encrypted").value_or(false)});
        co_return RecorderUplinkScanResult{std::nullopt, std::move(networks)};
    } catch (const std::exception &e) {
        detail::recorderLocalApiLogger().warning("scanUplink failed", ErrorInfo(e));
        co_return RecorderUplinkScanResult{"unknown", std::nullopt};
    }
}

QCoro::Task<std::optional<std::vector<RecorderSavedUplink>>>
RecorderLocalApiHttp::savedUplinks(std::string token, std::string baseUrl)
{
    auto sending = exchange(baseUrl, token, RequestMethod::GET, "/api/admin/uplink/saved",
                            std::nullopt, listTimeouts, m_options.timers);
    const Reply reply = co_await std::move(sending);
    try {
        if (!reply.ok() || reply.unreadable())
            throw std::runtime_error("no usable answer " + reply.describe());
        std::vector<RecorderSavedUplink> saved;
        for (const auto &entry : networkEntries(reply.object())) {
            auto ssid = optionalText(entry, "ssid").value_or("");
            const bool encrypted = optionalBool(entry, "encrypted").value_or(false);
            if (!ssid.empty())
                saved.push_back({encrypted, std::move(ssid)});
        }
        co_return saved;
    } catch (const std::exception &e) {
        detail::recorderLocalApiLogger().warning("savedUplinks failed", ErrorInfo(e));
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<RecorderUplinkStatus>>
RecorderLocalApiHttp::uplinkStatus(std::string token, std::string baseUrl)
{
    auto sending = exchange(baseUrl, token, RequestMethod::GET, "/api/admin/uplink/status",
                            std::nullopt, listTimeouts, m_options.timers);
    const Reply reply = co_await std::move(sending);
    try {
        if (!reply.ok() || reply.unreadable())
            throw std::runtime_error("no usable answer " + reply.describe());
        if (!reply.answer.body)
            co_return std::nullopt;
        const Json answer = reply.object();
        RecorderUplinkStatus status;
        status.online = optionalBool(answer, "online").value_or(false);
        status.ssid = optionalText(answer, "ssid");
        status.state = optionalText(answer, "state").value_or("unknown");
        co_return status;
    } catch (const std::exception &e) {
        detail::recorderLocalApiLogger().warning("uplinkStatus failed", ErrorInfo(e));
        co_return std::nullopt;
    }
}

QCoro::Task<RecorderNetworkActionResult> RecorderLocalApiHttp::connectUplink(std::string token,
                                                                             std::string baseUrl,
                                                                             std::string password,
                                                                             std::string ssid)
{
    Json body{{"ssid", ssid}};
    if (!password.empty())
        body["password"] = password;
    return uplinkAction(std::move(token), std::move(baseUrl), "/api/admin/uplink/connect",
                        std::move(body), joinTimeouts, "connectUplink", m_options.timers);
}

QCoro::Task<RecorderNetworkActionResult>
RecorderLocalApiHttp::connectSavedUplink(std::string token, std::string baseUrl, std::string ssid)
{
    Json body{{"ssid", ssid}};
    return uplinkAction(std::move(token), std::move(baseUrl), "/api/admin/uplink/connect-saved",
                        std::move(body), joinTimeouts, "connectSavedUplink", m_options.timers);
}

QCoro::Task<RecorderNetworkActionResult>
RecorderLocalApiHttp::forgetSavedUplink(std::string token, std::string baseUrl, std::string ssid)
{
    Json body{{"ssid", ssid}};
    return uplinkAction(std::move(token), std::move(baseUrl), "/api/admin/uplink/forget-saved",
                        std::move(body), joinTimeouts, "forgetSavedUplink", m_options.timers);
}

QCoro::Task<RecorderNetworkActionResult>
RecorderLocalApiHttp::setUplinkEnabled(std::string token, std::string baseUrl, bool enabled)
{
    Json body{{"enabled", enabled}};
    return uplinkAction(std::move(token), std::move(baseUrl), "/api/admin/uplink/power",
                        std::move(body), powerTimeouts, "setUplinkEnabled", m_options.timers);
}

QCoro::Task<std::optional<RecorderGuestWifi>>
RecorderLocalApiHttp::fetchGuestWifi(std::string baseUrl)
{
    auto sending = exchange(baseUrl, std::nullopt, RequestMethod::GET, "/api/guest-wifi",
                            std::nullopt, guestTimeouts, m_options.timers);
    const Reply reply = co_await std::move(sending);
    try {
        if (!reply.ok() || reply.unreadable())
            throw std::runtime_error("no usable answer " + reply.describe());
        const Json answer = reply.object();
        const auto guest = answer.find("guest_wifi");
        if (guest == answer.end() || !guest->is_object())
            co_return std::nullopt;
        const auto ssid = guest->find("ssid");
        const auto key = guest->find("key");
        if (ssid == guest->end() || !ssid->is_string() || key == guest->end() || !key->is_string())
            co_return std::nullopt;
        RecorderGuestWifi wifi{key->get<std::string>(), ssid->get<std::string>()};
        if (wifi.key.empty() || wifi.ssid.empty())
            co_return std::nullopt;
        co_return wifi;
    } catch (const std::exception &e) {
        // Boxes without a guest network are common: nothing to warn about.
        detail::recorderLocalApiLogger().info("fetchGuestWifi failed", ErrorInfo(e));
        co_return std::nullopt;
    }
}

QCoro::Task<bool> RecorderLocalApiHttp::rotateGuestWifi(std::string token, std::string baseUrl)
{
    auto sending = exchange(baseUrl, token, RequestMethod::POST, "/api/admin/guest-wifi/rotate",
                            std::nullopt, guestTimeouts, m_options.timers);
    const Reply reply = co_await std::move(sending);
    if (!reply.ok()) {
        detail::recorderLocalApiLogger().warning("rotateGuestWifi failed",
                                                 ErrorInfo("HttpError", reply.describe()));
        co_return false;
    }
    co_return true;
}

} // namespace zavro
