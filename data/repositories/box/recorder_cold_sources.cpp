#include "data/repositories/box/recorder_cold_sources.h"

#include "core/async/shared_outcome.h"
#include "core/async/timer_source.h"
#include "core/log/zavro_logger.h"
#include "data/repositories/box/recorder_discovery.h"
#include "data/repositories/box/recorder_discovery_log.h"
#include "data/repositories/box/recorder_mdns_search.h"
#include "data/services/dns_sd/dns_sd_recorder_scanner.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkInterface>
#include <QTcpSocket>
#include <QUrl>

#include <algorithm>
#include <set>
#include <utility>

namespace zavro {

namespace {

using namespace std::chrono_literals;

constexpr auto serviceScanLimit = 6s;
constexpr auto hostNameLimit = 4s;
constexpr std::size_t sweepBatch = 32;
constexpr auto sweepConnectLimit = 250ms;
constexpr auto sweepProbeTimeout = 1s;

std::vector<std::string> ownIpv4Addresses()
{
    std::vector<std::string> addresses;
    for (const auto &interface : QNetworkInterface::allInterfaces()) {
        if (!(interface.flags() & QNetworkInterface::IsUp) ||
            (interface.flags() & QNetworkInterface::IsLoopBack))
            continue;
        for (const auto &entry : interface.addressEntries())
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol)
                addresses.push_back(entry.ip().toString().toStdString());
    }
    return addresses;
}

QCoro::Task<bool> portOpens(std::shared_ptr<TimerSource> timers, std::string url)
{
    const QUrl parsed(QString::fromStdString(url));
    auto socket = std::make_shared<QTcpSocket>();
    auto done = std::make_shared<SharedOutcome<bool>>();
    QObject::connect(socket.get(), &QTcpSocket::connected, socket.get(),
                     [done] { done->complete(true); });
    QObject::connect(socket.get(), &QTcpSocket::errorOccurred, socket.get(),
                     [done] { done->complete(false); });
    auto timer = timers->createTimer([done] { done->complete(false); });
    timer->start(sweepConnectLimit);
    socket->connectToHost(parsed.host(), quint16(parsed.port(80)));
    const bool open = co_await SharedOutcome<bool>::wait(done);
    socket->disconnect();
    socket->abort();
    co_return open;
}

} // namespace

bool isPrivateIpv4Host(const std::string &address)
{
    int parts[4] = {};
    std::size_t start = 0;
    for (int i = 0; i < 4; ++i) {
        const auto stop = i < 3 ? address.find('.', start) : address.size();
        if (stop == std::string::npos || stop == start || stop - start > 3)
            return false;
        int value = 0;
        for (std::size_t k = start; k < stop; ++k) {
            if (address[k] < '0' || address[k] > '9')
                return false;
            value = value * 10 + (address[k] - '0');
        }
        if (value > 255)
            return false;
        parts[i] = value;
        start = stop + 1;
    }
    if (parts[3] == 0 || parts[3] == 255)
        return false;
    return parts[0] == 10 || (parts[0] == 172 && parts[1] >= 16 && parts[1] <= 31) ||
           (parts[0] == 192 && parts[1] == 168);
}

std::vector<std::string> subnetSweepCandidates(const std::vector<std::string> &ownAddresses)
{
    std::vector<std::pair<std::string, int>> prefixes;
    for (const auto &address : ownAddresses) {
        if (!isPrivateIpv4Host(address))
            continue;
        const auto lastDot = address.rfind('.');
        const auto prefix = address.substr(0, lastDot);
        if (std::none_of(prefixes.begin(), prefixes.end(),
                         [&](const auto &p) { return p.first == prefix; }))
            prefixes.emplace_back(prefix, std::stoi(address.substr(lastDot + 1)));
    }
    std::vector<std::string> candidates;
    std::set<std::string> seen;
    for (int distance = 1; distance <= 254; ++distance) {
        for (const auto &[prefix, own] : prefixes) {
            const int host = (own + distance) % 255;
            if (host == 0 || host == own)
                continue;
            auto url = "http://" + prefix + "." + std::to_string(host);
            if (seen.insert(url).second)
                candidates.push_back(std::move(url));
        }
    }
    return candidates;
}

RecorderColdSources::RecorderColdSources(const RecorderDiscoveryOptions &options, TaskSet &tasks,
                                         KeepAlive keepAlive, Hooks hooks)
    : m_options(options), m_tasks(tasks), m_keepAlive(std::move(keepAlive)),
      m_hooks(std::move(hooks))
{}

std::vector<ColdProbe> RecorderColdSources::probes()
{
    const auto member = [this](auto method) -> ColdProbe {
        return [this, method]() -> QCoro::Task<std::optional<RecorderHealth>> {
            const auto owner = m_keepAlive();
            if (!owner)
                co_return std::nullopt;
            co_return co_await (this->*method)();
        };
    };
    std::vector<ColdProbe> probes;
    if (m_options.serviceScanner)
        probes.push_back(member(&RecorderColdSources::discoverViaServiceScanner));
    if (!m_options.lanHostName.empty()) {
        probes.push_back(member(&RecorderColdSources::discoverViaHostName));
        const auto url = "http://" + m_options.lanHostName;
        probes.push_back([this, url]() -> QCoro::Task<std::optional<RecorderHealth>> {
            const auto owner = m_keepAlive();
            if (!owner)
                co_return std::nullopt;
            co_return co_await m_hooks.check(url, "mdns", std::nullopt);
        });
    }
    if (m_options.mdnsTransports) {
        probes.push_back([this]() -> QCoro::Task<std::optional<RecorderHealth>> {
            const auto owner = m_keepAlive();
            if (!owner)
                co_return std::nullopt;
            MdnsRecorderSearch search(m_options.mdnsTransports, m_options.timers,
                                      m_options.mdnsWindows);
            // Named locals: GCC 12 destroys lambda temporaries inside a co_await twice.
            HealthCheck check = m_hooks.check;
            PreferenceCheck preferred = m_hooks.preferred;
            FailureStageSink stage = m_hooks.stage;
            try {
                co_return co_await search.discover(check, preferred, stage);
            } catch (const std::exception &e) {
                recorderDiscoveryLog().warning("mdns discovery zone error", ErrorInfo(e));
                co_return std::nullopt;
            }
        });
    }
    if (!m_options.gatewayUrls.empty())
        probes.push_back(member(&RecorderColdSources::probeGateways));
    return probes;
}

