/*
 * Turns a failure into the words shown to the user, without keeping any state between calls. A
 * message is chosen in steps: the failure's own words if they may be shown, else a fixed text
 * picked by its kind and, for playback kinds, by the reason in its details. A second path words
 * the advice: it picks a sentence by kind and by the peer that was asked, and can put what failed
 * in front of it. Full disks and database storage errors are tested apart from the kind, because
 * they take precedence over it. The lookups here share the translation context "FailureTexts",
 * which has to match the marked texts.
 */
#include "app/shared/failures/failure_texts.h"

#include "app/shared/l10n/app_localizations.h"
#include "data/services/zavro_db/db_failure.h"

#include <QCoreApplication>
#include <QString>

#include <cstdio>

namespace zavro {

namespace {

// Decodes UTF-8, the encoding toStdString writes at the other end, so umlauts in labels and server
// messages survive the trip through QString.
QString failureQt(const std::string &text)
{
    return QString::fromStdString(text);
}

// Positions are optional in the details; playbackPositionText turns a missing one into "--:--", so
// the sentences with placeholders stay complete without a check here.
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
        // The two-argument arg() fills both places in one pass. With 754,000 ms available and a
        // scene at 3,725,000 ms it reads "ends at 12:34; the scene starts at 1:02:05".
        return l10n.translate("FailureTexts", "The local copy ends at %1; the scene starts at %2.")
            .arg(failureQt(playbackPositionText(details.availableUntil)),
                 failureQt(playbackPositionText(details.requestedPosition)));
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
        // Reached only with a position above zero. Parts of a second are cut off, so 500 ms
        // available still reads "up to 00:00".
        return l10n
            .translate("FailureTexts",
                       "The Zavro Box is not reachable. The video is available up to %1.")
            .arg(failureQt(playbackPositionText(details.availableUntil)));
    }
    // Taken by a value that matches no enumerator. The switch has no default on purpose of this
    // line: without one, a compiler's switch warning can point at a reason added later and not
    // worded here.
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

// Never reads the failure's own message; that choice belongs to failureMessage. Details are
// optional throughout, so each case that uses them has to cope with a null pointer.
QString standardText(const Failure &failure, const AppLocalizations &l10n)
{
    // A full disk under the database carries the engine's own words and codes, which say nothing
    // to the user; it reads as the full disk it is.
    if (isDiskFull(failure))
        return l10n.translate("FailureTexts", "Storage full");
    // Tested after the full disk, so a failure that meets both conditions reads "Storage full",
    // which the user can act on. Both tests stand before the switch because the kind alone would
    // give a different text.
    if (isDatabaseStorageError(failure))
        return l10n.translate("FailureTexts", "The local database could not be read or written.");
    switch (failure.kind()) {
    case FailureKind::ScenePlaybackUnavailable:
        if (const auto *details = failure.detailsAs<ScenePlaybackUnavailableDetails>())
            return scenePlaybackText(*details, l10n);
        // Without details the reason is the one a default-constructed struct holds. Changing that
        // default therefore changes this text too; the live stream case below works the same way.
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
        // && binds tighter than ?:, so the label is dereferenced only when there are details and
        // they carry one. Otherwise the body is built with an empty label, and without details
        // with a count of 0.
        const auto label = details && details->accountLabel ? *details->accountLabel : "";
        return failureQt(
            l10n.parkedAccountSwitchBody(details ? details->unsyncedChanges : 0, label));
    }
    // These kinds share one text here but not the advice: failureNextStep treats RateLimited like
    // a server problem, tells the user to reload on Conflict, and leaves the other two to its
    // default.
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
        // The number goes in first and the free text last. In the other order, a "%1" inside the
        // status message would be taken for the placeholder of the code.
        return l10n.translate("FailureTexts", "Server error: %1 %2.")
            .arg(details ? details->statusCode : 0)
            .arg(failureQt(details ? details->statusMessage : std::string{}));
    }
    case FailureKind::NotFound: return l10n.translate("FailureTexts", "Not Found");
    case FailureKind::NotAvailable: {
        const auto *details = failure.detailsAs<NotAvailableDetails>();
        return l10n.translate("FailureTexts", "%1 is not available.")
            .arg(failureQt(details ? details->subject : std::string{}));
    }
    case FailureKind::DatabaseUnavailable:
        return l10n.translate("FailureTexts", "The local database cannot be opened.");
    }
    return l10n.translate("FailureTexts", "Unknown error");
}

