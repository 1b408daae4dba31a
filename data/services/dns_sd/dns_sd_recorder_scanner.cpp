/*
 * Turns a DNS-SD browse into a list of IPv4 endpoints. Each browse drives a browser made for that
 * call: found services are sent back to it for resolving, resolved ones are collected, and either
 * a timer or the browser's own end completes the outcome the coroutine waits on. The callbacks and
 * the coroutine share the collected data and that outcome through shared pointers, and events
 * after completion are ignored.
 */
#include "data/services/dns_sd/dns_sd_recorder_scanner.h"

#include "core/async/shared_outcome.h"
#include "core/async/timer_source.h"
#include "core/log/zavro_logger.h"
#include "data/repositories/box/recorder_mdns_search.h"

#include <QHostAddress>

namespace zavro {

namespace {

const ZavroLogger &dnsSdRecorderScannerLog()
{
    static const ZavroLogger logger("DnsSdRecorderScanner");
    return logger;
}

// Keeps out host names and IPv6 text; the protocol test is needed because setAddress accepts IPv6
// too.
bool isIpv4Literal(const std::string &text)
{
    QHostAddress address;
    return address.setAddress(QString::fromStdString(text)) &&
           address.protocol() == QAbstractSocket::IPv4Protocol;
}

struct Collected
{
    // The map alone would sort by key, so first-seen order is kept here, with each key once.
    std::vector<std::string> order;
    std::map<std::string, BonjourService> endpoints;
    std::optional<Failure> failure;
};

} // namespace

DnsSdRecorderScanner::DnsSdRecorderScanner(RecorderDnsSdDiscoveryFactory factory,
                                           std::shared_ptr<TimerSource> timers,
                                           std::chrono::milliseconds browseDuration)
    : m_factory(std::move(factory)), m_timers(std::move(timers)), m_browseDuration(browseDuration)
{}

QCoro::Task<Result<std::vector<BonjourService>>> DnsSdRecorderScanner::browse()
{
    auto discovery = m_factory(recorderServiceType);
    if (!discovery)
        co_return Failure::notAvailable("DNS-SD browser");
    if (auto ready = discovery->initialize(); !ready)
        co_return ready.failure();
    auto collected = std::make_shared<Collected>();
    auto done = std::make_shared<SharedOutcome<bool>>();
    // A plain pointer is enough for the callback, because discovery stays in this coroutine's
    // frame until the browse ends.
    RecorderDnsSdDiscovery *browser = discovery.get();
    auto onEvent = [collected, browser, done](const DnsSdEvent &event) {
        if (done->isDone())
            return;
        if (event.kind == DnsSdEventKind::Found) {
            browser->resolve(event.service);
            return;
        }
        if (event.kind != DnsSdEventKind::Resolved && event.kind != DnsSdEventKind::Updated)
            return;
        if (event.service.port <= 0 || event.service.port > 65535)
            return;
        // A service with two IPv4 addresses gives two endpoints.
        for (const auto &host : event.service.hostAddresses) {
            if (!isIpv4Literal(host))
                continue;
            const auto key = host + ":" + std::to_string(event.service.port);
            if (collected->endpoints.count(key) == 0)
                collected->order.push_back(key);
            collected->endpoints[key] = BonjourService{host, event.service.port};
        }
    };
    // An end without a failure just closes the browse early and keeps what was found.
    auto onEnd = [collected, done](std::optional<Failure> failure) {
        if (!done->isDone())
            collected->failure = std::move(failure);
        done->complete(true);
    };
    // Events may arrive inside this call, as they do with AnnouncedDnsSdDiscovery, so the shared
    // state has to exist first.
    if (auto started = discovery->start(onEvent, onEnd); !started) {
        if (auto stopped = discovery->stop(); !stopped)
            dnsSdRecorderScannerLog().warning("DNS-SD discovery stop failed",
                                              ErrorInfo(stopped.failure()));
        co_return started.failure();
    }
    auto timer = m_timers->createTimer([done] { done->complete(true); });
    timer->start(m_browseDuration);
    co_await SharedOutcome<bool>::wait(done);
    if (auto stopped = discovery->stop(); !stopped)
        dnsSdRecorderScannerLog().warning("DNS-SD discovery stop failed",
                                          ErrorInfo(stopped.failure()));
    // A failure that ended the browse discards the endpoints collected so far.
    if (collected->failure)
        co_return *collected->failure;
    std::vector<BonjourService> endpoints;
    for (const auto &key : collected->order)
        endpoints.push_back(collected->endpoints.at(key));
    co_return endpoints;
}

} // namespace zavro
