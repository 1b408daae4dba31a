#include "app/shared/services/screen_saver_keep_awake.h"

#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#ifdef ZAVRO_HAS_DBUS
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVirtualObject>
#endif
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

#ifdef ZAVRO_HAS_DBUS
namespace {

/// A session bus of the test's own: a `dbus-daemon` it starts, with a configuration that lets
/// anyone own any name and activates no service, ended with the test.
class PrivateSessionBus
{
public:
    PrivateSessionBus()
    {
        const auto program = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (program.isEmpty()) {
            reason = "no dbus-daemon on this machine";
            return;
        }
        QFile config(m_dir.filePath(QStringLiteral("bus.conf")));
        if (!m_dir.isValid() || !config.open(QIODevice::WriteOnly)) {
            reason = "no place for the bus configuration";
            return;
        }
        config.write(QStringLiteral("<busconfig><type>session</type>"
                                    "<listen>unix:dir=%1</listen>"
                                    "<policy context=\"default\"><allow send_destination=\"*\"/>"
                                    "<allow receive_sender=\"*\"/><allow own=\"*\"/></policy>"
                                    "</busconfig>")
                         .arg(m_dir.path())
                         .toUtf8());
        config.close();
        m_daemon.start(program, {QStringLiteral("--config-file=") + config.fileName(),
                                 QStringLiteral("--print-address"), QStringLiteral("--nofork")});
        runUntil(
            [this] { return m_daemon.canReadLine() || m_daemon.state() == QProcess::NotRunning; },
            10s);
        const auto line = QString::fromUtf8(m_daemon.readLine()).trimmed();
        if (line.isEmpty()) {
            reason = "dbus-daemon did not start: " +
                     QString::fromUtf8(m_daemon.readAllStandardError()).toStdString();
            return;
        }
        address = line.toStdString();
    }
    ~PrivateSessionBus()
    {
        if (m_daemon.state() == QProcess::NotRunning)
            return;
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(5000))
            m_daemon.kill();
        m_daemon.waitForFinished(5000);
    }

    std::optional<std::string> address;
    std::string reason;

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
};

/// The desktop's screen saver as a test plays it on the private bus. It records every call that
/// reaches its object, a request to describe itself included, and answers an Inhibit at once
/// with the next cookie, when the test lets it, or never. One that never answers swallows every
/// message, a request to describe itself included, which QtDBus would otherwise answer for a
/// registered object.
class ScreenSaverStandIn final : public QDBusVirtualObject
{
public:
    enum class Answers { atOnce, whenLet, never };

    ScreenSaverStandIn(const std::string &address, Answers answers)
        : m_answers(answers),
          m_bus(QDBusConnection::connectToBus(QString::fromStdString(address), connectionName))
    {
        serving = m_bus.isConnected() &&
                  m_bus.registerService(QStringLiteral("org.freedesktop.ScreenSaver")) &&
                  m_bus.registerVirtualObject(QStringLiteral("/org/freedesktop/ScreenSaver"), this);
    }
    ~ScreenSaverStandIn() override
    {
        m_bus.unregisterObject(QStringLiteral("/org/freedesktop/ScreenSaver"));
        // Given back before the connection closes, so the next stand-in can take it at once.
        m_bus.unregisterService(QStringLiteral("org.freedesktop.ScreenSaver"));
        QDBusConnection::disconnectFromBus(connectionName);
    }

    QString introspect(const QString &) const override
    {
        return QStringLiteral(
            "<interface name=\"org.freedesktop.ScreenSaver\">"
            "<method name=\"Inhibit\"><arg type=\"s\" direction=\"in\"/>"
            "<arg type=\"s\" direction=\"in\"/><arg type=\"u\" direction=\"out\"/></method>"
            "<method name=\"UnInhibit\"><arg type=\"u\" direction=\"in\"/></method>"
            "</interface>");
    }

    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        std::lock_guard lock(m_mutex);
        std::string call = message.member().toStdString();
        for (const auto &argument : message.arguments())
            call += " " + argument.toString().toStdString();
        m_calls.push_back(call);
        if (m_answers == Answers::never)
            return true;
        if (message.member() == QLatin1String("Inhibit")) {
            if (m_answers == Answers::whenLet) {
                m_held.push_back(message);
                return true;
            }
            connection.send(message.createReply(QVariant::fromValue(m_nextCookie++)));
            return true;
        }
        if (message.member() == QLatin1String("UnInhibit")) {
            connection.send(message.createReply());
            return true;
        }
        return false;
    }

    /// Answers the Inhibit calls held so far, each with the next cookie.
    void answerHeld()
    {
        std::lock_guard lock(m_mutex);
        for (const auto &held : m_held)
            m_bus.send(held.createReply(QVariant::fromValue(m_nextCookie++)));
        m_held.clear();
    }
    std::vector<std::string> calls() const
    {
        std::lock_guard lock(m_mutex);
        return m_calls;
    }
    std::size_t heldCalls() const
    {
        std::lock_guard lock(m_mutex);
        return m_held.size();
    }

    bool serving = false;

private:
    static constexpr const char *connectionName = "zavro_test_screen_saver";

    const Answers m_answers;
    QDBusConnection m_bus;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_calls;
    std::vector<QDBusMessage> m_held;
    uint m_nextCookie = 41;
};

std::string expectedInhibitCall()
{
    const auto name = QCoreApplication::applicationName().isEmpty()
                          ? std::string("Zavro")
                          : QCoreApplication::applicationName().toStdString();
    return "Inhibit " + name + " Playing video";
}

