#include "host/rescue_window.h"

#include "app/features/rescue/splash_rescue_cubit.h"
#include "app/shared/l10n/app_translator.h"

#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QUrl>

namespace zavro {

RescueWindow::RescueWindow(QQmlApplicationEngine &engine, SplashRescueCubit &cubit)
    : m_engine(engine), m_cubit(cubit)
{}

QQuickWindow *RescueWindow::window() const
{
    return m_window;
}

Result<void> RescueWindow::open()
{
    // The rescue's language comes from the system, never from the settings it cannot read.
    if (const auto language = AppTranslator::of(m_engine).setLanguage(m_cubit.language());
        !language)
        return language.failure();
    const auto before = m_engine.rootObjects().size();
    m_engine.setInitialProperties({{QStringLiteral("cubit"), QVariant::fromValue(&m_cubit)}});
    m_engine.load(QUrl(QStringLiteral("qrc:/ZavroHost/RescueWindow.qml")));
    const auto roots = m_engine.rootObjects();
    if (roots.size() == before)
        return Failure::unknown("the rescue window did not load");
    m_window = qobject_cast<QQuickWindow *>(roots.last());
    if (!m_window)
        return Failure::unknown("the rescue window's root is not a window");
    return {};
}

} // namespace zavro
