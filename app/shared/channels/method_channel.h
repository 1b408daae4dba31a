#pragma once

#include <QVariant>

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace zavro {

/// One call over a method channel: a method name and its arguments (usually a QVariantMap).
struct MethodCall
{
    std::string method;
    QVariant arguments;
};

/// The answer to a call: success with a value, an error with code, message and details, or
/// "not implemented" when the other side does not know the method.
struct MethodReply
{
    enum class Kind { Success, Error, NotImplemented };
    Kind kind = Kind::Success;
    QVariant result;
    std::string errorCode;
    std::string errorMessage;
    QVariant errorDetails;

    static MethodReply success(QVariant result = {}) { return {Kind::Success, std::move(result)}; }
    static MethodReply error(std::string code, std::string message, QVariant details = {})
    {
        return {Kind::Error, {}, std::move(code), std::move(message), std::move(details)};
    }
    static MethodReply notImplemented() { return {Kind::NotImplemented}; }

    bool operator==(const MethodReply &) const = default;
};

/// A named channel between the App and its host, both on the main thread of one engine. The host
/// installs the handler; the App invokes methods and gets the reply at once.
class MethodChannel
{
public:
    using Handler = std::function<MethodReply(const MethodCall &)>;

    explicit MethodChannel(std::string name) : m_name(std::move(name)) {}

    const std::string &name() const { return m_name; }
    /// Replaces the handler; an empty one leaves every method unanswered (not implemented).
    void setHandler(Handler handler) { m_handler = std::move(handler); }
    MethodReply invokeMethod(std::string method, QVariant arguments = {}) const;

private:
    std::string m_name;
    Handler m_handler;
};

/// The channels of one engine by name, so host and App reach the same channel. One per engine:
/// the presentation window's engine has its own.
class MethodChannelRegistry
{
public:
    /// The channel of that name, created on first use; it lives as long as the registry.
    MethodChannel &channel(const std::string &name);

private:
    std::map<std::string, std::unique_ptr<MethodChannel>> m_channels;
};

} // namespace zavro
