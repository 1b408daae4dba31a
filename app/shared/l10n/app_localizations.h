#pragma once

#include "core/result/result.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace zavro {

/// The App's message catalogue, German or English, chosen by the language setting.
///
/// The catalogue is plain C++ rather than Qt's translation files: its parametrised messages are
/// whole sentences with zero, one and other forms that must read exactly as written in both
/// languages, and C++ callers below the views (state containers, notices) need them without a
/// QML engine or an installed QTranslator. Tests read the texts directly.
class AppLocalizations
{
public:
    virtual ~AppLocalizations() = default;

    /// The canonical locale name, "de" or "en"; it selects plural rules and number format.
    virtual std::string localeName() const = 0;
    bool isEnglish() const { return localeName() == "en"; }
    /// A fixed text of a view: the English one when this is the English catalogue, else German.
    std::string pick(std::string_view german, std::string_view english) const
    {
        return std::string{isEnglish() ? english : german};
    }

    virtual std::string name() const = 0;
    virtual std::string startOfPeriod(std::int64_t period) const = 0;
    virtual std::string endOfPeriod(std::int64_t period) const = 0;
    virtual std::string parkedAccountBody(std::int64_t count, std::string_view name) const = 0;
    virtual std::string parkedAccountSwitchBody(std::int64_t count,
                                                std::string_view name) const = 0;
    virtual std::string parkedAccountDiscardConfirmBody(std::int64_t count,
                                                        std::string_view name) const = 0;
    virtual std::string opponentSceneSummary(std::int64_t scenes, std::int64_t games) const = 0;
};

class AppLocalizationsDe final : public AppLocalizations
{
public:
    std::string localeName() const override { return "de"; }
    std::string name() const override;
    std::string startOfPeriod(std::int64_t period) const override;
    std::string endOfPeriod(std::int64_t period) const override;
    std::string parkedAccountBody(std::int64_t count, std::string_view name) const override;
    std::string parkedAccountSwitchBody(std::int64_t count, std::string_view name) const override;
    std::string parkedAccountDiscardConfirmBody(std::int64_t count,
                                                std::string_view name) const override;
    std::string opponentSceneSummary(std::int64_t scenes, std::int64_t games) const override;
};

class AppLocalizationsEn final : public AppLocalizations
{
public:
    std::string localeName() const override { return "en"; }
    std::string name() const override;
    std::string startOfPeriod(std::int64_t period) const override;
    std::string endOfPeriod(std::int64_t period) const override;
    std::string parkedAccountBody(std::int64_t count, std::string_view name) const override;
    std::string parkedAccountSwitchBody(std::int64_t count, std::string_view name) const override;
    std::string parkedAccountDiscardConfirmBody(std::int64_t count,
                                                std::string_view name) const override;
    std::string opponentSceneSummary(std::int64_t scenes, std::int64_t games) const override;
};

/// Whether a locale ("de", "de-AT", "en_GB") has a catalogue: its language code, after the
/// standard replacement of deprecated subtags, is "de" or "en".
bool isSupportedLocale(std::string_view locale);
/// The catalogue of a supported locale; any other locale is a failure.
Result<std::unique_ptr<AppLocalizations>> loadAppLocalizations(std::string_view locale);
/// German, the default until the user chooses otherwise.
std::unique_ptr<AppLocalizations> defaultAppLocalizations();

} // namespace zavro
