/*
 * Sends the device registration through a single queue fed by three triggers: sign-in, token
 * rotation and the server becoming reachable. start connects the triggers, enqueue adds a request
 * and starts drain if none is running, and drain hands each request to registerOnce, which decides
 * whether to send. Sign-in forces a send; the others respect the minimum interval. The shared flag
 * m_alive lets a coroutine that resumes after destruction stop without touching members.
 */
#include "data/repositories/server/device_registration_coordinator.h"

#include "domain/features/account/auth_state_repository.h"
#include "domain/features/online/online_state_repository.h"

#include "core/async/shared_outcome.h"
#include "core/format/trim.h"

#include <QSysInfo>

#include <exception>
#include <utility>

namespace zavro {

namespace {

constexpr const char *platformName = "macos";

Result<std::string> hostDeviceName()
{
    return QSysInfo::machineHostName().toStdString();
}

/// Cuts to at most `limit` bytes without splitting a UTF-8 sequence.
std::string cutUtf8(std::string text, std::size_t limit)
{
    if (text.size() <= limit)
        return text;
    std::size_t end = limit;
    // Steps back over continuation bytes: with limit 4, "abcé" has 5 bytes and the cut falls
    // inside "é", so end moves to 3 and "abc" remains.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    text.resize(end);
    return text;
}

} // namespace

DeviceRegistrationCoordinator::DeviceRegistrationCoordinator(
    std::shared_ptr<AuthStateRepository> auth, std::string installSecret, std::string nodeId,
    std::shared_ptr<OnlineStateRepository> online, RegisterDevice registerDevice, Seams seams)
    : m_auth(std::move(auth)), m_installSecret(std::move(installSecret)),
      m_nodeId(std::move(nodeId)), m_online(std::move(online)),
      m_registerDevice(std::move(registerDevice)), m_seams(std::move(seams))
{
    if (!m_seams.lookUpDeviceName)
        m_seams.lookUpDeviceName = hostDeviceName;
    if (!m_seams.now)
        m_seams.now = [] { return std::chrono::system_clock::now(); };
}

DeviceRegistrationCoordinator::~DeviceRegistrationCoordinator()
{
    *m_alive = false;
}

void DeviceRegistrationCoordinator::start()
{
    if (m_started)
        return;
    m_started = true;
    AuthLifecycleCallbacks callbacks;
    callbacks.onSignedIn = [this](AuthState state) { return onConnect(std::move(state)); };
    callbacks.onSignedOut = [this] { return onDisconnect(); };
    // Unlike sign-in, this does not wait for the registration to finish.
    callbacks.onTokenRotated = [this](AuthState) -> QCoro::Task<> {
        enqueue("token_rotated", false);
        co_return;
    };
    m_dispatcher = std::make_unique<AuthLifecycleDispatcher>(m_auth, std::move(callbacks));
    m_dispatcher->start();
    m_reachability = m_online->watch().listen(
        [this](const OnlineState &state) {
            const bool reachable = state.serverReachable;
            // m_lastReachable starts empty, so the first state counts as a change; repeats are
            // ignored.
            if (m_lastReachable == reachable)
                return;
            m_lastReachable = reachable;
            if (reachable)
                enqueue("server_reachable", false);
        },
        [this](std::exception_ptr error) {
            m_logger.warning("online-state error", ErrorInfo::of(error));
        });
}

bool DeviceRegistrationCoordinator::isIdle() const
{
    // drain takes a request off the queue before sending it, so an empty queue alone does not mean
    // idle.
    return !m_running && m_queue.empty() && (!m_dispatcher || m_dispatcher->isIdle());
}

std::string DeviceRegistrationCoordinator::deviceNameFrom(const std::string &reported)
{
    auto name = trimmed(reported);
    if (name.empty())
        return std::string("Zavro ") + platformName;
    return cutUtf8(std::move(name), maxNameLength);
}

QCoro::Task<> DeviceRegistrationCoordinator::onConnect(AuthState state)
{
    m_userId = state.session.userId;
    m_lastSuccess.reset();
    // The dispatcher waits for the sign-in registration, so a sign-out that follows at once
    // cannot overtake it.
    auto done = enqueue("signed_in", true);
    co_await SharedOutcome<bool>::wait(std::move(done));
}

QCoro::Task<> DeviceRegistrationCoordinator::onDisconnect()
{
    m_userId.reset();
    m_lastSuccess.reset();
    co_return;
}

std::shared_ptr<SharedOutcome<bool>> DeviceRegistrationCoordinator::enqueue(std::string reason,
                                                                            bool forced)
{
    auto done = std::make_shared<SharedOutcome<bool>>();
    m_queue.push_back(Request{std::move(reason), forced, done});
    if (!m_running)
        m_tasks.start(drain());
    return done;
}

QCoro::Task<> DeviceRegistrationCoordinator::drain()
{
    // A copy of the flag's pointer, since m_alive itself is gone once the object is destroyed.
    const auto alive = m_alive;
    m_running = true;
    while (*alive && !m_queue.empty()) {
        auto request = std::move(m_queue.front());
        m_queue.pop_front();
        std::exception_ptr error;
        // An exception must not leave the loop: m_running would stay true and later requests would
        // never be started.
        try {
            co_await registerOnce(request.reason, request.forced);
        } catch (...) {
            error = std::current_exception();
        }
        // done reports that the attempt is over, not that it succeeded: a skipped or failed
        // registration returns normally and completes it too.
        if (error)
            request.done->fail(error);
        else
            request.done->complete(true);
    }
    if (*alive)
        m_running = false;
}

QCoro::Task<> DeviceRegistrationCoordinator::registerOnce(std::string reason, bool forced)
{
    const auto alive = m_alive;
    if (!m_userId)
        co_return;
    // Kept across the wait, during which the account can change.
    const std::string userId = *m_userId;
    // With a success at 08:00, an unforced request at 19:59 is skipped and one at 20:00 is sent; a
    // failed attempt leaves m_lastSuccess as it was, so it does not delay the next.
    if (!forced && m_lastSuccess && m_seams.now() - *m_lastSuccess < minimumInterval)
        co_return;
    // A local copy keeps the callable alive until the answer is in, even if this object is
    // destroyed meanwhile.
    auto registerDevice = m_registerDevice;
    auto sending = registerDevice(m_installSecret, deviceName(), m_nodeId);
    const auto result = co_await std::move(sending);
    if (!*alive)
        co_return;
    if (!result) {
        m_logger.info("device registration failed (" + reason +
                      "): " + result.failure().toString());
        co_return;
    }
    // A registration that answers after another user signed in is not that user's.
    if (m_userId == userId)
        m_lastSuccess = m_seams.now();
    m_logger.info("device " + m_nodeId + " registered (" + reason + ")");
}

std::string DeviceRegistrationCoordinator::deviceName()
{
    if (m_name)
        return *m_name;
    std::string reported;
    auto looked = m_seams.lookUpDeviceName();
    if (looked)
        reported = std::move(looked).value();
    else
        m_logger.warning("device name lookup failed", looked.failure());
    // Kept for the object's lifetime, the fallback after a failed lookup included, so later
    // registrations do not look it up again.
    m_name = deviceNameFrom(reported);
    return *m_name;
}

} // namespace zavro