/// The loop turns for a moment: late calls reach the stand-in, late answers the App.
void letBusCallsArrive()
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 200)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

} // namespace

TEST(ScreenSaverKeepAwake, AScreenSaverThatNeverAnswersHoldsUpNothingAndIsNotAskedToDescribeItself)
{
    PrivateSessionBus bus;
    if (!bus.address)
        GTEST_SKIP() << bus.reason;
    ScreenSaverStandIn silent(*bus.address, ScreenSaverStandIn::Answers::never);
    ASSERT_TRUE(silent.serving);
    ScreenSaverKeepAwake keepAwake(busScreenSaver(*bus.address));

    // Two pictures start and stop. A freeze would be the bus's 25 s default; the bound is
    // generous beside it.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        QElapsedTimer clock;
        clock.start();
        bool ticked = false;
        QTimer::singleShot(50ms, [&ticked] { ticked = true; });
        keepAwake.acquire();
        EXPECT_LT(clock.elapsed(), 3000) << "the video's start waited for the screen saver";
        EXPECT_TRUE(runUntil([&] { return ticked; }, 3s)) << "the loop stood still";
        clock.restart();
        keepAwake.release();
        EXPECT_LT(clock.elapsed(), 3000) << "the video's stop waited for the screen saver";
    }
    ASSERT_TRUE(runUntil([&] { return !silent.calls().empty(); }, 10s));
    letBusCallsArrive();
    // One ask, still unanswered: the second picture waits for its answer instead of asking
    // again, and nothing was introspected.
    EXPECT_EQ(silent.calls(), std::vector<std::string>{expectedInhibitCall()});

    // The stand-in is the service of the attack: a request to describe itself, which a
    // `QDBusInterface` sends first and waits 25 s for, gets no answer either.
    const auto probeName = QStringLiteral("zavro_test_introspection_probe");
    {
        auto probe = QDBusConnection::connectToBus(QString::fromStdString(*bus.address), probeName);
        const auto introspect = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.ScreenSaver"),
            QStringLiteral("/org/freedesktop/ScreenSaver"),
            QStringLiteral("org.freedesktop.DBus.Introspectable"), QStringLiteral("Introspect"));
        const auto pending = probe.asyncCall(introspect, 300);
        ASSERT_TRUE(runUntil([&] { return pending.isFinished(); }, 10s));
        EXPECT_EQ(pending.error().type(), QDBusError::NoReply);
    }
    QDBusConnection::disconnectFromBus(probeName);
}

TEST(ScreenSaverKeepAwake, TheLastReleaseLiftsTheAskWithItsCookieAlsoWhenItCameBeforeTheAnswer)
{
    PrivateSessionBus bus;
    if (!bus.address)
        GTEST_SKIP() << bus.reason;
    {
        // The screen saver answers at once: each picture's ask is lifted with its own cookie,
        // a second holder changing nothing.
        ScreenSaverStandIn saver(*bus.address, ScreenSaverStandIn::Answers::atOnce);
        ASSERT_TRUE(saver.serving);
        ScreenSaverKeepAwake keepAwake(busScreenSaver(*bus.address));
        for (const char *cookie : {"41", "42"}) {
            SCOPED_TRACE(cookie);
            const auto before = saver.calls().size();
            keepAwake.acquire();
            keepAwake.acquire();
            ASSERT_TRUE(runUntil([&] { return saver.calls().size() == before + 1; }, 10s));
            letBusCallsArrive(); // the answer reaches the App
            keepAwake.release();
            letBusCallsArrive();
            EXPECT_EQ(saver.calls().size(), before + 1) << "lifted while a picture still shows";
            keepAwake.release();
            ASSERT_TRUE(runUntil([&] { return saver.calls().size() == before + 2; }, 10s));
            EXPECT_EQ(saver.calls().back(), std::string("UnInhibit ") + cookie);
        }
    }
    struct Case
    {
        const char *name;
        bool acquiredAgainBeforeTheAnswer;
    };
    for (const auto &c : {Case{"released before the answer", false},
                          Case{"released and acquired again before the answer", true}}) {
        SCOPED_TRACE(c.name);
        ScreenSaverStandIn saver(*bus.address, ScreenSaverStandIn::Answers::whenLet);
        ASSERT_TRUE(saver.serving);
        ScreenSaverKeepAwake keepAwake(busScreenSaver(*bus.address));
        keepAwake.acquire();
        ASSERT_TRUE(runUntil([&] { return saver.heldCalls() == 1; }, 10s));
        keepAwake.release();
        if (c.acquiredAgainBeforeTheAnswer)
            keepAwake.acquire();
        letBusCallsArrive();
        EXPECT_EQ(saver.calls(), std::vector<std::string>{expectedInhibitCall()});
        saver.answerHeld();
        letBusCallsArrive();
        if (c.acquiredAgainBeforeTheAnswer) {
            EXPECT_EQ(saver.calls().size(), 1u) << "the picture that shows lost its ask";
            keepAwake.release();
        }
        ASSERT_TRUE(runUntil([&] { return saver.calls().size() == 2; }, 10s));
        EXPECT_EQ(saver.calls().back(), "UnInhibit 41");
    }
}

#else

TEST(ScreenSaverKeepAwake, AScreenSaverThatNeverAnswersHoldsUpNothingAndIsNotAskedToDescribeItself)
{
    GTEST_SKIP() << "built without QtDBus";
}

#endif
