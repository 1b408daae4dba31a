#include "app/shared/l10n/view_localizations.h"

#include "app/shared/l10n/app_localizations.h"
#include "app/shared/l10n/app_translator.h"

#include <QJSEngine>
#include <QQmlEngine>

namespace zavro {

ViewLocalizations::ViewLocalizations(const QObject &owner, std::function<void()> onChange)
    : m_owner(owner), m_onChange(std::move(onChange))
{}

ViewLocalizations::~ViewLocalizations() = default;

const AppLocalizations &ViewLocalizations::get() const
{
    if (!m_translator) {
        if (auto *engine = qobject_cast<QQmlEngine *>(qjsEngine(&m_owner))) {
            m_translator = &AppTranslator::of(*engine);
            if (m_onChange)
                QObject::connect(m_translator.data(), &AppTranslator::languageChanged, &m_owner,
                                 m_onChange);
        }
    }
    if (m_translator)
        return m_translator->localizations();
    if (!m_fallback)
        m_fallback = defaultAppLocalizations();
    return *m_fallback;
}

} // namespace zavro
