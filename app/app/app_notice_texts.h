#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zavro {

class AppLocalizations;

/// The session-expired notice's message. `parkedChanges` is the number of changes of the parked
/// account that were not uploaded yet, or none when no account is parked.
std::string sessionExpiredMessage(std::optional<std::int64_t> parkedChanges,
                                  const AppLocalizations &l10n);
/// The session-expired notice's action label.
std::string sessionExpiredAction(const AppLocalizations &l10n);

/// The update notice's title and message for release `version`.
std::string updateAvailableTitle(const AppLocalizations &l10n);
std::string updateAvailableMessage(std::string_view version, const AppLocalizations &l10n);
/// The update notice's action label: the update flow's own.
std::string updateAvailableAction(const AppLocalizations &l10n);

/// The title and message of the notice that this device keeps no sign-in across restarts.
std::string secretsNotKeptTitle(const AppLocalizations &l10n);
std::string secretsNotKeptMessage(const AppLocalizations &l10n);

} // namespace zavro
