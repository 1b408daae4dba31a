#pragma once

#include "data/services/dns_sd/recorder_dns_sd_discovery.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zavro {

/// A DNS-SD browser over services announced to this process instead of found on the network:
/// each is reported found without address and port, as the platform's browser does, and resolved
/// on request. No packet leaves the process, so a box on this machine can be found without
/// multicast on a real interface.
class AnnouncedDnsSdDiscovery final : public RecorderDnsSdDiscovery
{
public:
    explicit AnnouncedDnsSdDiscovery(std::vector<DnsSdService> services)
        : m_services(std::move(services))
    {}

    Result<void> initialize() override { return {}; }
    Result<void> start(std::function<void(const DnsSdEvent &)> onEvent,
                       std::function<void(std::optional<Failure>)>) override
    {
        m_onEvent = std::move(onEvent);
        for (const auto &service : m_services) {
            DnsSdService found = service;
            found.port = 0;
            found.hostAddresses.clear();
            m_onEvent({DnsSdEventKind::Found, found});
        }
        return {};
    }
    Result<void> stop() override
    {
        m_onEvent = nullptr;
        return {};
    }
    void resolve(const DnsSdService &service) override
    {
        for (const auto &known : m_services)
            if (known.name == service.name && m_onEvent)
                m_onEvent({DnsSdEventKind::Resolved, known});
    }

    /// A factory of browsers that all report `services`.
    static RecorderDnsSdDiscoveryFactory factory(std::vector<DnsSdService> services)
    {
        return [services](const std::string &) {
            return std::make_unique<AnnouncedDnsSdDiscovery>(services);
        };
    }
    /// A box's service of the recorder type.
    static DnsSdService service(std::string name, std::vector<std::string> addresses, int port)
    {
        return DnsSdService{std::move(name), "_zavro._tcp", "local", port, std::move(addresses), 0};
    }

private:
    std::vector<DnsSdService> m_services;
    std::function<void(const DnsSdEvent &)> m_onEvent;
};

} // namespace zavro
