#include "app/shared/failures/failure_texts.h"

#include "app/shared/l10n/app_localizations.h"
#include "data/services/zavro_db/db_failure.h"

#include <QString>

#include <cstdio>

namespace zavro {

namespace {

QString qt(const std::string &text)
{
    return QString::fromStdString(text);
}

QString scenePlaybackText(const ScenePlaybackUnavailableDetails &details,
                          const AppLocalizations &l10n)
{
    using R = ScenePlaybackUnavailableReason;
    switch (details.reason) {
    case R::OutsideKnownTime:
        return l10n.translate("FailureTexts", "This scene is outside the known video timeline.");
    case R::NotDownloaded:
        return l10n.translate("FailureTexts", "This scene has not been downloaded to this device.");
    case R::LocalRangeEndsAt:
        return l10n.translate("FailureTexts", "The local copy ends at %1; the scene starts at %2.")
            .arg(qt(playbackPositionText(details.availableUntil)),
                 qt(playbackPositionText(details.requestedPosition)));
    case R::ArchiveUpdating:
        return l10n.translate("FailureTexts",
                              "The recording is still live. The local archive is being updated.");
    case R::MissingSegments:
        return l10n.translate("FailureTexts", "The local playlist is present, but required video "
                                              "segments are missing or damaged.");
    case R::LegacyDownload:
        return l10n.translate("FailureTexts", "This download was created by an older app version "
                                              "and may be incomplete.");
    case R::SourceUnreachable:
        // Positions are kept in milliseconds: anything above zero is at least a microsecond.
        if (!details.availableUntil || details.availableUntil->count() <= 0)
            return l10n.translate(
                "FailureTexts",
                "The Zavro Box is not reachable. The video cannot be loaded right now.");
        return l10n
            .translate("FailureTexts",
                       "The Zavro Box is not reachable. The video is available up to %1.")
            .arg(qt(playbackPositionText(details.availableUntil)));
    }
    return l10n.translate("FailureTexts", "Unknown error");
}

QString liveStreamText(LiveStreamUnavailableReason reason, const AppLocalizations &l10n)
{
    using R = LiveStreamUnavailableReason;
    switch (reason) {
    case R::Timeout: return l10n.translate("FailureTexts", "Stream isn't starting yet.");
    case R::NetworkError:
        return l10n.translate("FailureTexts",
                              "No connection — this video can't be loaded right now.");
    case R::UpstreamGone: return l10n.translate("FailureTexts", "This recording isn't reachable.");
    case R::NoReachableSource: return l10n.translate("FailureTexts", "Box unreachable.");
    case R::AuthorizationFailed: return l10n.translate("FailureTexts", "Unauthorized");
    }
    return l10n.translate("FailureTexts", "Unknown error");
}

QString standardText(const Failure &failure, const AppLocalizations &l10n)
{
    // A full disk under the database carries the engine's own words and codes, which say nothing
    // to the user; it reads as the full disk it is.
    if (isDiskFull(failure))
        return l10n.translate("FailureTexts", "Storage full");
    switch (failure.kind()) {
    case FailureKind::ScenePlaybackUnavailable:
        if (const auto *details = failure.detailsAs<ScenePlaybackUnavailableDetails>())
            return scenePlaybackText(*details, l10n);
        return scenePlaybackText(ScenePlaybackUnavailableDetails{}, l10n);
    case FailureKind::LiveStreamUnavailable:
        if (const auto *details = failure.detailsAs<LiveStreamUnavailableDetails>())
            return liveStreamText(details->reason, l10n);
        return liveStreamText(LiveStreamUnavailableDetails{}.reason, l10n);
    case FailureKind::DownloadSourceNotReady:
        return l10n.translate("FailureTexts", "The recording is being prepared – the download "
                                              "will start automatically.");
    case FailureKind::NoDownloadSource:
        return l10n.translate("FailureTexts", "Download unavailable: the Zavro Box cannot be "
                                              "reached and there is no cloud copy.");
    case FailureKind::MobileDataDownloadBlocked:
        return l10n.translate("FailureTexts", "Downloads on mobile data are disabled");
    case FailureKind::DiskNearFull:
    case FailureKind::StorageBudgetExceeded: return l10n.translate("FailureTexts", "Storage full");
    case FailureKind::PermissionDenied:
    case FailureKind::Unauthorized: return l10n.translate("FailureTexts", "Unauthorized");
    case FailureKind::UnsupportedOperation:
    case FailureKind::Unknown: return l10n.translate("FailureTexts", "Unknown error");
    case FailureKind::UnsupportedVideoResolution:
        return l10n.translate("FailureTexts", "This device cannot safely play 8K video.");
    case FailureKind::PlaybackOpen:
        return l10n.translate("FailureTexts", "Video could not be opened");
    case FailureKind::Decoding: return l10n.translate("FailureTexts", "Error on decoding data");
    case FailureKind::Cancelled: return l10n.translate("FailureTexts", "Cancelled");
    case FailureKind::ParkedAccountChanges: {
        const auto *details = failure.detailsAs<ParkedAccountChangesDetails>();
        const auto label = details && details->accountLabel ? *details->accountLabel : "";
        return qt(l10n.parkedAccountSwitchBody(details ? details->unsyncedChanges : 0, label));
    }
    case FailureKind::Validation:
    case FailureKind::RateLimited:
    case FailureKind::EmailTaken:
    case FailureKind::Conflict: return l10n.translate("FailureTexts", "Conflict");
    case FailureKind::SourceUnavailable:
    case FailureKind::KeycloakUnreachable:
    case FailureKind::Network: return l10n.translate("FailureTexts", "Network Error");
    case FailureKind::InvalidCredentials:
    case FailureKind::WrongCredentials: return l10n.translate("FailureTexts", "Wrong credentials");
    case FailureKind::Server: {
        const auto *details = failure.detailsAs<ServerDetails>();
        return l10n.translate("FailureTexts", "Server error: %1 %2.")
            .arg(details ? details->statusCode : 0)
            .arg(qt(details ? details->statusMessage : std::string{}));
    }
    case FailureKind::NotFound: return l10n.translate("FailureTexts", "Not Found");
    case FailureKind::NotAvailable: {
        const auto *details = failure.detailsAs<NotAvailableDetails>();
        return l10n.translate("FailureTexts", "%1 is not available.")
            .arg(qt(details ? details->subject : std::string{}));
    }
    case FailureKind::DatabaseUnavailable:
        return l10n.translate("FailureTexts", "The local database cannot be opened.");
    }
    return l10n.translate("FailureTexts", "Unknown error");
}

} // namespace

std::string standardMessage(const Failure &failure, const AppLocalizations &l10n)
{
    return standardText(failure, l10n).toStdString();
}

bool isStorageFull(const Failure &failure)
{
    return isDiskFull(failure) || failure.kind() == FailureKind::DiskNearFull;
}

std::string failureMessage(const Failure &failure, const AppLocalizations &l10n)
{
    if (failure.message() && !isDiskFull(failure))
        return *failure.message();
    return standardMessage(failure, l10n);
}

std::string playbackPositionText(std::optional<std::chrono::milliseconds> position)
{
    if (!position)
        return "--:--";
    const long long totalMs = position->count() < 0 ? 0 : position->count();
    const long long hours = totalMs / 3'600'000;
    const long long totalMinutes = totalMs / 60'000;
    const long long totalSeconds = totalMs / 1000;
    const long long minutes = totalMinutes - 60 * hours;
    const long long seconds = totalSeconds - 60 * totalMinutes;
    char text[80];
    if (hours < 1)
        std::snprintf(text, sizeof text, "%02lld:%02lld", minutes, seconds);
    else
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", hours, minutes, seconds);
    return text;
}

} // namespace zavro
