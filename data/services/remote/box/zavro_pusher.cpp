#include "data/services/remote/box/zavro_pusher.h"

namespace zavro {

ZavroPusher::ZavroPusher(PushChannelConfig base, PushChannelSeams seams)
{
    base.channelName = boxChannel;
    m_socket = ReverbPushChannel::create(std::move(base), std::move(seams));
}

ZavroPusher::~ZavroPusher() = default;

QCoro::Task<> ZavroPusher::connect()
{
    if (m_disposed)
        co_return;
    auto socket = m_socket;
    co_await socket->connect();
}

Stream<PushEvent> ZavroPusher::subscribeChannel(const std::string &name)
{
    m_logger.info("Subscribe to public channel " + name);
    if (name == m_socket->channelName())
        return m_socket->events();
    return m_socket->addPublicChannel(name);
}

QCoro::Task<> ZavroPusher::dispose()
{
    if (m_disposed)
        co_return;
    m_disposed = true;
    auto socket = m_socket;
    co_await socket->disconnect();
}

} // namespace zavro
