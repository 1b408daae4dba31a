#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace zavro {

class SubscriptionRef;

/// An RAII handle on one listener of a stream. Cancelling (or destroying) it stops delivery at
/// once, also from inside a callback of the same stream. Move-only; main thread only.
class Subscription
{
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> cancel)
        : m_cancel(cancel ? std::make_shared<std::function<void()>>(std::move(cancel)) : nullptr)
    {}
    Subscription(Subscription &&other) noexcept : m_cancel(std::exchange(other.m_cancel, nullptr))
    {}
    Subscription &operator=(Subscription &&other) noexcept
    {
        if (this != &other) {
            cancel();
            m_cancel = std::exchange(other.m_cancel, nullptr);
        }
        return *this;
    }
    Subscription(const Subscription &) = delete;
    Subscription &operator=(const Subscription &) = delete;
    ~Subscription() { cancel(); }

    void cancel()
    {
        if (auto slot = std::exchange(m_cancel, nullptr)) {
            if (auto cancel = std::exchange(*slot, nullptr))
                cancel();
        }
    }
    bool isActive() const { return m_cancel && *m_cancel; }
    /// A handle that can cancel this subscription without owning it.
    SubscriptionRef ref() const;

private:
    std::shared_ptr<std::function<void()>> m_cancel;
};

/// A non-owning handle on a subscription someone else holds (a bag, a listener). Cancelling it
/// cancels the subscription; once the owner has cancelled or dropped it, the handle does nothing.
class SubscriptionRef
{
public:
    SubscriptionRef() = default;

    void cancel()
    {
        if (auto slot = std::exchange(m_cancel, {}).lock()) {
            if (auto cancel = std::exchange(*slot, nullptr))
                cancel();
        }
    }
    bool isActive() const
    {
        const auto slot = m_cancel.lock();
        return slot && *slot;
    }

private:
    friend class Subscription;
    explicit SubscriptionRef(std::weak_ptr<std::function<void()>> cancel)
        : m_cancel(std::move(cancel))
    {}
    std::weak_ptr<std::function<void()>> m_cancel;
};

inline SubscriptionRef Subscription::ref() const
{
    return SubscriptionRef(m_cancel);
}

namespace detail {

template <typename T> struct StreamCore : std::enable_shared_from_this<StreamCore<T>>
{
    struct Listener
    {
        std::function<void(const T &)> onData;
        std::function<void(std::exception_ptr)> onError;
        std::function<void()> onDone;
        bool active = true;
    };

    std::vector<std::shared_ptr<Listener>> listeners;
    // Lazy sources start work when the first listener arrives and stop when the last one leaves.
    std::function<void()> onFirstListen;
    std::function<void()> onLastCancel;
    // A behaviour subject replays its latest value to every new listener.
    std::optional<T> latest;
    // A stream built with startWith hands this value to every new listener before anything else.
    std::optional<T> greeting;
    bool replayLatest = false;
    bool done = false;

    std::size_t activeCount() const
    {
        std::size_t n = 0;
        for (const auto &l : listeners)
            n += l->active ? 1 : 0;
        return n;
    }

    Subscription listen(std::function<void(const T &)> onData,
                        std::function<void(std::exception_ptr)> onError,
                        std::function<void()> onDone)
    {
        auto listener = std::make_shared<Listener>(
            Listener{std::move(onData), std::move(onError), std::move(onDone)});
        if (done) {
            if (listener->onDone)
                listener->onDone();
            return {};
        }
        const bool first = activeCount() == 0;
        listeners.push_back(listener);
        std::weak_ptr<StreamCore> weakSelf = this->shared_from_this();
        std::weak_ptr<Listener> weakListener = listener;
        Subscription subscription([weakSelf, weakListener] {
            auto self = weakSelf.lock();
            auto l = weakListener.lock();
            if (!self || !l || !l->active)
                return;
            l->active = false;
            std::erase(self->listeners, l);
            if (self->activeCount() == 0 && self->onLastCancel)
                self->onLastCancel();
        });
        if (greeting && listener->onData)
            listener->onData(*greeting);
        if (first && listener->active && onFirstListen)
            onFirstListen();
        if (replayLatest && latest && listener->active && listener->onData)
            listener->onData(*latest);
        return subscription;
    }

    void add(const T &value)
    {
        if (done)
            return;
        if (replayLatest)
            latest = value;
        const auto snapshot = listeners;
        auto keepAlive = this->shared_from_this();
        for (const auto &l : snapshot) {
            if (l->active && l->onData)
                l->onData(value);
        }
    }

    void addError(std::exception_ptr error)
    {
        if (done)
            return;
        const auto snapshot = listeners;
        auto keepAlive = this->shared_from_this();
        for (const auto &l : snapshot) {
            if (l->active && l->onError)
                l->onError(error);
        }
    }

    void close()
    {
        if (done)
            return;
        done = true;
        const auto snapshot = std::exchange(listeners, {});
        auto keepAlive = this->shared_from_this();
        for (const auto &l : snapshot) {
            if (l->active) {
                l->active = false;
                if (l->onDone)
                    l->onDone();
            }
        }
    }
};

} // namespace detail

/// A read-only view of a broadcast source of values. Delivery is synchronous, on the thread that
/// adds (always the main thread here). Copies share the source.
template <typename T> class Stream
{
public:
    Stream() : m_core(std::make_shared<detail::StreamCore<T>>()) { m_core->done = true; }
    explicit Stream(std::shared_ptr<detail::StreamCore<T>> core) : m_core(std::move(core)) {}

    /// An error does not end the subscription; later values are still delivered.
    [[nodiscard]] Subscription listen(std::function<void(const T &)> onData,
                                      std::function<void(std::exception_ptr)> onError = {},
                                      std::function<void()> onDone = {}) const
    {
        return m_core->listen(std::move(onData), std::move(onError), std::move(onDone));
    }

private:
    std::shared_ptr<detail::StreamCore<T>> m_core;
};

/// The writing side of a stream. Closing ends every listener with onDone.
template <typename T> class StreamController
{
public:
    StreamController() : m_core(std::make_shared<detail::StreamCore<T>>()) {}
    StreamController(const StreamController &) = delete;
    StreamController &operator=(const StreamController &) = delete;

    Stream<T> stream() const { return Stream<T>(m_core); }
    void add(const T &value) { m_core->add(value); }
    void addError(std::exception_ptr error) { m_core->addError(std::move(error)); }
    void close() { m_core->close(); }
    bool isClosed() const { return m_core->done; }
    bool hasListener() const { return m_core->activeCount() > 0; }
    void setOnListen(std::function<void()> onFirstListen)
    {
        m_core->onFirstListen = std::move(onFirstListen);
    }
    void setOnCancel(std::function<void()> onLastCancel)
    {
        m_core->onLastCancel = std::move(onLastCancel);
    }

protected:
    std::shared_ptr<detail::StreamCore<T>> m_core;
};

/// A stream that holds its latest value and hands it to every new listener first.
template <typename T> class BehaviorSubject : public StreamController<T>
{
public:
    BehaviorSubject() { this->m_core->replayLatest = true; }
    explicit BehaviorSubject(T initial)
    {
        this->m_core->replayLatest = true;
        this->m_core->latest = std::move(initial);
    }
    bool hasValue() const { return this->m_core->latest.has_value(); }
    /// Only valid when hasValue().
    const T &value() const { return *this->m_core->latest; }
    const std::optional<T> &valueOrNull() const { return this->m_core->latest; }
};

} // namespace zavro
