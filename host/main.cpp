#include "app/app/app.h"
#include "app/app/app_info.h"
#include "app/bootstrap/bootstrap.h"
#include "app/features/rescue/splash_rescue_cubit.h"
#include "app/shared/channels/method_channel.h"
#include "core/locator/service_locator.h"
#include "host/main_window.h"
#include "host/rescue_window.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QGuiApplication>
#include <QLocale>
#include <QQmlApplicationEngine>

#include <cstdio>
#include <memory>

namespace {

std::vector<std::string> preferredLanguages()
{
    std::vector<std::string> languages;
    for (const auto &language : QLocale::system().uiLanguages())
        languages.push_back(language.toStdString());
    return languages;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(zavro::appDisplayName());
    QGuiApplication::setOrganizationName(QStringLiteral("Zavro"));
    // The process ends when its last window closes.
    QGuiApplication::setQuitOnLastWindowClosed(true);

    // Declared before the engine: the views that show them are destroyed first.
    zavro::ServiceLocator locator;
    std::unique_ptr<zavro::SplashRescueCubit> rescue;

    QQmlApplicationEngine engine;
    engine.addImportPath(
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../qml")));
    engine.addImportPath(QStringLiteral(ZAVRO_QML_IMPORT_DIR));

    zavro::MethodChannelRegistry channels;
    zavro::MainWindow window(engine, channels);
    std::unique_ptr<zavro::RescueWindow> rescueWindow;

    auto seams = zavro::BootstrapSeams::production();
    seams.runApp = [&] {
        // The App is built over the services the start-up registered, before its root view loads.
        zavro::App::run(engine, locator, zavro::AppHostHooks{&channels, {}, {}, {}});
        return window.open();
    };
    seams.runRescue = [&](zavro::RescueLaunch launch) {
        rescue = std::make_unique<zavro::SplashRescueCubit>(zavro::SplashRescueSetup{
            launch.reason, launch.supportDirectory, launch.recoveryLog, launch.coordinate,
            zavro::rescueLanguageFor(preferredLanguages())});
        rescueWindow = std::make_unique<zavro::RescueWindow>(engine, *rescue);
        if (const auto opened = rescueWindow->open(); !opened) {
            std::fprintf(stderr, "%s\n", opened.failure().message().value_or("").c_str());
            QCoreApplication::exit(1);
        }
    };
    zavro::Bootstrap bootstrap(locator, std::move(seams));
    // A start that fails ends the process instead of leaving it without a window: the error has
    // been captured and written to the persistent log by then.
    QCoro::connect(bootstrap.run(), &app, [](zavro::BootstrapEnd end) {
        if (end == zavro::BootstrapEnd::Failed) {
            std::fprintf(stderr, "Zavro could not start; see the log for the reason.\n");
            QCoreApplication::exit(1);
        }
    });
    return QGuiApplication::exec();
}
