#pragma once

#include "core/result/result.h"
#include "core/stream/stream.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QFuture>
#include <QPromise>

#include <memory>
#include <optional>

namespace zavro {

/// The first value `stream` delivers, then the subscription is cancelled. A stream error before
/// it is that error as a Failure; a stream that ends without a value gives a cancelled failure.
/// The caller resumes from the event loop, never inside the stream's own callback.
template <typename T> QCoro::Task<Result<T>> firstValue(Stream<T> stream)
{
    struct State
    {
        QPromise<void> promise;
        Subscription subscription;
        bool settled = false;
        std::optional<T> value;
        std::optional<Failure> failure;

        void settle(std::optional<T> delivered, std::optional<Failure> error)
        {
            if (settled)
                return;
            settled = true;
            value = std::move(delivered);
            failure = std::move(error);
            promise.finish();
            subscription.cancel();
        }
    };
    auto state = std::make_shared<State>();
    state->promise.start();
    QFuture<void> future = state->promise.future();
    std::weak_ptr<State> weak = state;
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
    co_await future;
    if (state->failure)
        co_return *state->failure;
    co_return std::move(*state->value);
}

} // namespace zavro
