/*
 * Pins the German and English wording that users see for failures. standardMessage gives the text
 * for a kind and its reason, failureMessage prefers the failure's own message, failureNextStep
 * adds advice that depends on the peer, and failedOperationText joins a failed operation with such
 * advice. Playback positions inside these texts follow the format that playbackPositionText is
 * checked for at the end. The tables compare whole strings, so a changed translation has to be
 * changed here too.
 */
#include "app/shared/failures/failure_texts.h"

#include "app/shared/l10n/app_localizations.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <set>

using namespace zavro;
using namespace std::chrono_literals;

namespace {

// Fixes the start of the scene at 95 s, which the texts print as 01:35. The second argument is the
// point up to which video is available; left out, it tests the wording without a known end.
Failure failureScene(ScenePlaybackUnavailableReason reason,
                     std::optional<std::chrono::milliseconds> until = std::nullopt)
{
    return Failure::scenePlaybackUnavailable(reason, 95s, until);
}

} // namespace

TEST(FailureTexts, EveryKindAndReasonHasItsGermanAndEnglishText)
{
    using S = ScenePlaybackUnavailableReason;
    using L = LiveStreamUnavailableReason;
    struct Case
    {
        Failure failure;
        const char *german;
        const char *english;
    };
    // For a local copy, an end of 3 h 2 min 5 s prints as 3:02:05 and a missing end as --:--. For
    // an unreachable source, an end of 0 ms reads like no end at all, since nothing is playable,
    // while 95 s adds "available up to 01:35"; that time is the end, not the equal start. Parked
    // changes have three forms: a count of 0 names no number, 1 takes the singular and 5 the
    // plural. Several kinds share a text on purpose, such as "Conflict" for validation, rate limit
    // and taken email.
    const Case cases[] = {
        {failureScene(S::OutsideKnownTime), "Diese Szene liegt außerhalb der bekannten Videozeit.",
         "This scene is outside the known video timeline."},
        {failureScene(S::NotDownloaded),
         "Diese Szene wurde nicht auf dieses Gerät heruntergeladen.",
         "This scene has not been downloaded to this device."},
        {failureScene(S::LocalRangeEndsAt, 3h + 2min + 5s),
         "Die lokale Kopie reicht bis 3:02:05; die Szene beginnt bei 01:35.",
         "The local copy ends at 3:02:05; the scene starts at 01:35."},
        {failureScene(S::LocalRangeEndsAt),
         "Die lokale Kopie reicht bis --:--; die Szene beginnt bei 01:35.",
         "The local copy ends at --:--; the scene starts at 01:35."},
        {failureScene(S::ArchiveUpdating),
         "Die Aufnahme läuft noch. Das lokale Archiv wird aktualisiert.",
         "The recording is still live. The local archive is being updated."},
        {failureScene(S::MissingSegments),
         "Die lokale Playlist ist vorhanden, aber benötigte Videosegmente fehlen oder sind "
         "beschädigt.",
         "The local playlist is present, but required video segments are missing or damaged."},
        {failureScene(S::LegacyDownload),
         "Dieser Download stammt aus einer älteren App-Version und ist möglicherweise "
         "unvollständig.",
         "This download was created by an older app version and may be incomplete."},
        {failureScene(S::SourceUnreachable),
         "Die Zavro Box ist nicht erreichbar. Das Video kann gerade nicht geladen werden.",
         "The Zavro Box is not reachable. The video cannot be loaded right now."},
        {failureScene(S::SourceUnreachable, 0ms),
         "Die Zavro Box ist nicht erreichbar. Das Video kann gerade nicht geladen werden.",
         "The Zavro Box is not reachable. The video cannot be loaded right now."},
        {failureScene(S::SourceUnreachable, 95s),
         "Die Zavro Box ist nicht erreichbar. Das Video ist bis 01:35 verfügbar.",
         "The Zavro Box is not reachable. The video is available up to 01:35."},
        {Failure::downloadSourceNotReady(),
         "Die Aufnahme wird vorbereitet – der Download startet automatisch.",
         "The recording is being prepared – the download will start automatically."},
        {Failure::noDownloadSource(),
         "Kein Download möglich: Die Zavro Box ist nicht erreichbar und es liegt keine "
         "Cloud-Kopie vor.",
         "Download unavailable: the Zavro Box cannot be reached and there is no cloud copy."},
        {Failure::mobileDataDownloadBlocked(), "Downloads über mobile Daten sind deaktiviert",
         "Downloads on mobile data are disabled"},
        {Failure::diskNearFull(), "Speicher voll", "Storage full"},
        {Failure::storageBudgetExceeded(10), "Speicher voll", "Storage full"},
        {Failure::liveStreamUnavailable(L::Timeout), "Stream startet noch nicht.",
         "Stream isn't starting yet."},
        {Failure::liveStreamUnavailable(L::NetworkError),
         "Keine Verbindung — das Video kann gerade nicht geladen werden.",
         "No connection — this video can't be loaded right now."},
        {Failure::liveStreamUnavailable(L::UpstreamGone), "Diese Aufnahme ist nicht erreichbar.",
         "This recording isn't reachable."},
        {Failure::liveStreamUnavailable(L::NoReachableSource), "Zavro Box nicht erreichbar.",
         "Box unreachable."},
        {Failure::liveStreamUnavailable(L::AuthorizationFailed), "Nicht autorisiert",
         "Unauthorized"},
        {Failure::permissionDenied(), "Nicht autorisiert", "Unauthorized"},
        {Failure::unauthorized(), "Nicht autorisiert", "Unauthorized"},
        {Failure::unsupportedOperation(), "Unbekannter Fehler", "Unknown error"},
        {Failure::unknown("boom"), "Unbekannter Fehler", "Unknown error"},
        {Failure::unsupportedVideoResolution(),
         "Dieses Gerät kann 8K-Videos nicht sicher wiedergeben.",
         "This device cannot safely play 8K video."},
        {Failure::playbackOpen(), "Video konnte nicht geöffnet werden",
         "Video could not be opened"},
        {Failure::decoding(), "Fehler beim Dekodieren der Daten", "Error on decoding data"},
        {Failure::cancelled(), "Abgebrochen", "Cancelled"},
        {Failure::validation(), "Konflikt", "Conflict"},
        {Failure::rateLimited(), "Konflikt", "Conflict"},
        {Failure::emailTaken(), "Konflikt", "Conflict"},
        {Failure::conflict(), "Konflikt", "Conflict"},
        {Failure::sourceUnavailable(502), "Netzwerkfehler", "Network Error"},
        {Failure::keycloakUnreachable(), "Netzwerkfehler", "Network Error"},
        {Failure::network(), "Netzwerkfehler", "Network Error"},
        {Failure::invalidCredentials(), "Falsche Anmeldeinformationen", "Wrong credentials"},
        {Failure::wrongCredentials(), "Falsche Anmeldeinformationen", "Wrong credentials"},
        {Failure::server(503, "down"), "Server Fehler: 503 down.", "Server error: 503 down."},
        {Failure::notFound(), "Nicht gefunden", "Not Found"},
        {Failure::notAvailable("Export"), "Export ist nicht verfügbar", "Export is not available."},
        {Failure::databaseUnavailable(DatabaseUnavailableReason::Busy),
         "Die lokale Datenbank kann nicht geöffnet werden.",
         "The local database cannot be opened."},
        {Failure::parkedAccountChanges("Lena", 0),
         "Auf diesem Gerät liegen Änderungen von Lena, die noch nicht hochgeladen wurden. Sie "
         "bleiben gespeichert und werden hochgeladen, sobald sich Lena wieder anmeldet. Um dich "
         "mit einem anderen Konto anzumelden, müssen sie gelöscht werden.",
         "This device keeps changes of Lena that were not uploaded yet. They stay stored and are "
         "uploaded once Lena signs in again. To sign in with another account, they have to be "
         "deleted."},
        {Failure::parkedAccountChanges("Lena", 1),
         "Auf diesem Gerät liegt 1 Änderung von Lena, die noch nicht hochgeladen wurde. Sie "
         "bleiben gespeichert und werden hochgeladen, sobald sich Lena wieder anmeldet. Um dich "
         "mit einem anderen Konto anzumelden, müssen sie gelöscht werden.",
         "This device keeps 1 change of Lena that was not uploaded yet. They stay stored and are "
         "uploaded once Lena signs in again. To sign in with another account, they have to be "
         "deleted."},
        {Failure::parkedAccountChanges("Lena", 5),
         "Auf diesem Gerät liegen 5 Änderungen von Lena, die noch nicht hochgeladen wurden. Sie "
         "bleiben gespeichert und werden hochgeladen, sobald sich Lena wieder anmeldet. Um dich "
         "mit einem anderen Konto anzumelden, müssen sie gelöscht werden.",
         "This device keeps 5 changes of Lena that were not uploaded yet. They stay stored and "
         "are uploaded once Lena signs in again. To sign in with another account, they have to "
         "be deleted."},
    };
    // Each result holds an owning pointer, or a failure if the language could not be loaded. In
    // the calls below the first star opens the result and the second the pointer, so both must be
    // checked before the loop.
    const auto de = loadAppLocalizations("de");
    const auto en = loadAppLocalizations("en");
    ASSERT_TRUE(de.ok() && en.ok());
    // A set, so kinds with many rows, such as scene playback, count once. Its final size must
    // equal the numeric value of DatabaseUnavailable plus one, which works as long as that
    // enumerator stays last and the values run from zero without gaps. A kind inserted before it
    // raises the expected size, and the test fails until the table gains a row for it.
    std::set<FailureKind> covered;
    for (const auto &c : cases) {
        // Adds the failure to the output of a check that fails, which would otherwise not say
        // which row of the long table it came from.
        SCOPED_TRACE(c.failure.toString());
        covered.insert(c.failure.kind());
        // Texts for unknown failures hide their detail: "boom" does not appear in "Unknown error".
        // A server failure does show its data, so 503 with "down" reads "Server error: 503 down."
        EXPECT_EQ(standardMessage(c.failure, **de), c.german);
        EXPECT_EQ(standardMessage(c.failure, **en), c.english);
    }
    // The table names every kind of the family.
    EXPECT_EQ(covered.size(), std::size_t(FailureKind::DatabaseUnavailable) + 1);
}

