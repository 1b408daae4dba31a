/*
 * Turns a playback failure into an icon, a text choice and a details flag, and decides for each
 * player value whether the video, the no-source content or a failure is shown. playerFailureText
 * needs the row that playerFailureScreen picked, because its box-only flag overrides the failure's
 * own message. PlayerFailureMemory keeps state between values: the failure last received with its
 * video id and, apart from it, the failure now on screen, so a reload during a reconnect can go on
 * showing the former.
 */
#include "app/features/session/view/session_player_failure_screen.h"

#include "app/shared/failures/failure_texts.h"
#include "app/shared/l10n/app_localizations.h"

#include <QString>

namespace zavro {

PlayerFailureScreen playerFailureScreen(const std::optional<Failure> &failure,
                                        bool recorderOnlyWithoutLocalCopy, bool boxOnly)
{
    if (!failure)
        return {PlayerFailureIcon::Error, false, false};
    switch (failure->kind()) {
    case FailureKind::Network:
        if (recorderOnlyWithoutLocalCopy)
            return {PlayerFailureIcon::CloudOff, true, false};
        return {PlayerFailureIcon::WifiOff, false, false};
    case FailureKind::NotAvailable:
        if (boxOnly)
            return {PlayerFailureIcon::VideocamOff, true, false};
        return {PlayerFailureIcon::CloudOff, false, false};
    case FailureKind::LiveStreamUnavailable: {
        const auto *details = failure->detailsAs<LiveStreamUnavailableDetails>();
        // A live failure without its reason is one the table has no row for.
        if (!details)
            break;
        switch (details->reason) {
        case LiveStreamUnavailableReason::Timeout:
            return {PlayerFailureIcon::HourglassDisabled, false, false};
        case LiveStreamUnavailableReason::NetworkError:
            return {PlayerFailureIcon::WifiOff, false, false};
        case LiveStreamUnavailableReason::UpstreamGone:
            return {PlayerFailureIcon::VideocamOff, false, false};
        case LiveStreamUnavailableReason::NoReachableSource:
            return {PlayerFailureIcon::CloudOff, false, false};
        case LiveStreamUnavailableReason::AuthorizationFailed:
            return {PlayerFailureIcon::Lock, false, false};
        }
        // Leaves the outer switch when the reason matched none of the cases above, so it ends in
        // the same row as a missing reason.
        break;
    }
    default: break;
    }
    // The only row with the details button; kinds without a case of their own land here too.
    return {PlayerFailureIcon::Error, false, true};
}

std::string playerFailureText(const PlayerFailureScreen &screen,
                              const std::optional<Failure> &failure, const AppLocalizations &l10n)
{
    if (screen.boxOnlyText) {
        return l10n.translate("SessionPlayerFailure",
                              "This video is only available for playback via the Zavro Box.")
                   .toStdString() +
               "\n" +
               l10n.translate("SessionPlayerFailure", "Connect to the Box's WiFi to watch it.")
                   .toStdString();
    }
    if (!failure)
        return l10n.translate("SessionPlayerFailure", "Unknown error").toStdString();
    return standardMessage(*failure, l10n);
}

PlayerFailureMemory::Content PlayerFailureMemory::onValue(const ZavroVideoPlayerValue &value,
                                                          bool reconnecting)
{
    const auto videoId = value.video ? std::optional<std::string>(value.video->id) : std::nullopt;
    switch (value.status) {
    case ZavroVideoPlayerStatus::kFailure:
        // A failure status that carries no failure keeps the remembered one, yet the failure
        // content is still returned below, with m_shown empty.
        if (value.failure) {
            m_failure = value.failure;
            m_videoId = videoId;
        }
        break;
    case ZavroVideoPlayerStatus::kSuccess:
    case ZavroVideoPlayerStatus::kNoSource: forget(); break;
    case ZavroVideoPlayerStatus::kLoading:
        // Loading another video ends the memory: after a failure of "a", loading "b" shows the
        // player even while reconnecting. Two values without a video count as the same video.
        if (m_failure && videoId != m_videoId)
            forget();
        break;
    }
    // Must follow the switch, which has already dropped a failure of another video. Without a
    // reconnect the player is shown but the failure stays remembered, so a later loading value of
    // the same video with reconnecting set brings it back.
    if (value.status == ZavroVideoPlayerStatus::kLoading && m_failure && reconnecting) {
        m_shown = m_failure;
        return Content::Failure;
    }
    if (value.status == ZavroVideoPlayerStatus::kNoSource) {
        m_shown.reset();
        return Content::NoSource;
    }
    if (value.status == ZavroVideoPlayerStatus::kFailure) {
        m_shown = value.failure;
        return Content::Failure;
    }
    m_shown.reset();
    return Content::Player;
}

// Leaves m_shown alone; onValue sets or resets it on each path before it returns.
void PlayerFailureMemory::forget()
{
    m_failure.reset();
    m_videoId.reset();
}

} // namespace zavro
