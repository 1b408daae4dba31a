/*
 * Sends mDNS questions and matches incoming records to them. Packets enter through the callback
 * set in start, which decodes them, holds the records and passes each one to the listeners of
 * running lookups. A lookup searches the held records first, then registers a listener, sends its
 * question and waits for the window to close or, with firstOnly, for the first match. New answers
 * arrive only once start has been called. Held records and listeners sit in one shared block that
 * a running lookup keeps alive.
 */
#include "data/services/dns_sd/mdns_client.h"

#include "core/async/shared_outcome.h"
#include "core/async/timer_source.h"

#include <functional>
#include <list>

namespace zavro {

namespace {
// More answers than any honest network gives for one name; a flood stops being held.
constexpr std::size_t maxHeldRecords = 512;
} // namespace

struct MdnsClient::Shared
{
    std::vector<DnsRecord> held;
    // A list, because each lookup keeps an iterator to its own listener while others come and go.
    std::list<std::function<void(const DnsRecord &)>> listeners;
};

MdnsClient::MdnsClient(std::unique_ptr<MdnsTransport> transport,
                       std::shared_ptr<TimerSource> timers)
    : m_transport(std::move(transport)), m_timers(std::move(timers)),
      m_shared(std::make_shared<Shared>())
{}

MdnsClient::~MdnsClient()
{
    stop();
}

Result<void> MdnsClient::start()
{
    // Weak, so that the transport's callback does not keep the shared state alive.
    std::weak_ptr<Shared> weak = m_shared;
    return m_transport->start([weak](const QByteArray &packet) {
        const auto shared = weak.lock();
        if (!shared)
            return;
        auto message = decodeMdnsMessage(packet);
        if (!message || !message.value().isResponse)
            return;
        for (auto &record : message.value().records) {
            if (record.ttl == 0)
                continue;
            // Once this is full, new records still reach running lookups, but later lookups cannot
            // find them here.
            if (shared->held.size() < maxHeldRecords)
                shared->held.push_back(record);
            // A listener may remove itself while it is called.
            for (auto it = shared->listeners.begin(); it != shared->listeners.end();) {
                auto current = it++;
                (*current)(record);
            }
        }
    });
}

void MdnsClient::stop()
{
    if (m_transport)
        m_transport->stop();
}

QCoro::Task<std::vector<DnsRecord>> MdnsClient::lookup(std::string name, DnsRecordType type,
                                                       std::chrono::milliseconds window,
                                                       bool firstOnly)
{
    std::vector<DnsRecord> answers;
    const auto matches = [&](const DnsRecord &record) {
        return record.type == std::uint16_t(type) && sameDnsName(record.name, name);
    };
    // Equality covers the TTL too, so a repeat with another TTL counts as a second answer.
    for (const auto &record : m_shared->held)
        if (matches(record) && std::find(answers.begin(), answers.end(), record) == answers.end())
            answers.push_back(record);
    if (firstOnly && !answers.empty()) {
        answers.resize(1);
        co_return answers;
    }
    // Held by the coroutine, so the listener can be erased even if the client is destroyed during
    // the wait.
    auto shared = m_shared;
    auto done = std::make_shared<SharedOutcome<bool>>();
    auto collected = std::make_shared<std::vector<DnsRecord>>(answers);
    const auto listener = shared->listeners.insert(
        shared->listeners.end(), [collected, done, name, type, firstOnly](const DnsRecord &r) {
            if (done->isDone() || r.type != std::uint16_t(type) || !sameDnsName(r.name, name))
                return;
            if (std::find(collected->begin(), collected->end(), r) != collected->end())
                return;
            collected->push_back(r);
            if (firstOnly)
                done->complete(true);
        });
    auto timer = m_timers->createTimer([done] { done->complete(true); });
    timer->start(window);
    // Sent after the listener is in place, so an immediate answer is not missed.
    m_transport->send(encodeMdnsQuery(name, type));
    co_await SharedOutcome<bool>::wait(done);
    shared->listeners.erase(listener);
    co_return *collected;
}

} // namespace zavro
