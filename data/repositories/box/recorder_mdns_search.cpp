/*
 * Walks from the service name to instances, from each instance to its host and port, and from
 * there to an address, then lets the caller's check probe the resulting URL. A preferred box ends
 * the walk at once; otherwise the first box found is kept and returned at the end. When the check
 * finds nothing at a resolved address, a second search reads TXT records and builds a health from
 * them without asking the box over HTTP. Each search starts a client of its own and stops it on
 * every return after a successful start.
 */
#include "data/repositories/box/recorder_mdns_search.h"

#include "core/log/zavro_logger.h"
#include "data/repositories/box/recorder_discovery_log.h"
#include "data/services/dns_sd/mdns_client.h"
#include "domain/features/box/recorder_id.h"

namespace zavro {

namespace {

// Gives "_zavro._tcp.local", the name both searches ask PTR records for.
std::string serviceName()
{
    return std::string{recorderServiceType} + ".local";
}

// An entry that is present wins even when its value is empty; the fallback key is consulted only
// when the first is absent.
std::string valueOf(const std::map<std::string, std::string> &entries, const char *key,
                    const char *fallback)
{
    if (const auto it = entries.find(key); it != entries.end())
        return it->second;
    if (const auto it = entries.find(fallback); it != entries.end())
        return it->second;
    return {};
}

} // namespace

std::string candidateUrl(const std::string &host, int port)
{
    const bool v6 = host.find(':') != std::string::npos;
    std::string url = "http://" + (v6 ? "[" + host + "]" : host);
    if (port != 80)
        url += ":" + std::to_string(port);
    return url;
}

MdnsRecorderSearch::MdnsRecorderSearch(MdnsTransportFactory transports,
                                       std::shared_ptr<TimerSource> timers,
                                       MdnsSearchWindows windows)
    : m_transports(std::move(transports)), m_timers(std::move(timers)), m_windows(windows)
{}

QCoro::Task<std::optional<RecorderHealth>>
MdnsRecorderSearch::discover(HealthCheck check, PreferenceCheck preferred, FailureStageSink stage)
{
    MdnsClient client(m_transports(), m_timers);
    if (auto started = client.start(); !started) {
        stage("mdns-start-failed");
        recorderDiscoveryLog().warning("mdns client.start failed", ErrorInfo(started.failure()));
        co_return std::nullopt;
    }
    const auto pointers = co_await client.lookup(serviceName(), DnsRecordType::Ptr, m_windows.ptr);
    // No early return is needed: the loop below has nothing to visit and the client is still
    // stopped at the end.
    if (pointers.empty()) {
        stage("mdns-ptr-timeout");
        recorderDiscoveryLog().debug("mdns PTR lookup timed out");
    }
    std::optional<RecorderHealth> fallback;
    for (const auto &pointer : pointers) {
        // Relies on PTR answers carrying a text; `std::get` throws for any other alternative. The
        // SRV, A and TXT reads below rest on the same match between record type and data.
        const auto &instance = std::get<std::string>(pointer.data);
        const auto services =
            co_await client.lookup(instance, DnsRecordType::Srv, m_windows.srv, true);
        if (services.empty())
            recorderDiscoveryLog().debug("mdns SRV lookup timed out");
        for (const auto &service : services) {
            const auto &srv = std::get<DnsSrvData>(service.data);
            const auto addresses =
                co_await client.lookup(srv.target, DnsRecordType::A, m_windows.a, true);
            if (addresses.empty())
                recorderDiscoveryLog().debug("mdns A lookup timed out");
            // Only the first address is tried. Without one, the URL uses the SRV target name,
            // which leaves resolving it to the probe.
            const std::optional<std::string> address =
                addresses.empty() ? std::nullopt
                                  : std::optional(std::get<std::string>(addresses.front().data));
            const auto url = candidateUrl(address.value_or(srv.target), srv.port);
            auto candidate = co_await check(url, "mdns", std::nullopt);
            // The TXT search needs an address to build its base URL, so it is skipped when the A
            // lookup came back empty.
            if (!candidate && address) {
                auto fromTxt = co_await discoverViaTxtRecord(*address, stage);
                if (fromTxt) {
                    fromTxt->recorderBaseUrl = url;
                    candidate = std::move(fromTxt);
                }
            }
            if (!candidate)
                continue;
            // Ends the whole search, so remaining instances are neither looked up nor probed.
            if (preferred(*candidate)) {
                client.stop();
                co_return candidate;
            }
            // Later boxes that are not preferred do not replace the first one.
            if (!fallback)
                fallback = std::move(candidate);
        }
    }
    client.stop();
    co_return fallback;
}

// Runs its own PTR lookup with a new client, so it does not depend on the state of the client in
// `discover`. The first record with a valid id ends it. An empty PTR answer is only logged here,
// not reported as a stage.
QCoro::Task<std::optional<RecorderHealth>>
MdnsRecorderSearch::discoverViaTxtRecord(std::string address, FailureStageSink stage)
{
    MdnsClient client(m_transports(), m_timers);
    if (auto started = client.start(); !started) {
        stage("mdns-start-failed");
        recorderDiscoveryLog().warning("mdns client.start failed", ErrorInfo(started.failure()));
        co_return std::nullopt;
    }
    const auto pointers = co_await client.lookup(serviceName(), DnsRecordType::Ptr, m_windows.ptr);
    if (pointers.empty())
        recorderDiscoveryLog().debug("mdns PTR lookup (txt) timed out");
    for (const auto &pointer : pointers) {
        const auto &instance = std::get<std::string>(pointer.data);
        const auto records =
            co_await client.lookup(instance, DnsRecordType::Txt, m_windows.txt, true);
        if (records.empty())
            recorderDiscoveryLog().debug("mdns TXT lookup timed out");
        for (const auto &record : records) {
            // The record's strings become a map, so the order of the entries does not matter for
            // the lookups below.
            const auto entries = parseTxtRecord(std::get<DnsTxtData>(record.data).strings);
            const auto recorderId = valueOf(entries, "recorderId", "node_id");
            if (recorderId.empty())
                continue;
            // The TXT record is as unauthenticated as the health answer, and its id becomes a
            // key just the same.
            if (!isValidRecorderId(recorderId))
                continue;
            RecorderHealth health;
            health.recorderBaseUrl = candidateUrl(address, 80);
            health.recorderId = recorderId;
            // Only the exact text "false" clears the flag. A missing entry reads as empty and so
            // means that setup is needed, as in the health answer.
            health.needsSetup = valueOf(entries, "needsSetup", "needs_setup") != "false";
            health.version = valueOf(entries, "version", "softwareVersion");
            const auto mode = entries.find("mode");
            // A missing entry is passed as no value, distinct from an entry with an empty mode.
            health.mode = recorderModeFromWire(mode == entries.end() ? std::nullopt
                                                                     : std::optional(mode->second));
            client.stop();
            co_return health;
        }
    }
    client.stop();
    co_return std::nullopt;
}

} // namespace zavro
