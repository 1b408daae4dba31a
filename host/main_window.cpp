#include "host/main_window.h"

#include "app/shared/channels/window_channel.h"

#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QUrl>
#include <QVariantMap>

namespace zavro {

namespace {

/// An integer colour, whatever integer type the caller's map carried; a real number, text or bool
/// is no colour.
std::optional<std::uint32_t> colorArgument(const QVariant &arguments)
{
    if (arguments.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const auto map = arguments.toMap();
    const auto it = map.constFind(QStringLiteral("color"));
    if (it == map.constEnd())
        return std::nullopt;
    switch (it->typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong: return static_cast<std::uint32_t>(it->toLongLong() & 0xFFFFFFFF);
    case QMetaType::ULongLong: return static_cast<std::uint32_t>(it->toULongLong() & 0xFFFFFFFF);
    default: return std::nullopt;
    }
}

} // namespace

MethodReply handleWindowChannelCall(const MethodCall &call,
                                    const std::function<void(const QColor &)> &setColor)
{
    if (call.method != "setTitleBarColor")
        return MethodReply::notImplemented();
    const auto argb = colorArgument(call.arguments);
    if (!argb)
        return MethodReply::error("bad_args", "color is required");
    const auto channel = [&](int shift) { return double((*argb >> shift) & 255) / 255.0; };
    setColor(QColor::fromRgbF(float(channel(16)), float(channel(8)), float(channel(0)),
                              float(channel(24))));
    return MethodReply::success();
}

MainWindow::MainWindow(QQmlApplicationEngine &engine, MethodChannelRegistry &channels)
    : m_engine(engine), m_windowChannel(channels.channel(WindowChannel::name))
{}

MainWindow::~MainWindow()
{
    m_windowChannel.setHandler({});
}

QQuickWindow *MainWindow::window() const
{
    return m_window;
}

Result<void> MainWindow::open()
{
    m_engine.load(QUrl(QStringLiteral("qrc:/ZavroHost/MainWindow.qml")));
    const auto roots = m_engine.rootObjects();
    if (roots.isEmpty())
        return Failure::unknown("the main window did not load");
    m_window = qobject_cast<QQuickWindow *>(roots.first());
    if (!m_window)
        return Failure::unknown("the main window's root is not a window");
    // Qt draws no transparent title bar on every platform; the colour becomes the window's
    // background, which shows wherever the App leaves the window uncovered. The handler holds the
    // window weakly and does nothing once it is gone.
    m_windowChannel.setHandler([window = m_window](const MethodCall &call) {
        return handleWindowChannelCall(call, [&](const QColor &color) {
            if (window)
                window->setColor(color);
        });
    });
    return {};
}

} // namespace zavro
