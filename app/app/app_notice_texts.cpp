#include "app/app/app_notice_texts.h"

#include "app/shared/l10n/app_localizations.h"

namespace zavro {

std::string sessionExpiredMessage(std::optional<std::int64_t> parkedChanges,
                                  const AppLocalizations &l10n)
{
    if (!parkedChanges)
        return l10n.pick("Sitzung abgelaufen — bitte erneut anmelden.",
                         "Session expired — please sign in again.");
    const std::int64_t n = *parkedChanges;
    if (l10n.isEnglish()) {
        const std::string part =
            n == 0   ? "changes that were not uploaded yet stay"
            : n == 1 ? "1 change that was not uploaded yet stays"
                     : std::to_string(n) + " changes that were not uploaded yet stay";
        return "Session expired — " + part + " on this device. Sign in again to upload them.";
    }
    const std::string part = n == 0 ? "nicht hochgeladene Änderungen bleiben"
                             : n == 1
                                 ? "1 nicht hochgeladene Änderung bleibt"
                                 : std::to_string(n) + " nicht hochgeladene Änderungen bleiben";
    return "Sitzung abgelaufen — " + part +
           " auf diesem Gerät. Melde dich erneut an, um sie hochzuladen.";
}

std::string sessionExpiredAction(const AppLocalizations &l10n)
{
    return l10n.pick("Anmelden", "Sign in");
}

std::string updateAvailableTitle(const AppLocalizations &l10n)
{
    return l10n.pick("Update verfügbar", "Update available");
}

std::string updateAvailableMessage(std::string_view version, const AppLocalizations &l10n)
{
    const std::string v{version};
    return l10n.isEnglish() ? "Version " + v + " is ready to install."
                            : "Version " + v + " steht zur Installation bereit.";
}

} // namespace zavro
