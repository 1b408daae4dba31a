/*
 * Calls run synchronously in the handler set at that moment, and the registry creates a channel
 * the first time its name is asked for.
 */
#include "app/shared/channels/method_channel.h"

namespace zavro {

MethodReply MethodChannel::invokeMethod(std::string method, QVariant arguments) const
{
    if (!m_handler)
        return MethodReply::notImplemented();
    return m_handler(MethodCall{std::move(method), std::move(arguments)});
}

MethodChannel &MethodChannelRegistry::channel(const std::string &name)
{
    auto &slot = m_channels[name];
    if (!slot)
        slot = std::make_unique<MethodChannel>(name);
    return *slot;
}

} // namespace zavro
