/*
 * Detects network changes by polling the interface list and comparing a text made from it with the
 * previous one. changes() creates the stream on first use, and its listen and cancel callbacks run
 * start() and stop(), so no polling happens before someone listens. poll() and current() build the
 * text in the same way, but current() leaves the baseline in m_last alone. The event carries no
 * value; a listener that needs the new text calls current().
 */
#include "data/repositories/box/network_fingerprint_watcher.h"

#include "core/async/timer_source.h"
#include "core/log/zavro_logger.h"

#include <QNetworkInterface>

#include <algorithm>
#include <set>

namespace zavro {

namespace {

const ZavroLogger &networkFingerprintWatcherLog()
{
    static const ZavroLogger logger("NetworkFingerprintWatcher");
    return logger;
}

// Keeps IPv4 addresses other than loopback and link-local ones. An interface without any stays in
// the list with no addresses, and canonicalFingerprint() skips it.
std::vector<NetworkInterfaceAddresses> platformInterfaces()
{
    std::vector<NetworkInterfaceAddresses> list;
    for (const auto &interface : QNetworkInterface::allInterfaces()) {
        std::vector<std::string> addresses;
        for (const auto &entry : interface.addressEntries()) {
            const auto ip = entry.ip();
            if (ip.protocol() != QAbstractSocket::IPv4Protocol || ip.isLoopback() ||
                ip.isLinkLocal())
                continue;
            addresses.push_back(ip.toString().toStdString());
        }
        list.emplace_back(interface.name().toStdString(), std::move(addresses));
    }
    return list;
}

} // namespace

// An empty `listInterfaces` selects the platform's own listing.
NetworkFingerprintWatcher::NetworkFingerprintWatcher(std::shared_ptr<TimerSource> timers,
                                                     std::chrono::milliseconds interval,
                                                     InterfaceLister listInterfaces)
    : m_timers(std::move(timers)), m_interval(interval),
      m_list(listInterfaces ? std::move(listInterfaces) : InterfaceLister(platformInterfaces))
{}

NetworkFingerprintWatcher::~NetworkFingerprintWatcher() = default;

// Sorts and removes duplicates so that the order in which the system lists things does not read as
// a change. The list wlan0 {b, a, b}, eth0 {c}, lo {} becomes "eth0=c;wlan0=a,b".
std::string
NetworkFingerprintWatcher::canonicalFingerprint(const std::vector<NetworkInterfaceAddresses> &list)
{
    std::vector<std::string> texts;
    for (const auto &[name, addresses] : list) {
        if (addresses.empty())
            continue;
        const std::set<std::string> distinct(addresses.begin(), addresses.end());
        std::string text = name + "=";
        bool first = true;
        for (const auto &address : distinct) {
            text += (first ? "" : ",") + address;
            first = false;
        }
        texts.push_back(std::move(text));
    }
    std::sort(texts.begin(), texts.end());
    std::string fingerprint;
    for (std::size_t i = 0; i < texts.size(); ++i)
        fingerprint += (i ? ";" : "") + texts[i];
    return fingerprint;
}

std::string NetworkFingerprintWatcher::current() const
{
    try {
        return canonicalFingerprint(m_list());
    } catch (const std::exception &e) {
        networkFingerprintWatcherLog().warning("interface listing failed", ErrorInfo(e));
        // A failed listing gives the same empty text as a machine without usable addresses.
        return {};
    }
}

Stream<std::monostate> NetworkFingerprintWatcher::changes()
{
    if (!m_changes) {
        m_changes = std::make_unique<StreamController<std::monostate>>();
        m_changes->setOnListen([this] { start(); });
        m_changes->setOnCancel([this] { stop(); });
    }
    return m_changes->stream();
}

void NetworkFingerprintWatcher::start()
{
    if (m_timer && m_timer->isActive())
        return;
    m_timer = m_timers->createTimer([this] {
        poll();
        m_timer->start(m_interval);
    });
    m_timer->start(m_interval);
    // Polls at once to take the baseline now; otherwise a change during the first interval would
    // go unnoticed.
    poll();
}

void NetworkFingerprintWatcher::stop()
{
    if (m_timer)
        m_timer->stop();
    // Without this reset, a change that happened while nobody listened would be reported to the
    // next listener.
    m_last.reset();
}

void NetworkFingerprintWatcher::poll()
{
    std::vector<NetworkInterfaceAddresses> list;
    try {
        list = m_list();
    } catch (const std::exception &e) {
        networkFingerprintWatcherLog().warning("interface poll failed", ErrorInfo(e));
        // m_last stays as it was, so the next good poll still compares with the last text that
        // could be read.
        return;
    }
    const auto fingerprint = canonicalFingerprint(list);
    // The first good poll after a start only records the baseline and sends no event.
    if (!m_last) {
        m_last = fingerprint;
        return;
    }
    if (fingerprint == *m_last)
        return;
    networkFingerprintWatcherLog().info("network fingerprint changed: " + *m_last + " → " +
                                        fingerprint);
    // Stored before the event goes out, so a poll that follows from a listener's reaction does not
    // report the same change again.
    m_last = fingerprint;
    if (m_changes)
        m_changes->add(std::monostate{});
}

} // namespace zavro
