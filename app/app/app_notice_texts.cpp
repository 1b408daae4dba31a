/*
 * Builds the notice texts by looking up an English source string under the shared context
 * "AppNoticeTexts" in the caller's localizations and converting the result to UTF-8. No state is
 * kept, so a text follows the localizations passed in for that call. Only the counted session
 * message and the update message insert a value.
 */
#include "app/app/app_notice_texts.h"

#include "app/shared/l10n/app_localizations.h"

#include <QString>

#include <algorithm>
#include <limits>

namespace zavro {

std::string sessionExpiredMessage(std::optional<std::int64_t> parkedChanges,
                                  const AppLocalizations &l10n)
{
    // None and zero differ: none says nothing about changes, while zero still says that changes
    // stay on the device. This test also has to precede the dereferences below.
    if (!parkedChanges)
        return l10n.translate("AppNoticeTexts", "Session expired — please sign in again.")
            .toStdString();
    // Without a count the message names no number at all; numerus forms cannot say that.
    if (*parkedChanges == 0)
        return l10n
            .translate("AppNoticeTexts",
                       "Session expired — changes that were not uploaded yet stay on this device. "
                       "Sign in again to upload them.")
            .toStdString();
    // Clamped while still 64 bits wide, because narrowing first could change the value:
    // 5,000,000,000 becomes 2,147,483,647, and -2 becomes 0.
    const int count =
        int(std::clamp<std::int64_t>(*parkedChanges, 0, std::numeric_limits<int>::max()));
    return l10n
        .translate("AppNoticeTexts",
                   "Session expired — %n change(s) that were not uploaded yet stay on this "
                   "device. Sign in again to upload them.",
                   nullptr, count)
        .toStdString();
}

std::string sessionExpiredAction(const AppLocalizations &l10n)
{
    return l10n.translate("AppNoticeTexts", "Sign in").toStdString();
}

std::string updateAvailableTitle(const AppLocalizations &l10n)
{
    return l10n.translate("AppNoticeTexts", "Update available").toStdString();
}

std::string updateAvailableMessage(std::string_view version, const AppLocalizations &l10n)
{
    // A string view need not end in a null character, so its length is passed along.
    return l10n.translate("AppNoticeTexts", "Version %1 is ready to install.")
        .arg(QString::fromUtf8(version.data(), qsizetype(version.size())))
        .toStdString();
}

std::string updateAvailableAction(const AppLocalizations &l10n)
{
    return l10n.translate("AppNoticeTexts", "Update now").toStdString();
}

std::string secretsNotKeptTitle(const AppLocalizations &l10n)
{
    return l10n.translate("AppNoticeTexts", "Sign-in will not be kept").toStdString();
}

std::string secretsNotKeptMessage(const AppLocalizations &l10n)
{
    return l10n
        .translate("AppNoticeTexts",
                   "This device has no keyring for sign-in data. You will need to sign in again "
                   "each time Zavro starts.")
        .toStdString();
}

} // namespace zavro
