/*
 * Browses for one service type through the C API of `dns_sd.h` and turns its callbacks into
 * `DnsSdEvent`s. Each open request is a `ServiceRef` whose socket notifier calls
 * `DNSServiceProcessResult`, and that call runs the static callbacks `browsed` and `resolved` on
 * the main loop. A found service is resolved only when `resolve()` is called: the request yields a
 * host name and port, then `QHostInfo` yields the addresses. `stop()` releases requests, contexts
 * and lookups together, and `start()` runs it first.
 */
#include "data/services/dns_sd/platform_dns_sd_discovery.h"

#include <dns_sd.h>

#include <QHostAddress>
#include <QHostInfo>
#include <QSocketNotifier>

#include <arpa/inet.h>

#include <cstdlib>
#include <list>

namespace zavro {

namespace {

/// One open `DNSServiceRef` whose socket the main loop watches.
struct ServiceRef
{
    DNSServiceRef ref = nullptr;
    std::unique_ptr<QSocketNotifier> notifier;

    ~ServiceRef()
    {
        // The notifier goes before the reference, because deallocating the reference closes the
        // socket that the notifier watches.
        notifier.reset();
        if (ref)
            DNSServiceRefDeallocate(ref);
    }
};

Failure dnsSdFailure(const char *what, DNSServiceErrorType code)
{
    return Failure::network(std::string{what} + " failed (DNS-SD error " + std::to_string(code) +
                            ")");
}

// The last argument of `setenv` is 0, so a value already present in the environment is kept.
void quietCompatibilityWarning()
{
    // avahi's compatibility layer prints a banner to stderr on first use unless told not to.
    ::setenv("AVAHI_COMPAT_NOWARN", "1", 0);
}

} // namespace

// Shared state behind the browser. It is held by a `shared_ptr` so that notifier and lookup
// callbacks can keep a weak pointer and return quietly once it is gone.
struct PlatformDnsSdDiscovery::Impl : std::enable_shared_from_this<Impl>
{
    std::string serviceType;
    std::function<void(const DnsSdEvent &)> onEvent;
    std::function<void(std::optional<Failure>)> onEnd;
    std::unique_ptr<ServiceRef> browser;
    std::list<std::unique_ptr<ServiceRef>> resolvers;
    // Ids of host lookups still running, kept so that `stop()` can abort them; each lookup removes
    // its own id when it finishes.
    std::list<int> lookups;
    bool ended = false;

    Result<std::unique_ptr<ServiceRef>> watch(DNSServiceRef ref)
    {
        auto watched = std::make_unique<ServiceRef>();
        watched->ref = ref;
        const int fd = DNSServiceRefSockFD(ref);
        if (fd < 0)
            return Failure::network("DNS-SD socket unavailable");
        watched->notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        std::weak_ptr<Impl> weak = weak_from_this();
        // The notifier is also the context object of the connection, so destroying the
        // `ServiceRef` removes the handler with it.
        QObject::connect(watched->notifier.get(), &QSocketNotifier::activated,
                         watched->notifier.get(), [weak, ref] {
                             const auto self = weak.lock();
                             if (!self)
                                 return;
                             const auto error = DNSServiceProcessResult(ref);
                             if (error != kDNSServiceErr_NoError)
                                 self->end(dnsSdFailure("DNS-SD processing", error));
                         });
        return watched;
    }

    void end(std::optional<Failure> failure)
    {
        if (ended)
            return;
        // Set before the callback runs, so a second failure cannot report the end twice; `emit`
        // also stays silent from here until `start()` clears the flag.
        ended = true;
        if (onEnd)
            onEnd(std::move(failure));
    }

    void emit(DnsSdEvent event)
    {
        if (!ended && onEvent)
            onEvent(event);
    }

    static void DNSSD_API browsed(DNSServiceRef, DNSServiceFlags flags, uint32_t interfaceIndex,
                                  DNSServiceErrorType error, const char *name, const char *type,
                                  const char *domain, void *context)
    {
        // The context is a raw pointer to `Impl`, unlike the weak pointers elsewhere: it relies on
        // `stop()` releasing the browser reference before `Impl` goes away.
        auto *self = static_cast<Impl *>(context);
        if (error != kDNSServiceErr_NoError) {
            self->end(dnsSdFailure("DNS-SD browse", error));
            return;
        }
        DnsSdService service;
        service.name = name ? name : "";
        service.type = type ? type : "";
        service.domain = domain ? domain : "";
        service.interfaceIndex = interfaceIndex;
        // A report without the Add flag means the instance disappeared. Neither kind carries a
        // port or addresses yet; those come from `resolve()`.
        self->emit({(flags & kDNSServiceFlagsAdd) ? DnsSdEventKind::Found : DnsSdEventKind::Lost,
                    std::move(service)});
    }

    // What one resolve request needs when its answer arrives: the C callback receives just a
    // pointer, so the service asked about travels with it.
    struct ResolveContext
    {
        std::weak_ptr<Impl> owner;
        DnsSdService service;
    };

