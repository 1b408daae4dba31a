#include "app/shared/l10n/app_localizations.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace zavro {

namespace {

enum class PluralForm { Zero, One, Other };

// Every plural message of the catalogue has its own zero and one forms; German and English share
// the rule of one for 1 and other for everything else.
PluralForm pluralForm(std::int64_t count)
{
    if (count == 0)
        return PluralForm::Zero;
    if (count == 1)
        return PluralForm::One;
    return PluralForm::Other;
}

std::string number(std::int64_t value)
{
    return std::to_string(value);
}

std::string englishOrdinal(std::int64_t period)
{
    switch (period) {
    case 0: return "no";
    case 1: return "1st";
    case 2: return "2nd";
    case 3: return "3rd";
    default: return number(period) + "th";
    }
}

std::string keepsEn(std::int64_t n, std::string_view name)
{
    const std::string who{name};
    switch (pluralForm(n)) {
    case PluralForm::Zero:
        return "This device keeps changes of " + who + " that were not uploaded yet.";
    case PluralForm::One:
        return "This device keeps 1 change of " + who + " that was not uploaded yet.";
    case PluralForm::Other:
        return "This device keeps " + number(n) + " changes of " + who +
               " that were not uploaded yet.";
    }
    return {};
}

std::string keepsDe(std::int64_t n, std::string_view name)
{
    const std::string who{name};
    switch (pluralForm(n)) {
    case PluralForm::Zero:
        return "Auf diesem Gerät liegen Änderungen von " + who +
               ", die noch nicht hochgeladen wurden.";
    case PluralForm::One:
        return "Auf diesem Gerät liegt 1 Änderung von " + who +
               ", die noch nicht hochgeladen wurde.";
    case PluralForm::Other:
        return "Auf diesem Gerät liegen " + number(n) + " Änderungen von " + who +
               ", die noch nicht hochgeladen wurden.";
    }
    return {};
}

std::string discardedEn(std::int64_t n, std::string_view name)
{
    const std::string who{name};
    switch (pluralForm(n)) {
    case PluralForm::Zero: return "The changes of " + who + " that were not uploaded";
    case PluralForm::One: return "The change of " + who + " that was not uploaded";
    case PluralForm::Other:
        return "The " + number(n) + " changes of " + who + " that were not uploaded";
    }
    return {};
}

std::string discardedDe(std::int64_t n, std::string_view name)
{
    const std::string who{name};
    switch (pluralForm(n)) {
    case PluralForm::Zero: return "Die nicht hochgeladenen Änderungen von " + who + " werden";
    case PluralForm::One: return "Die nicht hochgeladene Änderung von " + who + " wird";
    case PluralForm::Other:
        return "Die " + number(n) + " nicht hochgeladenen Änderungen von " + who + " werden";
    }
    return {};
}

/// The language subtag of a locale, lower-cased, with deprecated codes replaced by their
/// successors.
std::string languageCode(std::string_view locale)
{
    std::string code{locale.substr(0, locale.find_first_of("-_."))};
    std::transform(code.begin(), code.end(), code.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 5> replaced{
        {{"iw", "he"}, {"in", "id"}, {"ji", "yi"}, {"jw", "jv"}, {"mo", "ro"}}};
    for (const auto &[old, current] : replaced)
        if (code == old)
            return std::string{current};
    return code;
}

} // namespace

std::string AppLocalizationsDe::name() const
{
    return "Name";
}
std::string AppLocalizationsDe::startOfPeriod(std::int64_t p) const
{
    return "Beginn " + number(p) + ". Halbzeit";
}
std::string AppLocalizationsDe::endOfPeriod(std::int64_t p) const
{
    return "Ende " + number(p) + ". Halbzeit";
}
std::string AppLocalizationsDe::parkedAccountBody(std::int64_t n, std::string_view name) const
{
    return keepsDe(n, name) + " Melde dich erneut an, damit sie hochgeladen werden.";
}
std::string AppLocalizationsDe::parkedAccountSwitchBody(std::int64_t n, std::string_view name) const
{
    return keepsDe(n, name) + " Sie bleiben gespeichert und werden hochgeladen, sobald sich " +
           std::string{name} +
           " wieder anmeldet. Um dich mit einem anderen Konto anzumelden, müssen sie gelöscht "
           "werden.";
}
std::string AppLocalizationsDe::parkedAccountDiscardConfirmBody(std::int64_t n,
                                                                std::string_view name) const
{
    return discardedDe(n, name) +
           " endgültig von diesem Gerät gelöscht. Sie lassen sich nicht wiederherstellen.";
}
std::string AppLocalizationsDe::opponentSceneSummary(std::int64_t s, std::int64_t g) const
{
    return (s == 1 ? std::string{"1 Szene"} : number(s) + " Szenen") + " aus " +
           (g == 1 ? std::string{"1 Spiel"} : number(g) + " Spielen");
}

std::string AppLocalizationsEn::name() const
{
    return "Name";
}
std::string AppLocalizationsEn::startOfPeriod(std::int64_t p) const
{
    return "Start of " + englishOrdinal(p) + " Half";
}
std::string AppLocalizationsEn::endOfPeriod(std::int64_t p) const
{
    return "End of " + englishOrdinal(p) + " Half";
}
std::string AppLocalizationsEn::parkedAccountBody(std::int64_t n, std::string_view name) const
{
    return keepsEn(n, name) + " Sign in again to upload them.";
}
std::string AppLocalizationsEn::parkedAccountSwitchBody(std::int64_t n, std::string_view name) const
{
    return keepsEn(n, name) + " They stay stored and are uploaded once " + std::string{name} +
           " signs in again. To sign in with another account, they have to be deleted.";
}
std::string AppLocalizationsEn::parkedAccountDiscardConfirmBody(std::int64_t n,
                                                                std::string_view name) const
{
    return discardedEn(n, name) +
           " will be deleted from this device for good. They cannot be restored.";
}
std::string AppLocalizationsEn::opponentSceneSummary(std::int64_t s, std::int64_t g) const
{
    return (s == 1 ? std::string{"1 scene"} : number(s) + " scenes") + " from " +
           (g == 1 ? std::string{"1 game"} : number(g) + " games");
}

bool isSupportedLocale(std::string_view locale)
{
    const auto code = languageCode(locale);
    return code == "de" || code == "en";
}

Result<std::unique_ptr<AppLocalizations>> loadAppLocalizations(std::string_view locale)
{
    const auto code = languageCode(locale);
    if (code == "de")
        return std::unique_ptr<AppLocalizations>(std::make_unique<AppLocalizationsDe>());
    if (code == "en")
        return std::unique_ptr<AppLocalizations>(std::make_unique<AppLocalizationsEn>());
    return Failure::unsupportedOperation("no catalogue for the locale " + std::string{locale});
}

std::unique_ptr<AppLocalizations> defaultAppLocalizations()
{
    return std::make_unique<AppLocalizationsDe>();
}

} // namespace zavro
