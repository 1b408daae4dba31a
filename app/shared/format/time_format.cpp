/*
 * Formats time points as local text. The functions share `localTime` for the conversion; the two
 * that write a date also choose a German or English locale and a matching pattern from the
 * catalogue's locale name.
 */
#include "app/shared/format/time_format.h"

#include "app/shared/l10n/app_localizations.h"

#include <QDateTime>
#include <QLocale>

namespace zavro {

namespace {

QDateTime localTime(std::chrono::system_clock::time_point time)
{
    // The clock may tick finer than a millisecond; the rest is cut off, as `QDateTime` counts
    // milliseconds.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch());
    return QDateTime::fromMSecsSinceEpoch(ms.count()).toLocalTime();
}

} // namespace

std::string formatStartTime(const AppLocalizations &l10n,
                            std::chrono::system_clock::time_point time)
{
    // The short date and time of each language's locale data: day first with dots and a 24-hour
    // clock in German, month first with a 12-hour clock in English.
    const bool english = l10n.localeName() == "en";
    // Only the exact name "en" selects English; every other name gets the German form. The locale
    // supplies the AM and PM texts, the pattern the order of the fields.
    const QLocale locale(english ? QLocale::English : QLocale::German,
                         english ? QLocale::UnitedStates : QLocale::Germany);
    const auto format =
        english ? QStringLiteral("M/d/yyyy h:mm AP") : QStringLiteral("d.M.yyyy HH:mm");
    return locale.toString(localTime(time), format).toStdString();
}

std::string formatMediumDate(const AppLocalizations &l10n,
                             std::chrono::system_clock::time_point time)
{
    const bool english = l10n.localeName() == "en";
    const QLocale locale(english ? QLocale::English : QLocale::German,
                         english ? QLocale::UnitedStates : QLocale::Germany);
    // "MMM" takes the abbreviated month from the locale, so locale and pattern must be chosen by
    // the same test.
    const auto format = english ? QStringLiteral("MMM d, yyyy") : QStringLiteral("d. MMM yyyy");
    return locale.toString(localTime(time).date(), format).toStdString();
}

std::string formatCurrentTime(const AppLocalizations &, std::chrono::system_clock::time_point time)
{
    // The pattern holds digits and colons only, so the catalogue is not consulted.
    return localTime(time).toString(QStringLiteral("HH:mm:ss")).toStdString();
}

} // namespace zavro
