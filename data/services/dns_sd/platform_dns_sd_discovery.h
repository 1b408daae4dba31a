#pragma once

#include "data/services/dns_sd/recorder_dns_sd_discovery.h"

#include <memory>
#include <string>

namespace zavro {

/// The platform's DNS-SD browser through `dns_sd.h` (avahi's compatibility library on Linux, the
/// system's own on macOS), driven by a socket notifier on the main loop. Host names of resolved
/// services are turned into addresses by the system resolver. Main thread only.
class PlatformDnsSdDiscovery final : public RecorderDnsSdDiscovery
{
public:
    explicit PlatformDnsSdDiscovery(std::string serviceType);
    ~PlatformDnsSdDiscovery() override;

    Result<void> initialize() override;
    Result<void> start(std::function<void(const DnsSdEvent &)> onEvent,
                       std::function<void(std::optional<Failure>)> onEnd) override;
    Result<void> stop() override;
    void resolve(const DnsSdService &service) override;

    /// Announces a service of this type on `port` until the returned handle is destroyed; for the
    /// test that checks the adapter against a running daemon. Fails when no daemon answers.
    static Result<std::shared_ptr<void>> announce(const std::string &serviceType,
                                                  const std::string &name, int port);

    struct Impl;

private:
    std::shared_ptr<Impl> m_impl;
};

} // namespace zavro
