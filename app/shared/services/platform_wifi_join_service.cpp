/*
 * Translates join and leave requests into method channel calls and maps the replies, either an
 * answer word or an error code, to a WifiJoinOutcome.
 */
#include "app/shared/services/platform_wifi_join_service.h"

#include "app/shared/channels/method_channel.h"

#include <QVariantMap>

namespace zavro {

namespace {

// Matching is exact and case-sensitive; an unknown word, or the empty string a result without text
// converts to, counts as failed.
WifiJoinOutcome outcomeOfAnswer(const QString &answer)
{
    if (answer == QLatin1String("joined"))
        return WifiJoinOutcome::joined;
    if (answer == QLatin1String("already_connected"))
        return WifiJoinOutcome::alreadyConnected;
    if (answer == QLatin1String("declined"))
        return WifiJoinOutcome::declined;
    if (answer == QLatin1String("timeout"))
        return WifiJoinOutcome::timeout;
    if (answer == QLatin1String("unsupported"))
        return WifiJoinOutcome::unsupported;
    return WifiJoinOutcome::failed;
}

// Success words are not recognised here, so an error reply can never be reported as a join, even
// with the code "joined".
WifiJoinOutcome outcomeOfErrorCode(const std::string &code)
{
    if (code == "declined")
        return WifiJoinOutcome::declined;
    if (code == "timeout")
        return WifiJoinOutcome::timeout;
    if (code == "unsupported")
        return WifiJoinOutcome::unsupported;
    return WifiJoinOutcome::failed;
}

} // namespace

PlatformWifiJoinService::PlatformWifiJoinService(MethodChannel &channel) : m_channel(channel) {}

QCoro::Task<WifiJoinResult> PlatformWifiJoinService::join(std::string ssid, std::string passphrase)
{
    QVariantMap arguments{{QStringLiteral("ssid"), QString::fromStdString(ssid)},
                          {QStringLiteral("passphrase"), QString::fromStdString(passphrase)}};
    const auto reply = m_channel.invokeMethod("join", arguments);
    // Checked before the result is read, since an empty result would otherwise come out as failed
    // instead of unsupported.
    if (reply.kind == MethodReply::Kind::NotImplemented)
        co_return WifiJoinResult{WifiJoinOutcome::unsupported, std::nullopt};
    if (reply.kind == MethodReply::Kind::Error) {
        m_logger.warning("wifi join for \"" + ssid + "\" failed: " + reply.errorCode);
        // The raw code travels with the outcome, so an unmapped code such as "busy" yields failed
        // but still tells the caller the cause.
        co_return WifiJoinResult{outcomeOfErrorCode(reply.errorCode), reply.errorCode};
    }
    const auto outcome = outcomeOfAnswer(reply.result.toString());
    m_logger.info("wifi join for \"" + ssid + "\": " + wifiJoinOutcomeName(outcome));
    co_return WifiJoinResult{outcome, std::nullopt};
}

// The caller learns of no failure: an error reply is only logged, and a host without a handler
// passes silently.
QCoro::Task<> PlatformWifiJoinService::leave(std::string ssid)
{
    const auto reply = m_channel.invokeMethod(
        "leave", QVariantMap{{QStringLiteral("ssid"), QString::fromStdString(ssid)}});
    if (reply.kind == MethodReply::Kind::Error)
        m_logger.warning("removing the wifi configuration for \"" + ssid +
                         "\" failed: " + reply.errorCode + " " + reply.errorMessage);
    // With no co_await in the body, this statement is what makes the function a coroutine.
    co_return;
}

} // namespace zavro