TEST(FailureTexts, TheFailuresOwnMessageComesFirst)
{
    const auto en = loadAppLocalizations("en");
    ASSERT_TRUE(en.ok());
    // The failure's own message is returned as it is, untranslated. Without one, the standard text
    // of the kind steps in, here "Network Error".
    EXPECT_EQ(failureMessage(Failure::network("Socket closed"), **en), "Socket closed");
    EXPECT_EQ(failureMessage(Failure::network(), **en), "Network Error");
}

TEST(FailureTexts, TheNextStepFollowsTheKindAndThePeerItMet)
{
    struct Case
    {
        Failure failure;
        // Tells who the app was talking to when it failed. The same kind needs different advice
        // for each: a network failure points to the box's Wi-Fi for the box and to the internet
        // connection for the cloud.
        FailurePeer peer;
        const char *german;
        const char *english;
    };
    // An unauthorized failure asks for an admin sign-in at the box but for a fresh sign-in at the
    // cloud, where it counts as expired. A missing download source does not ask for a retry,
    // because the download starts by itself later. A kind without advice of its own falls back to
    // "Try again."
    const Case cases[] = {
        {Failure::network(), FailurePeer::Box,
         "Die Zavro Box hat nicht geantwortet. Prüfe, ob dieses Gerät im WLAN der Box ist, und "
         "versuche es erneut.",
         "The Zavro Box did not answer. Check that this device is in the box's Wi-Fi and try "
         "again."},
        {Failure::network(), FailurePeer::Cloud,
         "Die Zavro Cloud ist nicht erreichbar. Prüfe die Internetverbindung und versuche es "
         "erneut.",
         "The Zavro cloud could not be reached. Check the internet connection and try again."},
        {Failure::unauthorized(), FailurePeer::Box,
         "Die Zavro Box hat die Anmeldung nicht angenommen. Melde dich als Box-Admin an und "
         "versuche es erneut.",
         "The Zavro Box did not accept the sign-in. Sign in to the box as admin and try again."},
        {Failure::unauthorized(), FailurePeer::Cloud,
         "Deine Anmeldung ist abgelaufen. Melde dich erneut an und versuche es noch einmal.",
         "Your sign-in has expired. Sign in again and try again."},
        {Failure::server(503, "Service Unavailable"), FailurePeer::Cloud,
         "Die Zavro Cloud hat gerade ein Problem. Versuche es in ein paar Minuten erneut.",
         "The Zavro cloud has a problem right now. Try again in a few minutes."},
        {Failure::noDownloadSource(), FailurePeer::Cloud,
         "Zavro startet den Download von selbst, sobald die Box oder die Cloud antwortet. Prüfe "
         "bis dahin die Verbindung.",
         "Zavro starts the download by itself as soon as the box or the cloud answers. Check the "
         "connection in the meantime."},
        {Failure::unknown("boom"), FailurePeer::Box, "Versuche es erneut.", "Try again."},
    };
    const auto de = loadAppLocalizations("de");
    const auto en = loadAppLocalizations("en");
    ASSERT_TRUE(de.ok() && en.ok());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.failure.toString());
        // This function takes a pointer to the texts, not a reference as standardMessage does,
        // hence get() on the owning pointer inside the result.
        EXPECT_EQ(failureNextStep(c.failure, c.peer, de->get()), c.german);
        EXPECT_EQ(failureNextStep(c.failure, c.peer, en->get()), c.english);
    }
}

