#pragma once

#include "data/services/dns_sd/mdns_message.h"
#include "data/services/dns_sd/mdns_transport.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <vector>

namespace zavro {

class TimerSource;

/// A small mDNS querier over one transport: each lookup sends one question and collects the
/// matching answers that arrive within its window; answers already held from earlier packets
/// come at once. Malformed packets are dropped. Main thread only; owns its transport.
class MdnsClient
{
public:
    MdnsClient(std::unique_ptr<MdnsTransport> transport, std::shared_ptr<TimerSource> timers);
    ~MdnsClient();

    Result<void> start();
    void stop();

    /// The answers for `name` and `type` in arrival order; with `firstOnly` the lookup ends at the
    /// first one. Records with a zero TTL (goodbyes) are not answers.
    QCoro::Task<std::vector<DnsRecord>> lookup(std::string name, DnsRecordType type,
                                               std::chrono::milliseconds window,
                                               bool firstOnly = false);

    struct Shared;

private:
    std::unique_ptr<MdnsTransport> m_transport;
    std::shared_ptr<TimerSource> m_timers;
    std::shared_ptr<Shared> m_shared;
};

} // namespace zavro
