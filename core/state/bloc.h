#pragma once

#include "core/async/uncaught_error.h"
#include "core/state/state_container.h"

#include <QCoro/QCoroTask>
#include <QPointer>

#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <type_traits>
#include <utility>
#include <variant>

namespace zavro {

/// How the queue treats a handler's task.
enum class EventConcurrency {
    /// The next event waits until this handler's task has finished.
    Sequential,
    /// The handler's task runs on while the next events are handled.
    Concurrent,
};

namespace detail {

template <typename E, typename Event> struct EventIndex
{
    static_assert(std::is_same_v<E, Event>, "a handler takes the Bloc's event type");
    static constexpr std::size_t value = 0;
};

template <typename E, typename... Alternatives> struct EventIndex<E, std::variant<Alternatives...>>
{
    static constexpr std::size_t value = [] {
        constexpr bool matches[] = {std::is_same_v<E, Alternatives>...};
        std::size_t found = sizeof...(Alternatives);
        std::size_t count = 0;
        for (std::size_t i = 0; i < sizeof...(Alternatives); ++i) {
            if (matches[i]) {
                found = i;
                ++count;
            }
        }
        return count == 1 ? found : sizeof...(Alternatives);
    }();
    static_assert(value < sizeof...(Alternatives),
                  "a handler takes exactly one of the event kinds");
};

template <typename Event> struct IsVariant : std::false_type
{
};
template <typename... Alternatives> struct IsVariant<std::variant<Alternatives...>> : std::true_type
{
};

template <typename Event> std::size_t eventIndexOf(const Event &event)
{
    if constexpr (IsVariant<Event>::value)
        return event.index();
    else
        return 0;
}

template <typename E, typename Event> E &&takeEvent(Event &&event)
{
    if constexpr (std::is_same_v<E, std::remove_cvref_t<Event>>)
        return std::move(event);
    else
        return std::get<E>(std::move(event));
}

} // namespace detail

/// An event-driven state container. Events go into one queue and are handled one at a time in
/// the order they were added: a handler may be a coroutine, and the next event starts only once
/// its task has finished, unless the handler was registered as Concurrent (then its task runs on
/// while the queue moves on; its start still keeps queue order). A handler's exception goes to
/// the uncaught-error handler and the queue goes on. After close() events are ignored and the
/// queue is dropped. Event is one event type or a std::variant of event kinds, each with one
/// handler registered in the subclass's constructor with on(). Main thread only.
template <typename Event, typename State> class Bloc : public StateContainer<State>
{
public:
    explicit Bloc(State initial, QObject *parent = nullptr)
        : StateContainer<State>(std::move(initial), parent)
    {}
    ~Bloc() override { StateContainerBase::close(); }

    /// Queues `event`. When the queue is idle its handler starts before add() returns (and a
    /// handler that does not suspend also finishes); an event added by a handler waits its turn.
    void add(Event event)
    {
        if (this->isClosed())
            return;
        m_queue.push_back(std::move(event));
        if (m_draining)
            return;
        m_draining = true;
        this->tasks().start(drain());
    }

protected:
    /// Registers the handler of one event kind, a member function taking the event by value:
    /// `on(&SessionPageBloc::onOpened)`. A coroutine handler returns QCoro::Task<>.
    template <typename Derived, typename Arg>
    void on(QCoro::Task<> (Derived::*handler)(Arg),
            EventConcurrency concurrency = EventConcurrency::Sequential)
    {
        // A coroutine keeps a reference parameter past the caller's frame; it would dangle.
        static_assert(!std::is_reference_v<Arg>, "a coroutine handler takes its event by value");
        using E = std::remove_cvref_t<Arg>;
        auto *self = static_cast<Derived *>(this);
        m_handlers[detail::EventIndex<E, Event>::value] =
            Handler{{},
                    [self, handler](Event &&event) {
                        return (self->*handler)(detail::takeEvent<E>(std::move(event)));
                    },
                    concurrency};
    }
    template <typename Derived, typename Arg> void on(void (Derived::*handler)(Arg))
    {
        using E = std::remove_cvref_t<Arg>;
        auto *self = static_cast<Derived *>(this);
        m_handlers[detail::EventIndex<E, Event>::value] =
            Handler{[self, handler](Event &&event) {
                        (self->*handler)(detail::takeEvent<E>(std::move(event)));
                    },
                    {},
                    EventConcurrency::Sequential};
    }

    void finishClose() override
    {
        m_queue.clear();
        StateContainer<State>::finishClose();
    }

private:
    struct Handler
    {
        std::function<void(Event &&)> sync;
        std::function<QCoro::Task<>(Event &&)> async;
        EventConcurrency concurrency = EventConcurrency::Sequential;
    };

    QCoro::Task<> drain()
    {
        QPointer<QObject> alive(this);
        while (alive && !this->isClosed() && !m_queue.empty()) {
            Event event = std::move(m_queue.front());
            m_queue.pop_front();
            const auto found = m_handlers.find(detail::eventIndexOf(event));
            if (found == m_handlers.end()) {
                this->logger().error("no handler for an event; it is dropped");
                continue;
            }
            // A copy: a handler may register handlers anew while it runs.
            const Handler handler = found->second;
            if (handler.sync) {
                try {
                    handler.sync(std::move(event));
                } catch (...) {
                    reportUncaughtError(std::current_exception());
                }
                continue;
            }
            auto task = handler.async(std::move(event));
            if (handler.concurrency == EventConcurrency::Concurrent) {
                this->tasks().start(std::move(task));
                continue;
            }
            try {
                co_await task;
            } catch (...) {
                reportUncaughtError(std::current_exception());
            }
            // The container may be closed or gone now; the loop condition checks before any
            // member is touched.
        }
        if (alive)
            m_draining = false;
    }

    std::map<std::size_t, Handler> m_handlers;
    std::deque<Event> m_queue;
    bool m_draining = false;
};

} // namespace zavro
