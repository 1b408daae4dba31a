#pragma once

#include "domain/features/downloads/session_download_progress.h"

#include <QColor>

#include <chrono>
#include <optional>
#include <string>

namespace zavro {

class AppLocalizations;

/// How much of a session a download covers, the same in both languages: "<1m", "45m", "2h",
/// "1h5m"; none for zero or a negative duration rather than "0m".
std::optional<std::string> formatCoveredDuration(const AppLocalizations &l10n,
                                                 std::chrono::microseconds duration);

/// The two texts of the download pills.
struct DownloadProgressParts
{
    /// "300/1200 MB" or "1,2/4,8 GB"; none while nothing is downloaded.
    std::optional<std::string> bytes;
    /// "12/45 min", or "0h45m/1h30m" from an hour of total up.
    std::string duration;

    bool operator==(const DownloadProgressParts &) const = default;
};

/// The pill texts of a session's download; `fallbackTotal` stands in for the total while the
/// progress knows no duration yet (none, or under 1 ms). The total bytes are estimated from the
/// downloaded bytes and the fraction; both are in MB while under 1 GiB is downloaded.
DownloadProgressParts
formatDownloadProgressParts(const AppLocalizations &l10n,
                            const std::optional<SessionDownloadProgress> &progress,
                            std::chrono::microseconds fallbackTotal);

/// The colour of a download's progress bar: grey while no source is reachable; while
/// downloading white before any video is tracked, then from red through orange and yellow to
/// light green with the fraction; green when complete; grey otherwise.
QColor downloadColor(const SessionDownloadProgress &progress);

/// Background, text and dot colour of a download pill.
struct DownloadPillPalette
{
    QColor background;
    QColor text;
    QColor dot;

    /// The colour at 16 % behind the colour itself.
    static DownloadPillPalette of(const QColor &color);
    /// The theme's disabled colour at 12 % behind the disabled colour.
    static DownloadPillPalette disabled(const QColor &disabledColor);

    bool operator==(const DownloadPillPalette &) const = default;
};

/// Orange while no source is reachable, green when complete, light blue while downloading, red
/// after a failure, grey otherwise.
DownloadPillPalette pillPalette(const SessionDownloadProgress &progress);

} // namespace zavro
