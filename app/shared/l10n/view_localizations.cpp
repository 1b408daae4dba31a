#include "app/shared/l10n/view_localizations.h"

#include "app/shared/l10n/app_localizations.h"
#include "app/shared/l10n/app_translator.h"
#include "app/shared/l10n/language_change_watch.h"

#include <QJSEngine>
#include <QQmlEngine>
#include <QTimer>

namespace zavro {

ViewLocalizations::ViewLocalizations(const QObject &owner, std::function<void()> onChange)
    : m_owner(owner), m_onChange(std::move(onChange))
{
    // An owner no view has shown yet has no engine translator to hear: the application's own
    // announcement tells it instead, so its texts follow the language all the same.
    if (m_onChange)
        m_watch = std::make_unique<LanguageChangeWatch>([this] { scheduleChange(); });
}

ViewLocalizations::~ViewLocalizations() = default;

void ViewLocalizations::scheduleChange()
{
    // Once the engine is known its translator's signal tells the owner, right after the switch.
    if (m_translator)
        return;
    // A switch announces itself twice (the new catalogue in, the old one out), and while the
    // announcement runs the translator may not have its new catalogue yet: one call, afterwards.
    // The watch is the timer's context, so nothing runs once this object is gone.
    if (m_changePending)
        return;
    m_changePending = true;
    QTimer::singleShot(0, m_watch.get(), [this] {
        m_changePending = false;
        m_onChange();
    });
}

const AppLocalizations &ViewLocalizations::get() const
{
    if (!m_translator) {
        if (auto *engine = qobject_cast<QQmlEngine *>(qjsEngine(&m_owner))) {
            m_translator = &AppTranslator::of(*engine);
            if (m_onChange)
                QObject::connect(m_translator.data(), &AppTranslator::languageChanged,
                                 m_watch.get(), [this] { m_onChange(); });
        }
    }
    if (m_translator)
        return m_translator->localizations();
    const auto language = AppTranslator::installedLanguage();
    if (!m_fallback || m_fallback->localeName() != language) {
        auto loaded = loadAppLocalizations(language);
        m_fallback = loaded ? std::move(loaded).value() : defaultAppLocalizations();
    }
    return *m_fallback;
}

} // namespace zavro
