#pragma once

#include "core/async/task_set.h"
#include "core/result/result.h"
#include "core/stream/stream_combinators.h"

#include <QCoro/QCoroTask>

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>

namespace zavro {

namespace detail {

struct LatestAsyncMapState
{
    std::uint64_t generation = 0;
    TaskSet tasks;
};

template <typename R>
QCoro::Task<> deliverLatest(QCoro::Task<Result<R>> task,
                            std::weak_ptr<detail::StreamCore<R>> weakOut,
                            std::weak_ptr<LatestAsyncMapState> weakState, std::uint64_t generation)
{
    Result<R> result = co_await std::move(task);
    const auto out = weakOut.lock();
    const auto state = weakState.lock();
    // The stream lost its listeners, or a newer value is on its way: this one is stale.
    if (!out || !state || state->generation != generation)
        co_return;
    if (result)
        out->add(result.value());
    else
        out->addError(std::make_exception_ptr(FailureException(result.failure())));
}

} // namespace detail

/// Each value of `source` completed by the asynchronous `complete`, in order: a value whose
/// completion ends after a newer value arrived is dropped, so listeners never see an older state
/// after a newer one. A failed completion arrives as a FailureException. `complete` must only use
/// what outlives the stream's listeners (it runs to its end even when they leave).
template <typename T, typename R>
Stream<R> latestAsyncMap(Stream<T> source, std::function<QCoro::Task<Result<R>>(T)> complete)
{
    return detail::derivedStream<R>([source = std::move(source), complete = std::move(complete)](
                                        const std::shared_ptr<detail::StreamCore<R>> &out) {
        auto state = std::make_shared<detail::LatestAsyncMapState>();
        std::weak_ptr<detail::StreamCore<R>> weakOut = out;
        std::weak_ptr<detail::LatestAsyncMapState> weakState = state;
        detail::Upstream upstream;
        upstream.state = state;
        upstream.subscriptions.push_back(source.listen(
            [weakOut, weakState, complete](const T &value) {
                const auto current = weakState.lock();
                if (!current)
                    return;
                const std::uint64_t generation = ++current->generation;
                current->tasks.start(
                    detail::deliverLatest<R>(complete(value), weakOut, weakState, generation));
            },
            [out, weakState](std::exception_ptr error) {
                // An error supersedes a completion still in flight.
                if (const auto current = weakState.lock())
                    ++current->generation;
                out->addError(std::move(error));
            },
            [out] { detail::endDerived(out); }));
        return upstream;
    });
}

} // namespace zavro
