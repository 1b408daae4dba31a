#pragma once

#include "data/services/dns_sd/announced_dns_sd_discovery.h"
#include "data/services/dns_sd/dns_sd_recorder_scanner.h"

namespace zavro::test {

/// A DNS-SD browser that reports a scripted list of resolved services: each is found without
/// address and port, and resolved on request. No packet leaves the process. The App's own
/// browser of announced services is exactly that.
using ScriptedDnsSd = AnnouncedDnsSdDiscovery;

} // namespace zavro::test
