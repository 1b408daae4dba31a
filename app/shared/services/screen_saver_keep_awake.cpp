#include "app/shared/services/screen_saver_keep_awake.h"

#include "core/log/zavro_logger.h"

#ifdef ZAVRO_HAS_DBUS
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QObject>
#endif

#include <atomic>
#include <memory>

namespace zavro {

namespace {

const ZavroLogger &keepAwakeLog()
{
    static const ZavroLogger log{"ScreenSaverKeepAwake"};
    return log;
}

#ifdef ZAVRO_HAS_DBUS
/// The freedesktop screen saver on one bus. Every call is a plain message sent asynchronously
/// and answered through a watcher: nothing waits on the main thread, and nothing asks the
/// service to describe itself first, which a `QDBusInterface` does synchronously with the bus's
/// 25 s default before any call of its own.
class BusScreenSaver final : public ScreenSaverInhibitor
{
public:
    /// `ownedName` names a connection this object opened and closes again; empty for the
    /// session bus, which belongs to the process.
    BusScreenSaver(QDBusConnection bus, QString ownedName)
        : m_bus(std::move(bus)), m_ownedName(std::move(ownedName))
    {}
    ~BusScreenSaver() override
    {
        // The watchers go first, so that closing the connection answers nobody.
        m_calls.reset();
        if (!m_ownedName.isEmpty())
            QDBusConnection::disconnectFromBus(m_ownedName);
    }

    void inhibit(const std::string &reason, Answered answered) override
    {
        if (!m_bus.isConnected()) {
            answered(std::nullopt);
            return;
        }
        const auto name = QCoreApplication::applicationName().isEmpty()
                              ? QStringLiteral("Zavro")
                              : QCoreApplication::applicationName();
        auto call = screenSaverCall(QStringLiteral("Inhibit"));
        call << name << QString::fromStdString(reason);
        watch(call, [answered = std::move(answered)](QDBusPendingCallWatcher &watcher) {
            const QDBusPendingReply<uint> reply = watcher;
            if (reply.isError()) {
                keepAwakeLog().info("The screen saver did not take the ask to stay off: " +
                                    reply.error().name().toStdString());
                answered(std::nullopt);
                return;
            }
            answered(static_cast<std::uint32_t>(reply.value()));
        });
    }

    void uninhibit(std::uint32_t cookie) override
    {
        if (!m_bus.isConnected())
            return;
        auto call = screenSaverCall(QStringLiteral("UnInhibit"));
        call << static_cast<uint>(cookie);
        watch(call, [](QDBusPendingCallWatcher &watcher) {
            if (watcher.isError())
                keepAwakeLog().info("The screen saver did not take the lift of an ask: " +
                                    watcher.error().name().toStdString());
        });
    }

private:
    // A screen saver that has not answered by then will not: the next picture asks afresh.
    static constexpr int callTimeoutMs = 5000;

    static QDBusMessage screenSaverCall(const QString &method)
    {
        return QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.ScreenSaver"),
                                              QStringLiteral("/org/freedesktop/ScreenSaver"),
                                              QStringLiteral("org.freedesktop.ScreenSaver"),
                                              method);
    }

    /// Sends `call` and hands its answer to `onAnswer` on the main thread. The watcher belongs to
    /// this object: once it is gone, no answer reaches anyone.
    template <typename OnAnswer> void watch(const QDBusMessage &call, OnAnswer onAnswer)
    {
        auto *watcher =
            new QDBusPendingCallWatcher(m_bus.asyncCall(call, callTimeoutMs), m_calls.get());
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, m_calls.get(),
                         [onAnswer = std::move(onAnswer)](QDBusPendingCallWatcher *done) {
                             done->deleteLater();
                             onAnswer(*done);
                         });
    }

    QDBusConnection m_bus;
    QString m_ownedName;
    /// The parent of the watchers of the calls in flight.
    std::unique_ptr<QObject> m_calls = std::make_unique<QObject>();
};
#endif

/// Where there is no D-Bus: nothing to ask.
class NoScreenSaver final : public ScreenSaverInhibitor
{
public:
    void inhibit(const std::string &, Answered answered) override { answered(std::nullopt); }
    void uninhibit(std::uint32_t) override {}
};

} // namespace

std::unique_ptr<ScreenSaverInhibitor> sessionBusScreenSaver()
{
#ifdef ZAVRO_HAS_DBUS
    return std::make_unique<BusScreenSaver>(QDBusConnection::sessionBus(), QString());
#else
    return std::make_unique<NoScreenSaver>();
#endif
}

std::unique_ptr<ScreenSaverInhibitor> busScreenSaver(const std::string &busAddress)
{
#ifdef ZAVRO_HAS_DBUS
    static std::atomic<int> connections{0};
    const auto name = QStringLiteral("zavro_screen_saver_%1").arg(++connections);
    return std::make_unique<BusScreenSaver>(
        QDBusConnection::connectToBus(QString::fromStdString(busAddress), name), name);
#else
    (void)busAddress;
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
    if (m_count++ > 0)
        return;
    // An ask still on its way holds the display once it is answered.
    if (m_cookie || m_asking)
        return;
    m_asking = true;
    m_inhibitor->inhibit("Playing video",
                         [this](std::optional<std::uint32_t> cookie) { answered(cookie); });
}

void ScreenSaverKeepAwake::release()
{
    if (m_count == 0 || --m_count > 0)
        return;
    if (m_cookie)
        m_inhibitor->uninhibit(*m_cookie);
    m_cookie.reset();
}

void ScreenSaverKeepAwake::answered(std::optional<std::uint32_t> cookie)
{
    m_asking = false;
    if (!cookie)
        return;
    if (m_count > 0) {
        m_cookie = cookie;
        return;
    }
    // Every picture went before the screen saver answered: the ask is lifted at once.
    m_inhibitor->uninhibit(*cookie);
}

} // namespace zavro
