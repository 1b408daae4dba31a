#pragma once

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
/// The failure's own message when it has one, else its standard text. A full disk under the
/// database always reads as its standard text.
std::string failureMessage(const Failure &failure, const AppLocalizations &l10n);
/// A playback position as "mm:ss" below an hour, else "h:mm:ss"; "--:--" for none.
std::string playbackPositionText(std::optional<std::chrono::milliseconds> position);

} // namespace zavro
