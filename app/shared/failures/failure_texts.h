#pragma once

#include "app/shared/failures/operation_failure_notification.h"
#include "core/result/failure.h"

#include <chrono>
#include <optional>
#include <string>

namespace zavro {

class AppLocalizations;

/// The fixed user text of a failure's kind (and, for the playback kinds, of its reason) in the
/// catalogue's language. Every kind has one.
std::string standardMessage(const Failure &failure, const AppLocalizations &l10n);
/// A full disk, whether the database or a download met it: the user can free space on the
/// storage page.
bool isStorageFull(const Failure &failure);
/// The failure's own message when it has one, else its standard text. A full disk or a storage
/// error under the database always reads as its standard text, in the catalogue's language.
std::string failureMessage(const Failure &failure, const AppLocalizations &l10n);
/// The peer an operation talked to when it failed: what the user can do about a failure of one
/// kind differs between them.
enum class FailurePeer { Cloud, Box };
/// What the user can do after `failure`, as one sentence: check the connection (to the internet,
/// or to the box's Wi-Fi), sign in again (or as the box's admin), try again later, or try again.
/// In the catalogue of `l10n`, or in the language installed for `tr()` without one.
std::string failureNextStep(const Failure &failure, FailurePeer peer,
                            const AppLocalizations *l10n = nullptr);
/// What failed, why, and what the user can do, for the operations whose failures are shown
/// with their cause.
std::string failedOperationText(FailedOperation operation, const Failure &failure,
                                const AppLocalizations *l10n = nullptr);
/// A playback position as "mm:ss" below an hour, else "h:mm:ss"; "--:--" for none.
std::string playbackPositionText(std::optional<std::chrono::milliseconds> position);

} // namespace zavro
