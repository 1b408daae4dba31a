#include "app/app/app_info.h"
#include "app/shared/channels/method_channel.h"
#include "host/main_window.h"

#include <QDir>
#include <QGuiApplication>
#include <QQmlApplicationEngine>

#include <cstdio>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(zavro::appDisplayName());
    QGuiApplication::setOrganizationName(QStringLiteral("Zavro"));
    // The process ends when its last window closes.
    QGuiApplication::setQuitOnLastWindowClosed(true);

    QQmlApplicationEngine engine;
    engine.addImportPath(
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../qml")));
    engine.addImportPath(QStringLiteral(ZAVRO_QML_IMPORT_DIR));
    QObject::connect(
        &engine, &QQmlApplicationEngine::objectCreationFailed, &app,
        [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);

    zavro::MethodChannelRegistry channels;
    zavro::MainWindow window(engine, channels);
    if (const auto opened = window.open(); !opened) {
        std::fprintf(stderr, "%s\n", opened.failure().message().value_or("start failed").c_str());
        return 1;
    }
    return QGuiApplication::exec();
}