QCoro::Task<std::optional<RecorderHealth>> RecorderColdSources::discoverViaServiceScanner()
{
    const auto owner = m_keepAlive();
    auto scan =
        std::make_shared<SharedOutcome<std::optional<Result<std::vector<BonjourService>>>>>();
    auto limit = m_options.timers->createTimer([scan] { scan->complete(std::nullopt); });
    limit->start(serviceScanLimit);
    auto scanner = m_options.serviceScanner;
    m_tasks.start(
        [](std::shared_ptr<BonjourScanner> scanner, decltype(scan) scan) -> QCoro::Task<> {
            auto found = co_await scanner->browse();
            scan->complete(std::move(found));
        }(scanner, scan));
    auto result =
        co_await SharedOutcome<std::optional<Result<std::vector<BonjourService>>>>::wait(scan);
    if (!result || !*result) {
        recorderDiscoveryLog().warning(
            "bonjour service scan failed",
            result ? std::optional(ErrorInfo(result->failure()))
                   : std::optional(ErrorInfo("Timeout", "browse took over 6 s")));
        co_return std::nullopt;
    }
    const auto &services = result->value();
    recorderDiscoveryLog().debug("bonjour browse returned " + std::to_string(services.size()) +
                                 " service(s)");
    std::vector<ColdProbe> probes;
    for (const auto &service : services) {
        recorderDiscoveryLog().debug("bonjour service resolved target=mdns");
        const auto url = candidateUrl(service.host, service.port);
        probes.push_back(
            [owner, check = m_hooks.check, url] { return check(url, "mdns", std::nullopt); });
    }
    co_return co_await m_hooks.race(std::move(probes));
}

QCoro::Task<std::optional<RecorderHealth>> RecorderColdSources::discoverViaHostName()
{
    const auto owner = m_keepAlive();
    auto lookup = std::make_shared<SharedOutcome<std::optional<QList<QHostAddress>>>>();
    auto limit = m_options.timers->createTimer([lookup] { lookup->complete(std::nullopt); });
    limit->start(hostNameLimit);
    const int id = QHostInfo::lookupHost(QString::fromStdString(m_options.lanHostName),
                                         [lookup](const QHostInfo &info) {
                                             if (info.error() != QHostInfo::NoError)
                                                 lookup->complete(std::nullopt);
                                             else
                                                 lookup->complete(info.addresses());
                                         });
    auto addresses = co_await SharedOutcome<std::optional<QList<QHostAddress>>>::wait(lookup);
    if (!addresses) {
        QHostInfo::abortHostLookup(id);
        recorderDiscoveryLog().warning("discovery op failed",
                                       ErrorInfo("HostLookup", "host-name resolution failed"));
        co_return std::nullopt;
    }
    for (const auto &address : *addresses) {
        if (address.protocol() != QAbstractSocket::IPv4Protocol)
            continue;
        auto health = co_await m_hooks.check("http://" + address.toString().toStdString(), "mdns",
                                             std::nullopt);
        if (health)
            co_return health;
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<RecorderHealth>> RecorderColdSources::probeGateways()
{
    const auto owner = m_keepAlive();
    for (const auto &url : m_options.gatewayUrls) {
        auto health = co_await m_hooks.check(url, "gateway", std::nullopt);
        if (health)
            co_return health;
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<RecorderHealth>> RecorderColdSources::sweepSubnet()
{
    const auto owner = m_keepAlive();
    if (m_lastSweep && m_options.clock() - *m_lastSweep < m_options.subnetSweepThrottle)
        co_return std::nullopt;
    m_lastSweep = m_options.clock();
    const auto candidates = m_options.subnetProbeUrls ? *m_options.subnetProbeUrls
                                                      : subnetSweepCandidates(ownIpv4Addresses());
    std::optional<RecorderHealth> fallback;
    for (std::size_t start = 0; start < candidates.size(); start += sweepBatch) {
        std::vector<ColdProbe> batch;
        for (std::size_t i = start; i < std::min(candidates.size(), start + sweepBatch); ++i) {
            const auto url = candidates[i];
            batch.push_back([owner, this, url]() -> QCoro::Task<std::optional<RecorderHealth>> {
                if (!m_options.healthProbe && !co_await portOpens(m_options.timers, url))
                    co_return std::nullopt;
                co_return co_await m_hooks.check(url, "windows_subnet", sweepProbeTimeout);
            });
        }
        auto found = co_await m_hooks.race(std::move(batch));
        if (found && m_hooks.preferred(*found))
            co_return found;
        if (found && !fallback)
            fallback = std::move(found);
    }
    co_return fallback;
}

} // namespace zavro
