/*
 * Turns termination signals into one ordinary callback on the Qt event loop. The handler only
 * writes a byte to a pipe, a socket notifier on the read end wakes the loop, and onReadable drains
 * the pipe before calling m_onSignal. The pipe and the flag are process-wide, so an open read end
 * also marks that an instance is already in place.
 */
#include "host/termination_signals.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>

namespace zavro {

namespace {

constexpr std::array<int, 3> endingSignals = {SIGTERM, SIGINT, SIGHUP};

// The handler may only touch these: a pipe's write end and a flag, both async-signal-safe.
int signalPipe[2] = {-1, -1};
std::atomic<bool> signalPending{false};

void onEndingSignal(int signal)
{
    // The flag is cleared only by the constructor, so a second signal ends the process however
    // long after the first it comes, and even if it is another of the three.
    if (signalPending.exchange(true)) {
        // Asked twice: end now, as the default would have.
        ::signal(signal, SIG_DFL);
        ::raise(signal);
        return;
    }
    // The handler can interrupt code that is about to check errno, which the write could
    // overwrite.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
    errno = saved;
}

bool makePipe()
{
    if (::pipe(signalPipe) != 0)
        return false;
    // A non-blocking read end lets the loop in onReadable stop once the pipe is empty; a
    // non-blocking write end keeps the handler from ever waiting.
    for (const int fd : signalPipe) {
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    return true;
}

void closePipe()
{
    for (int &fd : signalPipe) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

} // namespace

TerminationSignals::TerminationSignals(std::function<void()> onSignal, QObject *parent)
    : QObject(parent), m_onSignal(std::move(onSignal))
{
    if (signalPipe[0] >= 0 || !makePipe())
        return;
    signalPending = false;
    m_notifier = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] { onReadable(); });
    struct sigaction action
    {
    };
    action.sa_handler = onEndingSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : endingSignals)
        ::sigaction(signal, &action, nullptr);
    m_installed = true;
}

TerminationSignals::~TerminationSignals()
{
    if (!m_installed)
        return;
    // Handlers go first, so none can write to a closed descriptor; the notifier goes next, while
    // the descriptor it watches is still open.
    for (const int signal : endingSignals)
        ::signal(signal, SIG_DFL);
    m_notifier.reset();
    closePipe();
}

void TerminationSignals::onReadable()
{
    unsigned char byte = 0;
    bool received = false;
    while (::read(signalPipe[0], &byte, 1) == 1)
        received = true;
    if (received && m_onSignal)
        m_onSignal();
}

} // namespace zavro
