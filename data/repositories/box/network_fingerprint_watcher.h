#pragma once

#include "core/stream/stream.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace zavro {

class OneShotTimer;
class TimerSource;

/// An interface name and its address texts.
using NetworkInterfaceAddresses = std::pair<std::string, std::vector<std::string>>;

/// Notices network changes the operating system does not report (another Wi-Fi network on the
/// same interface) by listing the interfaces every `interval` while somebody listens. Main thread
/// only.
class NetworkFingerprintWatcher
{
public:
    using InterfaceLister = std::function<std::vector<NetworkInterfaceAddresses>()>;

    /// Without a lister: the machine's IPv4 interfaces, loopback and link-local addresses left
    /// out.
    NetworkFingerprintWatcher(std::shared_ptr<TimerSource> timers,
                              std::chrono::milliseconds interval = std::chrono::seconds{3},
                              InterfaceLister listInterfaces = {});
    ~NetworkFingerprintWatcher();

    /// One pulse per changed fingerprint; the first one after a start is only the baseline.
    /// Pulses are not replayed.
    Stream<std::monostate> changes();

    /// The fingerprint of the interfaces as they are now, read at the call; empty when they cannot
    /// be listed.
    std::string current() const;

    /// "en0=192.168.8.20;en1=10.0.0.5": interfaces with addresses, each "name=" and its sorted,
    /// distinct addresses joined by ",", the interface texts sorted and joined by ";".
    static std::string canonicalFingerprint(const std::vector<NetworkInterfaceAddresses> &list);

private:
    void start();
    void stop();
    void poll();

    std::shared_ptr<TimerSource> m_timers;
    std::chrono::milliseconds m_interval;
    InterfaceLister m_list;
    std::unique_ptr<StreamController<std::monostate>> m_changes;
    std::unique_ptr<OneShotTimer> m_timer;
    std::optional<std::string> m_last;
};

} // namespace zavro
