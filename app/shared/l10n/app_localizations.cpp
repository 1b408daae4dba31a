/*
 * Loads a German or English Qt translation catalogue and builds the texts for periods, parked
 * accounts and scene summaries from it. A locale string is reduced to a language code, checked
 * against the two supported ones and turned into a resource path; the loaded translator then
 * belongs to the AppLocalizations object. The text methods go through translate(), which falls
 * back to the source text, and pass 64-bit counts through numerusCount() first.
 * fallbackAppLocalizations() keeps one shared German instance for the whole process.
 */
#include "app/shared/l10n/app_localizations.h"

#include "core/format/qt_text.h"

#include <QString>
#include <QTranslator>

#include <algorithm>
#include <array>
#include <cctype>
#include <limits>
#include <utility>

namespace zavro {

namespace {

std::string utf8(const QString &text)
{
    return text.toStdString();
}

/// The language subtag of a locale, lower-cased, with deprecated codes replaced by their
/// successors.
std::string languageCode(std::string_view locale)
{
    // Without a separator find_first_of gives npos and the whole string is kept. "de_DE.UTF-8"
    // becomes "de", and "iw-IL" becomes "iw" and then "he" through the table below.
    std::string code{locale.substr(0, locale.find_first_of("-_."))};
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char can hold for non-ASCII bytes.
    std::transform(code.begin(), code.end(), code.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 5> replaced{
        {{"iw", "he"}, {"in", "id"}, {"ji", "yi"}, {"jw", "jv"}, {"mo", "ro"}}};
    for (const auto &[old, current] : replaced)
        if (code == old)
            return std::string{current};
    return code;
}

/// The labels Qt Quick gives a dialog's standard buttons come from Qt's own catalogue, which the
/// App does not ship; listed here, they go into the App's catalogues, so a German dialog never
/// says "Cancel".
[[maybe_unused]] constexpr std::array platformButtonTexts{
    QT_TRANSLATE_NOOP("QPlatformTheme", "OK"),
    QT_TRANSLATE_NOOP("QPlatformTheme", "Cancel"),
    QT_TRANSLATE_NOOP("QPlatformTheme", "Close"),
};

} // namespace

// The translator must not be null: translate() dereferences it without a check. An empty
// QTranslator is fine and yields the source texts.
AppLocalizations::AppLocalizations(std::string localeName, std::unique_ptr<QTranslator> translator)
    : m_localeName(std::move(localeName)), m_translator(std::move(translator))
{}

AppLocalizations::~AppLocalizations() = default;

QString AppLocalizations::translate(const char *messageContext, const char *sourceText,
                                    const char *disambiguation, int n) const
{
    // QTranslator uses n only to pick the plural form and leaves "%n" in the text, so the number
    // is filled in below. A missing entry comes back empty and is replaced by the source text
    // first, so that text gets its number too. A negative n means there is no count, and "%n"
    // stays as it is.
    QString text = m_translator->translate(messageContext, sourceText, disambiguation, n);
    if (text.isEmpty())
        text = QString::fromUtf8(sourceText);
    if (n >= 0)
        text.replace(QLatin1String("%n"), QString::number(n));
    return text;
}

std::string AppLocalizations::name() const
{
    return utf8(translate("AppLocalizations", "Name"));
}

QString AppLocalizations::ordinal(std::int64_t period) const
{
    // The disambiguation is part of the lookup key and must match the catalogue. Period 4 takes
    // the default branch and, untranslated, gives "4th".
    switch (period) {
    case 0: return translate("AppLocalizations", "no", "ordinal of period 0");
    case 1: return translate("AppLocalizations", "1st", "ordinal of a period");
    case 2: return translate("AppLocalizations", "2nd", "ordinal of a period");
    case 3: return translate("AppLocalizations", "3rd", "ordinal of a period");
    default: return translate("AppLocalizations", "%1th", "ordinal of a period").arg(period);
    }
}

std::string AppLocalizations::startOfPeriod(std::int64_t period) const
{
    return utf8(translate("AppLocalizations", "Start of %1 Half").arg(ordinal(period)));
}

std::string AppLocalizations::endOfPeriod(std::int64_t period) const
{
    return utf8(translate("AppLocalizations", "End of %1 Half").arg(ordinal(period)));
}

std::string AppLocalizations::keeps(std::int64_t count, std::string_view name) const
{
    // Without a count the message names no number at all; numerus forms cannot say that.
    if (count == 0)
        return utf8(translate("AppLocalizations",
                              "This device keeps changes of %1 that were not uploaded yet.")
                        .arg(qtText(name)));
    // translate() has already put the number in when arg() inserts the name, so a "%n" inside a
    // name is left alone.
    return utf8(translate("AppLocalizations",
                          "This device keeps %n change(s) of %1 that were not uploaded yet.",
                          nullptr, numerusCount(count))
                    .arg(qtText(name)));
}

std::string AppLocalizations::parkedAccountBody(std::int64_t count, std::string_view name) const
{
    return keeps(count, name) + " " +
           utf8(translate("AppLocalizations", "Sign in again to upload them."));
}

std::string AppLocalizations::parkedAccountSwitchBody(std::int64_t count,
                                                      std::string_view name) const
{
    return keeps(count, name) + " " +
           utf8(translate("AppLocalizations",
                          "They stay stored and are uploaded once %1 signs in again. To "
                          "sign in with another account, they have to be deleted.")
                    .arg(qtText(name)));
}

std::string AppLocalizations::parkedAccountDiscardConfirmBody(std::int64_t count,
                                                              std::string_view name) const
{
    // A count of 0 gets its own wording here for the same reason as in keeps().
    if (count == 0)
        return utf8(translate("AppLocalizations",
                              "The changes of %1 that were not uploaded will be deleted "
                              "from this device for good. They cannot be restored.")
                        .arg(qtText(name)));
    return utf8(translate("AppLocalizations",
                          "The %n change(s) of %1 that were not uploaded will be deleted from "
                          "this device for good. They cannot be restored.",
                          nullptr, numerusCount(count))
                    .arg(qtText(name)));
}

std::string AppLocalizations::opponentSceneSummary(std::int64_t scenes, std::int64_t games) const
{
    // One translate() call can inflect for one number only, so each noun is looked up with its own
    // count and then placed in the frame. "after from" lets the catalogue inflect the games for
    // their position in the phrase. Untranslated, 1 and 3 give "1 scene(s) from 3 game(s)".
    return utf8(
        translate("AppLocalizations", "%1 from %2")
            .arg(translate("AppLocalizations", "%n scene(s)", nullptr, numerusCount(scenes)),
                 translate("AppLocalizations", "%n game(s)", "after from", numerusCount(games))));
}

bool isSupportedLocale(std::string_view locale)
{
    // Region and case do not matter: "de-AT" and "EN_us" pass, while "fr" and an empty string do
    // not.
    const auto code = languageCode(locale);
    return code == "de" || code == "en";
}

Result<std::unique_ptr<AppLocalizations>> loadAppLocalizations(std::string_view locale)
{
    if (!isSupportedLocale(locale))
        return Failure::unsupportedOperation("no catalogue for the locale " + std::string{locale});
    // The object is created with this reduced code rather than the caller's string: "en_US" loads
    // ":/i18n/zavro_en.qm" and is stored as "en".
    const auto code = languageCode(locale);
    auto translator = std::make_unique<QTranslator>();
    const auto file = QStringLiteral(":/i18n/zavro_%1.qm").arg(QString::fromStdString(code));
    if (!translator->load(file))
        return Failure::notAvailable("the catalogue " + file.toStdString() + " does not load");
    return std::unique_ptr<AppLocalizations>(new AppLocalizations(code, std::move(translator)));
}

int numerusCount(std::int64_t count)
{
    // Clamping comes before the narrowing, so a large count cannot wrap to a negative int, which
    // translate() would take as no count. Negative counts become 0.
    return int(std::clamp<std::int64_t>(count, 0, std::numeric_limits<int>::max()));
}

std::unique_ptr<AppLocalizations> defaultAppLocalizations()
{
    auto german = loadAppLocalizations("de");
    // The catalogue is part of the App itself; only a broken build lacks it, and then the texts
    // stay in their source language rather than failing.
    Q_ASSERT(german.ok());
    // Q_ASSERT vanishes in release builds, so this branch handles the failure there with an empty
    // translator.
    if (!german.ok())
        return std::unique_ptr<AppLocalizations>(
            new AppLocalizations("de", std::make_unique<QTranslator>()));
    return std::move(german).value();
}

const AppLocalizations &fallbackAppLocalizations()
{
    // Built on the first call, and only once even with concurrent callers. The returned reference
    // stays valid until static objects are destroyed at exit.
    static const auto texts = defaultAppLocalizations();
    return *texts;
}

} // namespace zavro
