#include "app/shared/l10n/app_translator.h"

#include "app/shared/l10n/app_localizations.h"

#include <QCoreApplication>
#include <QQmlEngine>
#include <QTranslator>

#include <utility>
#include <vector>

namespace zavro {

namespace {

constexpr const char *translatorProperty = "_zavroTranslator";

/// The live translators, the one that installed its catalogue last at the back: Qt's translators
/// are process-wide, and the one installed last speaks. Main thread.
std::vector<const AppTranslator *> &installOrder()
{
    static std::vector<const AppTranslator *> translators;
    return translators;
}

} // namespace

AppTranslator &AppTranslator::of(QQmlEngine &engine)
{
    if (auto *existing =
            qobject_cast<AppTranslator *>(engine.property(translatorProperty).value<QObject *>()))
        return *existing;
    auto *translator = new AppTranslator(&engine, &engine);
    engine.setProperty(translatorProperty, QVariant::fromValue<QObject *>(translator));
    return *translator;
}

AppTranslator::AppTranslator(QObject *parent) : AppTranslator(nullptr, parent) {}

AppTranslator::AppTranslator(QQmlEngine *engine, QObject *parent)
    : QObject(parent), m_engine(engine)
{
    install(defaultAppLocalizations());
}

AppTranslator::~AppTranslator()
{
    std::erase(installOrder(), this);
    QCoreApplication::removeTranslator(&m_current->translator());
}

Result<void> AppTranslator::setLanguage(std::string_view locale)
{
    auto next = loadAppLocalizations(locale);
    if (!next)
        return next.failure();
    if ((*next)->localeName() == m_current->localeName())
        return {};
    install(std::move(next).value());
    return {};
}

std::string AppTranslator::installedLanguage()
{
    const auto &translators = installOrder();
    return translators.empty() ? std::string{"de"} : translators.back()->language();
}

std::string AppTranslator::language() const
{
    return m_current->localeName();
}

void AppTranslator::install(std::unique_ptr<AppLocalizations> next)
{
    // The new catalogue goes in before the old one leaves, so no text ever falls back to its
    // source language in between. It is the current one already when Qt announces the change:
    // whoever rereads its texts at that announcement reads them in the new language.
    auto previous = std::exchange(m_current, std::move(next));
    QCoreApplication::installTranslator(&m_current->translator());
    auto &order = installOrder();
    std::erase(order, this);
    order.push_back(this);
    if (previous)
        QCoreApplication::removeTranslator(&previous->translator());
    if (m_engine)
        m_engine->retranslate();
    Q_EMIT languageChanged();
}

} // namespace zavro

#include "moc_app_translator.cpp"