TEST(FailureTexts, AStoppedRecordingTheBoxNoLongerKnowsSaysItMayHaveEnded)
{
    const auto de = loadAppLocalizations("de");
    ASSERT_TRUE(de.ok());
    // The text starts with the sentence for the operation and continues with advice for the
    // failure. For a stopped recording, not found gets advice of its own, as the recording may
    // simply have ended, and trying again would not help. The failure's message "recording not
    // found" is left out, unlike in failureMessage, which would return it.
    EXPECT_EQ(failedOperationText(FailedOperation::StopRecording,
                                  Failure::notFound("recording not found"), de->get()),
              "Die Aufnahme konnte nicht gestoppt werden. Die Zavro Box kennt sie nicht mehr; "
              "vielleicht ist sie schon beendet. Sieh in den Aufnahmen der Box nach, ob sie noch "
              "läuft.");
    // Any special case for stopping is limited to its kind: a network failure gets the same advice
    // that failureNextStep gives for the box. The peer is not passed in, since the operation
    // already implies it.
    EXPECT_EQ(failedOperationText(FailedOperation::StopRecording, Failure::network(), de->get()),
              "Die Aufnahme konnte nicht gestoppt werden. Die Zavro Box hat nicht geantwortet. "
              "Prüfe, ob dieses Gerät im WLAN der Box ist, und versuche es erneut.");
}

TEST(FailureTexts, PositionsReadAsMinutesOrHours)
{
    struct Case
    {
        // An empty position means that the time is unknown and prints as dashes, which keeps it
        // apart from 0 ms, a real position printed as 00:00.
        std::optional<std::chrono::milliseconds> position;
        const char *text;
    };
    // Below one hour, minutes are padded to two digits, so 7 min 5 s gives 07:05. From one hour
    // on, the hours come first without padding, as in 1:02:03. Fractions are cut off, not rounded:
    // 59 min and 59,999 ms stay at 59:59, although they are 1 ms short of a full hour; rounding
    // would jump to 1:00:00.
    const Case cases[] = {
        {95s, "01:35"},
        {7min + 5s, "07:05"},
        {3h + 2min + 5s, "3:02:05"},
        {1h + 2min + 3s, "1:02:03"},
        {59min + 59'999ms, "59:59"},
        {0ms, "00:00"},
        {std::nullopt, "--:--"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(playbackPositionText(c.position), c.text);
}
