#pragma once

#include "core/result/result.h"
#include "core/stream/stream.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QFuture>
#include <QPromise>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>

namespace zavro {

namespace detail {

/// The first-value waits an owner started and has not seen settle, each with what gives it up.
struct FirstValueWaitBook
{
    std::uint64_t next = 0;
    bool stopped = false;
    std::unordered_map<std::uint64_t, std::function<void()>> giveUps;
};

} // namespace detail

/// Gives up the `firstValue` waits started with it when it goes (or at `stop()`), as a cancelled
/// failure. A stream may never deliver once its source is gone (a query of a database closed
/// first): a wait left on it stays suspended for good and keeps itself, its caller and the whole
/// stream graph alive. An owner whose coroutines check that it is still there after every wait
/// holds one, so that those coroutines end with it.
class FirstValueWaits
{
public:
    FirstValueWaits() = default;
    ~FirstValueWaits() { stop(); }
    FirstValueWaits(const FirstValueWaits &) = delete;
    FirstValueWaits &operator=(const FirstValueWaits &) = delete;

    /// Gives up every wait now and every later one at its start. The callers resume from the
    /// event loop, never inside this call.
    void stop()
    {
        m_book->stopped = true;
        auto giveUps = std::exchange(m_book->giveUps, {});
        for (auto &entry : giveUps)
            entry.second();
    }

    std::weak_ptr<detail::FirstValueWaitBook> book() const { return m_book; }

private:
    std::shared_ptr<detail::FirstValueWaitBook> m_book =
        std::make_shared<detail::FirstValueWaitBook>();
};

namespace detail {

template <typename T>
QCoro::Task<Result<T>> firstValueOf(Stream<T> stream, std::weak_ptr<FirstValueWaitBook> waits)
{
    struct State
    {
        QPromise<void> promise;
        Subscription subscription;
        bool settled = false;
        std::optional<T> value;
        std::optional<Failure> failure;
        std::weak_ptr<FirstValueWaitBook> waits;
        std::optional<std::uint64_t> waitId;

        void settle(std::optional<T> delivered, std::optional<Failure> error)
        {
            if (settled)
                return;
            settled = true;
            value = std::move(delivered);
            failure = std::move(error);
            if (const auto book = waits.lock(); book && waitId)
                book->giveUps.erase(*waitId);
            promise.finish();
            subscription.cancel();
        }
    };
    auto state = std::make_shared<State>();
    state->promise.start();
    QFuture<void> future = state->promise.future();
    std::weak_ptr<State> weak = state;
    if (const auto book = waits.lock()) {
        if (book->stopped) {
            state->settle(std::nullopt, Failure::cancelled("its owner ended before a value"));
        } else {
            state->waits = waits;
            state->waitId = book->next++;
            book->giveUps.emplace(*state->waitId, [weak] {
                if (const auto s = weak.lock())
                    s->settle(std::nullopt, Failure::cancelled("its owner ended before a value"));
            });
        }
    }
    if (!state->settled) {
        auto subscription = stream.listen(
            [weak](const T &value) {
                if (const auto s = weak.lock())
                    s->settle(value, std::nullopt);
            },
            [weak](std::exception_ptr error) {
                if (const auto s = weak.lock())
                    s->settle(std::nullopt, failureFromException(error));
            },
            [weak] {
                if (const auto s = weak.lock())
                    s->settle(std::nullopt, Failure::cancelled("the stream ended before a value"));
            });
        // A replayed value can settle the state inside listen(); then nothing may stay subscribed.
        if (state->settled)
            subscription.cancel();
        else
            state->subscription = std::move(subscription);
    }
    co_await future;
    if (state->failure)
        co_return *state->failure;
    co_return std::move(*state->value);
}

} // namespace detail

/// The first value `stream` delivers, then the subscription is cancelled. A stream error before
/// it is that error as a Failure; a stream that ends without a value gives a cancelled failure.
/// The caller resumes from the event loop, never inside the stream's own callback.
template <typename T> QCoro::Task<Result<T>> firstValue(Stream<T> stream)
{
    return detail::firstValueOf(std::move(stream), {});
}

/// The same, given up (a cancelled failure) when `waits` stops first.
template <typename T>
QCoro::Task<Result<T>> firstValue(Stream<T> stream, const FirstValueWaits &waits)
{
    return detail::firstValueOf(std::move(stream), waits.book());
}

} // namespace zavro
