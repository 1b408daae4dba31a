/*
 * Loads one of two QML windows into an engine the caller owns. The constructor picks the QML file
 * and the language; open() then sets the translator, hands over the cubit and loads. window() is
 * null until open() has succeeded, and again once the window is destroyed.
 */
#include "host/rescue_window.h"

#include "app/features/rescue/splash_rescue_cubit.h"
#include "app/features/rescue/startup_failure_cubit.h"
#include "app/shared/l10n/app_translator.h"

#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QUrl>

namespace zavro {

RescueWindow::RescueWindow(QQmlApplicationEngine &engine, SplashRescueCubit &cubit)
    : m_engine(engine), m_cubit(cubit), m_source(QStringLiteral("qrc:/ZavroHost/RescueWindow.qml")),
      m_language(cubit.language())
{}

RescueWindow::RescueWindow(QQmlApplicationEngine &engine, StartupFailureCubit &cubit,
                           std::string language)
    : m_engine(engine), m_cubit(cubit),
      m_source(QStringLiteral("qrc:/ZavroHost/StartupFailureWindow.qml")),
      m_language(std::move(language))
{}

QQuickWindow *RescueWindow::window() const
{
    return m_window;
}

Result<void> RescueWindow::open()
{
    // Both windows take their language from the system: they open when the settings may be
    // unreadable.
    if (const auto language = AppTranslator::of(m_engine).setLanguage(m_language); !language)
        return language.failure();
    // load() returns nothing, so the root count tells: with one root before, still one means
    // failure, two means the last is ours.
    const auto before = m_engine.rootObjects().size();
    // Must precede load(), since initial properties reach only roots created afterwards.
    m_engine.setInitialProperties({{QStringLiteral("cubit"), QVariant::fromValue(&m_cubit)}});
    m_engine.load(QUrl(m_source));
    const auto roots = m_engine.rootObjects();
    if (roots.size() == before)
        return Failure::unknown("the rescue window did not load");
    m_window = qobject_cast<QQuickWindow *>(roots.last());
    if (!m_window)
        return Failure::unknown("the rescue window's root is not a window");
    return {};
}

} // namespace zavro