    static void DNSSD_API resolved(DNSServiceRef, DNSServiceFlags, uint32_t,
                                   DNSServiceErrorType error, const char *, const char *hostTarget,
                                   uint16_t portInNetworkOrder, uint16_t, const unsigned char *,
                                   void *context)
    {
        auto *resolve = static_cast<ResolveContext *>(context);
        const auto self = resolve->owner.lock();
        // A failed resolve is dropped without an event and does not end the browser.
        if (!self || error != kDNSServiceErr_NoError || !hostTarget)
            return;
        DnsSdService service = resolve->service;
        // The port arrives in network byte order. Port 8080 is 0x1F90, which a little-endian host
        // would read as 0x901F, or 36895, without `ntohs`.
        service.port = ntohs(portInNetworkOrder);
        const QString host = QString::fromUtf8(hostTarget);
        QHostAddress literal;
        // A target that is already an IP address needs no lookup and is reported at once.
        if (literal.setAddress(host)) {
            service.hostAddresses = {literal.toString().toStdString()};
            self->emit({DnsSdEventKind::Resolved, std::move(service)});
            return;
        }
        std::weak_ptr<Impl> weak = self;
        const int id = QHostInfo::lookupHost(host, [weak, service](const QHostInfo &info) mutable {
            const auto owner = weak.lock();
            if (!owner)
                return;
            owner->lookups.remove(info.lookupId());
            // A lookup that fails has no addresses, so the Resolved event still goes out, with the
            // port but without new addresses.
            for (const auto &address : info.addresses())
                service.hostAddresses.push_back(address.toString().toStdString());
            owner->emit({DnsSdEventKind::Resolved, std::move(service)});
        });
        self->lookups.push_back(id);
    }

    std::list<std::unique_ptr<ResolveContext>> resolveContexts;
};

PlatformDnsSdDiscovery::PlatformDnsSdDiscovery(std::string serviceType)
    : m_impl(std::make_shared<Impl>())
{
    m_impl->serviceType = std::move(serviceType);
}

PlatformDnsSdDiscovery::~PlatformDnsSdDiscovery()
{
    (void)stop();
}

Result<void> PlatformDnsSdDiscovery::initialize()
{
    quietCompatibilityWarning();
    return {};
}

Result<void> PlatformDnsSdDiscovery::start(std::function<void(const DnsSdEvent &)> onEvent,
                                           std::function<void(std::optional<Failure>)> onEnd)
{
    (void)stop();
    m_impl->onEvent = std::move(onEvent);
    m_impl->onEnd = std::move(onEnd);
    m_impl->ended = false;
    DNSServiceRef ref = nullptr;
    // Interface 0 browses on every interface and the null domain selects the default ones. The
    // results arrive later, through `browsed`.
    const auto error = DNSServiceBrowse(&ref, 0, 0, m_impl->serviceType.c_str(), nullptr,
                                        &Impl::browsed, m_impl.get());
    if (error != kDNSServiceErr_NoError)
        return dnsSdFailure("DNS-SD browse", error);
    auto watched = m_impl->watch(ref);
    if (!watched) {
        DNSServiceRefDeallocate(ref);
        return watched.failure();
    }
    m_impl->browser = std::move(watched.value());
    return {};
}

Result<void> PlatformDnsSdDiscovery::stop()
{
    // References are released before the contexts they point to, so no callback can reach a freed
    // `ResolveContext`. Clearing the two callbacks then silences anything that still reaches
    // `emit` or `end`.
    m_impl->browser.reset();
    m_impl->resolvers.clear();
    m_impl->resolveContexts.clear();
    for (const int id : m_impl->lookups)
        QHostInfo::abortHostLookup(id);
    m_impl->lookups.clear();
    m_impl->onEvent = nullptr;
    m_impl->onEnd = nullptr;
    return {};
}

void PlatformDnsSdDiscovery::resolve(const DnsSdService &service)
{
    auto context = std::make_unique<Impl::ResolveContext>();
    context->owner = m_impl;
    context->service = service;
    DNSServiceRef ref = nullptr;
    const auto error = DNSServiceResolve(&ref, 0, service.interfaceIndex, service.name.c_str(),
                                         service.type.c_str(), service.domain.c_str(),
                                         &Impl::resolved, context.get());
    if (error != kDNSServiceErr_NoError)
        return;
    auto watched = m_impl->watch(ref);
    if (!watched) {
        DNSServiceRefDeallocate(ref);
        return;
    }
    m_impl->resolvers.push_back(std::move(watched.value()));
    // Moving the `unique_ptr` leaves the context at the same address, so the pointer given to
    // `DNSServiceResolve` stays valid. Both entries remain until `stop()`, so one request can
    // report more than once.
    m_impl->resolveContexts.push_back(std::move(context));
}

Result<std::shared_ptr<void>> PlatformDnsSdDiscovery::announce(const std::string &serviceType,
                                                               const std::string &name, int port)
{
    // Repeated here because this static method can run without any `initialize()`.
    quietCompatibilityWarning();
    DNSServiceRef ref = nullptr;
    const auto error =
        DNSServiceRegister(&ref, 0, 0, name.c_str(), serviceType.c_str(), nullptr, nullptr,
                           htons(static_cast<uint16_t>(port)), 0, nullptr, nullptr, nullptr);
    if (error != kDNSServiceErr_NoError)
        return dnsSdFailure("DNS-SD register", error);
    // The handle's deleter withdraws the announcement when the last copy of the pointer goes away.
    return std::shared_ptr<void>(
        ref, [](void *handle) { DNSServiceRefDeallocate(static_cast<DNSServiceRef>(handle)); });
}

} // namespace zavro