/// A text marked for the catalogue (QT_TRANSLATE_NOOP) in the given catalogue, or in the one
/// installed for `tr()`.
QString marked(const AppLocalizations *l10n, const char *source)
{
    // QT_TRANSLATE_NOOP only marks a literal for extraction and yields it unchanged; the lookup
    // happens here. Without a catalogue, Qt returns the English source when no installed
    // translator knows the text.
    return l10n ? l10n->translate("FailureTexts", source)
                : QCoreApplication::translate("FailureTexts", source);
}

} // namespace

// Selects an untranslated literal first and translates once at the end, so the full-disk rule can
// still replace the choice. The pointer refers to string literals, which live as long as the
// program.
std::string failureNextStep(const Failure &failure, FailurePeer peer, const AppLocalizations *l10n)
{
    const bool box = peer == FailurePeer::Box;
    const char *text = nullptr;
    switch (failure.kind()) {
    // The peer makes no difference for these two kinds: the advice names both the box and the
    // cloud.
    case FailureKind::NoDownloadSource:
    case FailureKind::DownloadSourceNotReady:
        // The download engine retries on its own.
        text = QT_TRANSLATE_NOOP("FailureTexts", "Zavro starts the download by itself as soon as "
                                                 "the box or the cloud answers. Check the "
                                                 "connection in the meantime.");
        break;
    case FailureKind::Network:
    case FailureKind::SourceUnavailable:
    case FailureKind::KeycloakUnreachable:
        text = box ? QT_TRANSLATE_NOOP("FailureTexts", "The Zavro Box did not answer. Check that "
                                                       "this device is in the box's Wi-Fi and try "
                                                       "again.")
                   : QT_TRANSLATE_NOOP("FailureTexts", "The Zavro cloud could not be reached. "
                                                       "Check the internet connection and try "
                                                       "again.");
        break;
    case FailureKind::Unauthorized:
    case FailureKind::InvalidCredentials:
    case FailureKind::WrongCredentials:
        text = box ? QT_TRANSLATE_NOOP("FailureTexts", "The Zavro Box did not accept the sign-in. "
                                                       "Sign in to the box as admin and try "
                                                       "again.")
                   : QT_TRANSLATE_NOOP("FailureTexts",
                                       "Your sign-in has expired. Sign in again and try again.");
        break;
    case FailureKind::PermissionDenied:
        text = box ? QT_TRANSLATE_NOOP("FailureTexts", "Only the box's admin may do this. Sign in "
                                                       "to the box as admin.")
                   : QT_TRANSLATE_NOOP("FailureTexts", "Your role in the team does not allow "
                                                       "this. Ask a coach of the team.");
        break;
    case FailureKind::Server:
    case FailureKind::RateLimited:
        text = box ? QT_TRANSLATE_NOOP("FailureTexts", "The Zavro Box has a problem right now. "
                                                       "Try again in a few minutes.")
                   : QT_TRANSLATE_NOOP("FailureTexts", "The Zavro cloud has a problem right now. "
                                                       "Try again in a few minutes.");
        break;
    case FailureKind::Conflict:
        text = QT_TRANSLATE_NOOP("FailureTexts",
                                 "It was changed in the meantime. Reload and try again.");
        break;
    case FailureKind::NotFound:
        text = box ? QT_TRANSLATE_NOOP("FailureTexts", "The Zavro Box no longer knows it. Reload "
                                                       "the box's list and try again.")
                   : QT_TRANSLATE_NOOP("FailureTexts", "It no longer exists in the Zavro cloud. "
                                                       "Reload the page.");
        break;
    case FailureKind::DiskNearFull:
    case FailureKind::StorageBudgetExceeded:
        text = QT_TRANSLATE_NOOP("FailureTexts", "Free space on the storage page and try again.");
        break;
    // Gives kinds without advice of their own, such as Validation or Cancelled, a sentence, and
    // keeps the pointer from staying null. Because of it, the compiler does not report a new kind
    // that is missing above.
    default: text = QT_TRANSLATE_NOOP("FailureTexts", "Try again."); break;
    }
    // Has to follow the switch: a full disk can arrive under a kind whose own advice would be no
    // help, such as a plain "Try again.", and this assignment overrides it.
    if (isDiskFull(failure))
        text = QT_TRANSLATE_NOOP("FailureTexts", "Free space on the storage page and try again.");
    return marked(l10n, text).toStdString();
}

