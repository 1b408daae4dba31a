#pragma once

// toMMSS, which the player shows too, lives in core.
#include "core/format/time_text.h"

#include <chrono>
#include <string>

namespace zavro {

class AppLocalizations;

/// A session's start in local time as the catalogue's language writes a short date and time:
/// "15.12.2026 21:05" in German, "12/15/2026 9:05 PM" in English.
std::string formatStartTime(const AppLocalizations &l10n,
                            std::chrono::system_clock::time_point time);
/// A day in local time with the month abbreviated, as each language writes it: "16. Dez. 2026"
/// in German, "Dec 16, 2026" in English.
std::string formatMediumDate(const AppLocalizations &l10n,
                             std::chrono::system_clock::time_point time);
/// The local wall-clock time with seconds on a 24-hour clock, "21:05:09", in both languages.
std::string formatCurrentTime(const AppLocalizations &l10n,
                              std::chrono::system_clock::time_point time);

} // namespace zavro
