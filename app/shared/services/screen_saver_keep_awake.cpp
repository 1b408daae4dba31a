#include "app/shared/services/screen_saver_keep_awake.h"

#ifdef ZAVRO_HAS_DBUS
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#endif

namespace zavro {

namespace {

#ifdef ZAVRO_HAS_DBUS
class SessionBusScreenSaver final : public ScreenSaverInhibitor
{
public:
    std::optional<std::uint32_t> inhibit(const std::string &reason) override
    {
        auto bus = QDBusConnection::sessionBus();
        if (!bus.isConnected())
            return std::nullopt;
        QDBusInterface saver(QStringLiteral("org.freedesktop.ScreenSaver"),
                             QStringLiteral("/org/freedesktop/ScreenSaver"),
                             QStringLiteral("org.freedesktop.ScreenSaver"), bus);
        if (!saver.isValid())
            return std::nullopt;
        const auto name = QCoreApplication::applicationName().isEmpty()
                              ? QStringLiteral("Zavro")
                              : QCoreApplication::applicationName();
        // A short bound: a desktop whose screen saver hangs must not hold up the picture.
        saver.setTimeout(1000);
        const QDBusReply<std::uint32_t> reply =
            saver.call(QStringLiteral("Inhibit"), name, QString::fromStdString(reason));
        if (!reply.isValid())
            return std::nullopt;
        return reply.value();
    }
    void uninhibit(std::uint32_t cookie) override
    {
        auto bus = QDBusConnection::sessionBus();
        if (!bus.isConnected())
            return;
        QDBusInterface saver(QStringLiteral("org.freedesktop.ScreenSaver"),
                             QStringLiteral("/org/freedesktop/ScreenSaver"),
                             QStringLiteral("org.freedesktop.ScreenSaver"), bus);
        if (saver.isValid())
            saver.asyncCall(QStringLiteral("UnInhibit"), cookie);
    }
};
#endif

/// Where there is no D-Bus: nothing to ask.
class NoScreenSaver final : public ScreenSaverInhibitor
{
public:
    std::optional<std::uint32_t> inhibit(const std::string &) override { return std::nullopt; }
    void uninhibit(std::uint32_t) override {}
};

} // namespace

std::unique_ptr<ScreenSaverInhibitor> sessionBusScreenSaver()
{
#ifdef ZAVRO_HAS_DBUS
    return std::make_unique<SessionBusScreenSaver>();
#else
    return std::make_unique<NoScreenSaver>();
#endif
}

ScreenSaverKeepAwake::ScreenSaverKeepAwake(std::unique_ptr<ScreenSaverInhibitor> inhibitor)
    : m_inhibitor(inhibitor ? std::move(inhibitor) : std::make_unique<NoScreenSaver>())
{}

ScreenSaverKeepAwake::~ScreenSaverKeepAwake()
{
    if (m_cookie)
        m_inhibitor->uninhibit(*m_cookie);
}

void ScreenSaverKeepAwake::acquire()
{
    if (m_count++ == 0)
        m_cookie = m_inhibitor->inhibit("Playing video");
}

void ScreenSaverKeepAwake::release()
{
    if (m_count == 0 || --m_count > 0)
        return;
    if (m_cookie)
        m_inhibitor->uninhibit(*m_cookie);
    m_cookie.reset();
}

} // namespace zavro
