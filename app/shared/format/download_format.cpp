/*
 * Formats the progress of a session's download as short texts and picks the colours that go with
 * it. The texts come from durations and byte counts, with the total size estimated from the
 * fraction done. Both colour choices look at an unreachable source before the status, so it
 * outranks even a completed download. Apart from constants there is no shared state.
 */
#include "app/shared/format/download_format.h"

#include "app/shared/l10n/app_localizations.h"

#include <QLocale>
#include <QString>

#include <array>
#include <cmath>

namespace zavro {

namespace {

// The texts divide by these binary units although they are labelled "MB" and "GB".
constexpr std::int64_t mib = 1024 * 1024;
constexpr std::int64_t gib = mib * 1024;

// The standard palette colours the download views use.
const QColor red = QColor::fromRgb(0xF4, 0x43, 0x36);
const QColor orange = QColor::fromRgb(0xFF, 0x98, 0x00);
const QColor yellow = QColor::fromRgb(0xFF, 0xEB, 0x3B);
const QColor lightGreen = QColor::fromRgb(0x8B, 0xC3, 0x4A);
const QColor formatGreen = QColor::fromRgb(0x4C, 0xAF, 0x50);
const QColor formatGrey = QColor::fromRgb(0x9E, 0x9E, 0x9E);
const QColor lightBlueAccent = QColor::fromRgb(0x40, 0xC4, 0xFF);
const QColor redAccent = QColor::fromRgb(0xFF, 0x52, 0x52);

// Mixes each channel on its own and rounds to the nearest step. Halfway from red to orange, the
// green channel is 67 + 85 * 0.5 = 109.5, so 110. Expects t from 0 to 1; beyond that a channel can
// leave 0 to 255.
QColor lerp(const QColor &a, const QColor &b, double t)
{
    const auto channel = [t](int x, int y) { return int(std::lround(x + (y - x) * t)); };
    return QColor::fromRgb(channel(a.red(), b.red()), channel(a.green(), b.green()),
                           channel(a.blue(), b.blue()), channel(a.alpha(), b.alpha()));
}

// Takes the colour by value, so the shared constants stay as they are, and replaces its alpha
// instead of scaling it.
QColor withOpacity(QColor color, double opacity)
{
    color.setAlphaF(float(opacity));
    return color;
}

std::string hoursAndMinutes(std::chrono::microseconds duration)
{
    // Cuts off started minutes. The minutes are padded to two digits, so 65 minutes give "1h05m",
    // where formatCoveredDuration gives "1h5m".
    const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(duration).count();
    return QStringLiteral("%1h%2m")
        .arg(minutes / 60)
        .arg(minutes % 60, 2, 10, QLatin1Char('0'))
        .toStdString();
}

} // namespace

std::optional<std::string> formatCoveredDuration(const AppLocalizations &,
                                                 std::chrono::microseconds duration)
{
    if (duration.count() <= 0)
        return std::nullopt;
    const auto hours = std::chrono::duration_cast<std::chrono::hours>(duration).count();
    const auto minutes =
        std::chrono::duration_cast<std::chrono::minutes>(duration).count() - 60 * hours;
    // Catches durations above zero but under a minute; the next branch would show them as "0m".
    if (hours == 0 && minutes == 0)
        return "<1m";
    if (hours == 0)
        return std::to_string(minutes) + "m";
    if (minutes == 0)
        return std::to_string(hours) + "h";
    return std::to_string(hours) + "h" + std::to_string(minutes) + "m";
}

DownloadProgressParts
formatDownloadProgressParts(const AppLocalizations &l10n,
                            const std::optional<SessionDownloadProgress> &progress,
                            std::chrono::microseconds fallbackTotal)
{
    // Without progress the total starts at zero, so the check below covers both a missing and an
    // unknown duration.
    auto total = progress ? progress->totalDuration() : std::chrono::microseconds{0};
    if (total < std::chrono::milliseconds{1})
        total = fallbackTotal;
    const auto downloaded =
        progress ? progress->downloadedDuration() : std::chrono::microseconds{0};

    DownloadProgressParts parts;
    // The total alone picks the form, so both sides match: 12 of 90 minutes read "0h12m/1h30m",
    // not "12/90 min".
    if (total < std::chrono::minutes{60}) {
        const auto done = std::chrono::duration_cast<std::chrono::minutes>(downloaded).count();
        const auto all = std::chrono::duration_cast<std::chrono::minutes>(total).count();
        parts.duration = l10n.translate("zavro::DownloadProgressParts", "%1/%2 min")
                             .arg(done)
                             .arg(all)
                             .toStdString();
    } else {
        parts.duration = hoursAndMinutes(downloaded) + "/" + hoursAndMinutes(total);
    }

    const auto bytes = progress ? progress->bytesDownloaded() : std::int64_t{0};
    // Leaves the bytes text unset, with the duration already filled in. Past this point there is a
    // progress, since without one the count is zero.
    if (bytes == 0)
        return parts;
    // 300 MiB at a fraction of 0.25 give an estimate of 1200 MiB. Without a usable fraction the
    // estimate equals the downloaded bytes, and both sides show the same number.
    const double fraction = progress ? progress->progress() : 0.0;
    // A fraction from a peer could be anything; only a finite positive one estimates a total.
    const auto estimated = fraction > 0 && std::isfinite(fraction)
                               ? std::llround(double(bytes) / fraction)
                               : static_cast<long long>(bytes);
    // The unit follows the downloaded bytes, so that 300 MiB of an estimated 1200 MiB still
    // reads "300/1200 MB" rather than "0,3/1,2 GB".
    if (bytes < gib) {
        parts.bytes = std::to_string(std::llround(double(bytes) / double(mib))) + "/" +
                      std::to_string(std::llround(double(estimated) / double(mib))) + " MB";
    } else {
        // Decides the decimal sign: "1.2/4.8 GB" for "en", "1,2/4,8 GB" for any other locale name.
        const QLocale locale(l10n.localeName() == "en" ? QLocale::English : QLocale::German);
        parts.bytes =
            (locale.toString(double(bytes) / double(gib), 'f', 1) + QLatin1Char('/') +
             locale.toString(double(estimated) / double(gib), 'f', 1) + QStringLiteral(" GB"))
                .toStdString();
    }
    return parts;
}

QColor downloadColor(const SessionDownloadProgress &progress)
{
    if (progress.sourceUnavailable)
        return formatGrey;
    switch (progress.status) {
    case DownloadStatus::Downloading: {
        if (progress.media.empty())
            return Qt::white;
        static const std::array<QColor, 4> stops = {red, orange, yellow, lightGreen};
        const double fraction = std::clamp(progress.progress(), 0.0, 1.0);
        const double scaled = fraction * double(stops.size() - 1);
        // Four stops make three segments. A fraction of 0.5 scales to 1.5: segment 1, halfway from
        // orange to yellow. At 1.0 the scaled value is 3, and the limit of 2 keeps index + 1
        // inside the array while the mix reaches light green in full.
        const auto index = std::min(std::size_t(scaled), stops.size() - 2);
        return lerp(stops[index], stops[index + 1], scaled - double(index));
    }
    case DownloadStatus::Completed: return formatGreen;
    default: return formatGrey;
    }
}

DownloadPillPalette DownloadPillPalette::of(const QColor &color)
{
    return {withOpacity(color, 0.16), color, color};
}

DownloadPillPalette DownloadPillPalette::disabled(const QColor &disabledColor)
{
    return {withOpacity(disabledColor, 0.12), disabledColor, disabledColor};
}

// Differs from downloadColor for the same state: an unreachable source is orange here and grey
// there, and a failed download is red here and grey there.
DownloadPillPalette pillPalette(const SessionDownloadProgress &progress)
{
    if (progress.sourceUnavailable)
        return DownloadPillPalette::of(orange);
    switch (progress.status) {
    case DownloadStatus::Completed: return DownloadPillPalette::of(formatGreen);
    case DownloadStatus::Downloading: return DownloadPillPalette::of(lightBlueAccent);
    case DownloadStatus::Failed: return DownloadPillPalette::of(redAccent);
    default: return DownloadPillPalette::of(formatGrey);
    }
}

} // namespace zavro
