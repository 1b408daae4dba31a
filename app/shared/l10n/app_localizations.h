#pragma once

#include "core/result/result.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class QString;
class QTranslator;

namespace zavro {

/// The App's message catalogue in one language, German or English: the compiled translation of
/// that language, embedded in the App as ":/i18n/zavro_<language>.qm". The messages below the
/// views read it directly, so they need neither a QML engine nor an installed translator; the
/// engine's `AppTranslator` installs this same translator for `qsTr()` and `tr()`. Immutable
/// once loaded; main thread.
class AppLocalizations
{
public:
    ~AppLocalizations();
    AppLocalizations(const AppLocalizations &) = delete;
    AppLocalizations &operator=(const AppLocalizations &) = delete;

    /// The canonical locale name, "de" or "en"; it selects plural rules and number format.
    std::string localeName() const { return m_localeName; }
    /// The language subtag of `localeName` ("de" of "de_DE"), which picks a definition's labels.
    std::string languageCode() const
    {
        return m_localeName.substr(0, m_localeName.find_first_of("_-"));
    }
    /// The translator behind the catalogue; the engine's translator installs it.
    QTranslator &translator() const { return *m_translator; }

    /// `QCoreApplication::translate` on this catalogue alone: the translation of `sourceText` in
    /// `context`, the numerus form for `n` with "%n" replaced when n >= 0, or the source text
    /// when the catalogue has no translation for it.
    QString translate(const char *context, const char *sourceText,
                      const char *disambiguation = nullptr, int n = -1) const;

    std::string name() const;
    std::string startOfPeriod(std::int64_t period) const;
    std::string endOfPeriod(std::int64_t period) const;
    std::string parkedAccountBody(std::int64_t count, std::string_view name) const;
    std::string parkedAccountSwitchBody(std::int64_t count, std::string_view name) const;
    std::string parkedAccountDiscardConfirmBody(std::int64_t count, std::string_view name) const;
    std::string opponentSceneSummary(std::int64_t scenes, std::int64_t games) const;

private:
    friend Result<std::unique_ptr<AppLocalizations>> loadAppLocalizations(std::string_view locale);
    friend std::unique_ptr<AppLocalizations> defaultAppLocalizations();
    AppLocalizations(std::string localeName, std::unique_ptr<QTranslator> translator);
    QString ordinal(std::int64_t period) const;
    std::string keeps(std::int64_t count, std::string_view name) const;

    std::string m_localeName;
    std::unique_ptr<QTranslator> m_translator;
};

/// A count as Qt's numerus forms take it, the `n` of `translate`: below zero reads as 0 (so it
/// never means "no count"), past the int range as the largest int.
int numerusCount(std::int64_t count);

/// Whether a locale ("de", "de-AT", "en_GB") has a catalogue: its language code, after the
/// standard replacement of deprecated subtags, is "de" or "en".
bool isSupportedLocale(std::string_view locale);
/// The catalogue of a supported locale; any other locale, or a catalogue that does not load, is
/// a failure.
Result<std::unique_ptr<AppLocalizations>> loadAppLocalizations(std::string_view locale);
/// German, the default until the user chooses otherwise.
std::unique_ptr<AppLocalizations> defaultAppLocalizations();
/// The default catalogue loaded once for the process, for a view handed no catalogue of its
/// engine; it lives until the process ends.
const AppLocalizations &fallbackAppLocalizations();

} // namespace zavro
