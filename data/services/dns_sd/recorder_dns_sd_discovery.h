#pragma once

#include "core/result/result.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zavro {

/// One service instance as the platform's DNS-SD browser reports it.
struct DnsSdService
{
    std::string name;
    std::string type;
    std::string domain;
    int port = 0;
    std::vector<std::string> hostAddresses;
    /// The interface the browser saw it on (0: any).
    std::uint32_t interfaceIndex = 0;

    bool operator==(const DnsSdService &) const = default;
};

enum class DnsSdEventKind { Found, Resolved, Updated, Lost };

struct DnsSdEvent
{
    DnsSdEventKind kind = DnsSdEventKind::Found;
    DnsSdService service;
};

/// A thin adapter over the platform's DNS-SD browser for one service type. Events arrive on the
/// main thread through the listener given to `start`; `onEnd` is called once when the browser
/// ends, with the failure that ended it or none.
class RecorderDnsSdDiscovery
{
public:
    virtual ~RecorderDnsSdDiscovery() = default;
    virtual Result<void> initialize() = 0;
    virtual Result<void> start(std::function<void(const DnsSdEvent &)> onEvent,
                               std::function<void(std::optional<Failure>)> onEnd) = 0;
    virtual Result<void> stop() = 0;
    /// Asks for the addresses and port of a found service; they come as a Resolved event.
    virtual void resolve(const DnsSdService &service) = 0;
};

using RecorderDnsSdDiscoveryFactory =
    std::function<std::unique_ptr<RecorderDnsSdDiscovery>(const std::string &serviceType)>;

} // namespace zavro