// Joins two sentences, what failed and what to do, each translated on its own. Both use the same
// l10n, so a null pointer puts the whole text in the installed language.
std::string failedOperationText(FailedOperation operation, const Failure &failure,
                                const AppLocalizations *l10n)
{
    switch (operation) {
    case FailedOperation::StopRecording: {
        const auto what =
            marked(l10n, QT_TRANSLATE_NOOP("FailureTexts", "The recording could not be stopped."));
        // The box answers "not found" for a recording it has already ended or never had.
        if (failure.kind() == FailureKind::NotFound)
            return (what + QLatin1Char(' ') +
                    marked(l10n, QT_TRANSLATE_NOOP("FailureTexts",
                                                   "The Zavro Box no longer knows it; it may have "
                                                   "ended already. Look at the box's recordings "
                                                   "to see whether it still runs.")))
                .toStdString();
        // The peer is fixed to the box, since that is what stops the recording. A Network failure
        // thus reads "The recording could not be stopped. The Zavro Box did not answer. ..." and
        // not the advice about the internet connection.
        return (what + QLatin1Char(' ') +
                QString::fromStdString(failureNextStep(failure, FailurePeer::Box, l10n)))
            .toStdString();
    }
    }
    // StopRecording returns on both of its paths, so only a value outside the enumerators gets
    // here. An operation added without a case would lose its "what failed" part and get the
    // cloud's advice.
    return failureNextStep(failure, FailurePeer::Cloud, l10n);
}

std::string standardMessage(const Failure &failure, const AppLocalizations &l10n)
{
    return standardText(failure, l10n).toStdString();
}

bool isStorageFull(const Failure &failure)
{
    // StorageBudgetExceeded does not count here, although standardText and failureNextStep give it
    // the same words as DiskNearFull.
    return isDiskFull(failure) || failure.kind() == FailureKind::DiskNearFull;
}

std::string failureMessage(const Failure &failure, const AppLocalizations &l10n)
{
    // Only the presence of a message is tested, so one that is present but empty is returned as it
    // is. The two storage checks keep the database engine's wording away from the user.
    if (failure.message() && !isDiskFull(failure) && !isDatabaseStorageError(failure))
        return *failure.message();
    return standardMessage(failure, l10n);
}

// Works in whole units and rounds down, so a position is never shown later than it is: 3,599,999
// ms reads "59:59" and 3,600,000 ms reads "1:00:00".
std::string playbackPositionText(std::optional<std::chrono::milliseconds> position)
{
    if (!position)
        return "--:--";
    // A negative position counts as the start and reads "00:00"; "--:--" is kept for a position
    // that is not known.
    const long long totalMs = position->count() < 0 ? 0 : position->count();
    const long long hours = totalMs / 3'600'000;
    const long long totalMinutes = totalMs / 60'000;
    const long long totalSeconds = totalMs / 1000;
    // The totals overlap, so each loses what the larger unit already shows. For 3,725,900 ms the
    // totals are 1 h, 62 min and 3,725 s, which leaves 62 - 60 = 2 minutes and 3,725 - 3,720 = 5
    // seconds: "1:02:05".
    const long long minutes = totalMinutes - 60 * hours;
    const long long seconds = totalSeconds - 60 * totalMinutes;
    // Three long long values of up to 20 characters, two colons and the terminator need 63 bytes,
    // so no position is cut off.
    char text[80];
    if (hours < 1)
        std::snprintf(text, sizeof text, "%02lld:%02lld", minutes, seconds);
    else
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", hours, minutes, seconds);
    // The return builds a std::string from the buffer, so nothing refers to the local array
    // afterwards.
    return text;
}

} // namespace zavro
