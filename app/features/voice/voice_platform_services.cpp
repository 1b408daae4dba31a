/*
 * Wraps the host's foreground service, its Wi-Fi lock and the permission requests for the voice
 * feature. The service and the lock call their MethodChannel, read the reply through replyValue
 * and count as running or held only after a boolean true, so a host without a handler leaves them
 * off. Calls to start and stop queue up in step, each waiting on the m_tail left by the call
 * before it. requestMicPermission reduces the facility's outcomes to a MicPermission.
 */
#include "app/features/voice/voice_platform_services.h"

#include "app/shared/channels/method_channel.h"

#include "core/async/shared_outcome.h"
#include "core/async/uncaught_error.h"

#include <QVariantMap>

namespace zavro {

namespace {

/// The reply's value, or none after logging why there is none.
std::optional<QVariant> replyValue(const MethodReply &reply, const ZavroLogger &log,
                                   const char *label)
{
    switch (reply.kind) {
    case MethodReply::Kind::Success: return reply.result;
    case MethodReply::Kind::NotImplemented:
        log.warning(label, ErrorInfo("MissingPluginException", "no handler on the host"));
        return std::nullopt;
    case MethodReply::Kind::Error:
        log.warning(label,
                    ErrorInfo("PlatformException", reply.errorCode + ": " + reply.errorMessage));
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

VoiceForegroundService::VoiceForegroundService(MethodChannel &channel) : m_channel(channel) {}
VoiceForegroundService::~VoiceForegroundService() = default;

QCoro::Task<> VoiceForegroundService::start(VoiceServiceTexts texts, bool playbackOnly)
{
    auto run = step(true, std::move(texts), playbackOnly);
    co_await std::move(run);
}

QCoro::Task<> VoiceForegroundService::stop()
{
    auto run = step(false, {}, false);
    co_await std::move(run);
}

// QCoro tasks begin to run when called, so the order of the calls is the order of the steps. Each
// puts its own outcome in m_tail before it waits: with start, stop, start, the third waits for the
// second, not for the first.
QCoro::Task<> VoiceForegroundService::step(bool start, VoiceServiceTexts texts, bool playbackOnly)
{
    auto previous = m_tail;
    auto mine = std::make_shared<SharedOutcome<bool>>();
    m_tail = mine;
    if (previous && !previous->isDone())
        co_await SharedOutcome<bool>::wait(previous);
    try {
        if (start)
            doStart(texts, playbackOnly);
        else
            doStop();
    } catch (...) {
        // Caught so that the completion below is still reached; otherwise nothing would wake the
        // steps queued behind this one.
        m_logger.warning("voice foreground service step failed",
                         describeError(std::current_exception()));
    }
    mine->complete(true);
}

void VoiceForegroundService::doStart(const VoiceServiceTexts &texts, bool playbackOnly)
{
    // A change of mode does go to the host: while running with playbackOnly true, a start with
    // false passes this check.
    if (m_running && m_playbackOnly == playbackOnly)
        return;
    const QVariantMap arguments{{"title", QString::fromStdString(texts.title)},
                                {"body", QString::fromStdString(texts.body)},
                                {"channelName", QString::fromStdString(texts.channelName)},
                                {"playbackOnly", playbackOnly}};
    const auto reply = replyValue(m_channel.invokeMethod("start", arguments), m_logger,
                                  "voice foreground service start");
    const QVariantMap map = reply ? reply->toMap() : QVariantMap();
    const auto running = map.value("running");
    // The type is checked because QVariant::toBool also converts numbers and strings. A missing
    // entry, an error reply or the number 1 therefore means not running.
    m_running = running.typeId() == QMetaType::Bool && running.toBool();
    if (m_running) {
        const auto mode = map.value("playbackOnly");
        // A host that reports no boolean mode is taken to run in the requested one.
        m_playbackOnly = mode.typeId() == QMetaType::Bool ? mode.toBool() : playbackOnly;
    }
    m_logger.debug(m_running ? "voice foreground service running"
                             : "voice foreground service unavailable");
}

void VoiceForegroundService::doStop()
{
    if (!m_running)
        return;
    (void)replyValue(m_channel.invokeMethod("stop"), m_logger, "voice foreground service stop");
    // Cleared whatever the host replied, so the next start calls it again.
    m_running = false;
}

void RealtimeNetworkLock::acquire()
{
    if (m_held)
        return;
    const auto reply =
        replyValue(m_channel.invokeMethod("acquire"), m_logger, "wifi low-latency lock acquire");
    // Anything but a boolean true leaves the lock unheld, and the next acquire asks the host
    // again.
    m_held = reply && reply->typeId() == QMetaType::Bool && reply->toBool();
    m_logger.debug(m_held ? "wifi low-latency lock held" : "wifi low-latency lock unavailable");
}

void RealtimeNetworkLock::release()
{
    if (!m_held)
        return;
    (void)replyValue(m_channel.invokeMethod("release"), m_logger, "wifi low-latency lock release");
    m_held = false;
}

QCoro::Task<VoicePermissionFacility::Outcome> DesktopVoicePermissionFacility::requestMicrophone()
{
    co_return Outcome::Granted;
}

QCoro::Task<VoicePermissionFacility::Outcome> DesktopVoicePermissionFacility::requestNotifications()
{
    co_return Outcome::Granted;
}

void DesktopVoicePermissionFacility::openAppSettings()
{
    m_logger.info("this desktop has no settings page for the App");
}

QCoro::Task<MicPermission> requestMicPermission(std::shared_ptr<VoicePermissionFacility> facility)
{
    using Outcome = VoicePermissionFacility::Outcome;
    auto ask = facility->requestMicrophone();
    const Outcome microphone = co_await std::move(ask);
    // Limited access is enough to speak, so it counts as granted.
    if (microphone == Outcome::Granted || microphone == Outcome::Limited) {
        try {
            auto notify = facility->requestNotifications();
            co_await std::move(notify);
        } catch (...) {
            // The notice of an open channel is a courtesy; voice works without it.
        }
        co_return MicPermission::Granted;
    }
    // A restriction is reported like a permanent denial; what remains, Denied, is the plain
    // refusal.
    if (microphone == Outcome::PermanentlyDenied || microphone == Outcome::Restricted)
        co_return MicPermission::PermanentlyDenied;
    co_return MicPermission::Denied;
}

} // namespace zavro
