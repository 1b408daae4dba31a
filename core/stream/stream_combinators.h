#pragma once

#include "core/async/timer_source.h"
#include "core/result/result.h"
#include "core/stream/stream.h"

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace zavro {

// Derived streams are lazy: they subscribe to their sources when their first listener arrives and
// cancel those subscriptions when their last listener leaves, so a derived stream nobody listens
// to costs nothing. Each new activation starts with fresh state (no remembered values). Errors of
// a source pass through; an exception thrown by a transform or combiner becomes a stream error.

namespace detail {

/// What a derived stream holds while it has listeners: its subscriptions to its sources and the
/// state its operator keeps between values.
struct Upstream
{
    std::vector<Subscription> subscriptions;
    std::shared_ptr<void> state;
};

inline void releaseUpstream(Upstream &upstream)
{
    Upstream taken = std::move(upstream);
    upstream = Upstream{};
    for (auto &subscription : taken.subscriptions)
        subscription.cancel();
}

/// `start(out)` subscribes to the sources and returns what must live while `out` has listeners.
/// The source callbacks hold `out` strongly: a derived stream stays alive while it is subscribed,
/// even when nobody keeps the Stream value itself.
template <typename T, typename Start>
Stream<T> derivedStream(Start start, std::optional<T> greeting = std::nullopt)
{
    auto core = std::make_shared<StreamCore<T>>();
    core->greeting = std::move(greeting);
    auto upstream = std::make_shared<Upstream>();
    std::weak_ptr<StreamCore<T>> weakCore = core;
    core->onFirstListen = [weakCore, upstream, start = std::move(start)] {
        const auto out = weakCore.lock();
        if (!out)
            return;
        Upstream fresh = start(out);
        // A listener can leave (or a source end the stream) while the sources replay their
        // current values; then nothing may stay subscribed.
        if (out->done || out->activeCount() == 0) {
            releaseUpstream(fresh);
            return;
        }
        *upstream = std::move(fresh);
    };
    core->onLastCancel = [upstream] { releaseUpstream(*upstream); };
    return Stream<T>(std::move(core));
}

/// Ends `out` and lets go of its sources at once: a source that is still open must not keep a
/// finished stream alive through its callbacks.
template <typename T> void endDerived(const std::shared_ptr<StreamCore<T>> &out)
{
    out->close();
    if (out->onLastCancel)
        out->onLastCancel();
}

} // namespace detail

/// Each value of `source` through `transform` (called as const).
template <typename T, typename F,
          typename R = std::decay_t<std::invoke_result_t<const F &, const T &>>>
Stream<R> map(Stream<T> source, F transform)
{
    return detail::derivedStream<R>([source = std::move(source), transform = std::move(transform)](
                                        const std::shared_ptr<detail::StreamCore<R>> &out) {
        detail::Upstream upstream;
        upstream.subscriptions.push_back(source.listen(
            [out, transform](const T &value) {
                std::optional<R> mapped;
                try {
                    mapped.emplace(transform(value));
                } catch (...) {
                    out->addError(std::current_exception());
                    return;
                }
                out->add(*mapped);
            },
            [out](std::exception_ptr error) { out->addError(std::move(error)); },
            [out] { detail::endDerived(out); }));
        return upstream;
    });
}

namespace detail {

template <typename R, typename T, typename F> Stream<R> resultsOf(Stream<T> source, F toResult)
{
    return derivedStream<R>([source = std::move(source), toResult = std::move(toResult)](
                                const std::shared_ptr<StreamCore<R>> &out) {
        Upstream upstream;
        upstream.subscriptions.push_back(source.listen(
            [out, toResult](const T &value) { out->add(toResult(value)); },
            [out](std::exception_ptr error) { out->add(R(failureFromException(error))); },
            [out] { endDerived(out); }));
        return upstream;
    });
}

} // namespace detail

/// The stream of results of a stream whose failures arrive as errors: each value as a value and
/// each error as its failure (a thrown Failure as it is), so that a stream that can fail offers
/// one channel. It keeps running after a failure as long as `source` does.
template <typename T> Stream<Result<T>> asResults(Stream<T> source)
{
    return detail::resultsOf<Result<T>>(std::move(source),
                                        [](const T &value) { return Result<T>(value); });
}

/// `source`'s results as they are, and each of its errors as one more failure.
template <typename T> Stream<Result<T>> asResults(Stream<Result<T>> source)
{
    return detail::resultsOf<Result<T>>(std::move(source),
                                        [](const Result<T> &value) { return value; });
}

/// `source` without values equal to the one delivered just before; the first always passes.
template <typename T> Stream<T> distinct(Stream<T> source)
{
    return detail::derivedStream<T>(
        [source = std::move(source)](const std::shared_ptr<detail::StreamCore<T>> &out) {
            auto last = std::make_shared<std::optional<T>>();
            detail::Upstream upstream;
            upstream.state = last;
            upstream.subscriptions.push_back(source.listen(
                [out, last](const T &value) {
                    if (*last && **last == value)
                        return;
                    *last = value;
                    out->add(value);
                },
                [out](std::exception_ptr error) { out->addError(std::move(error)); },
                [out] { detail::endDerived(out); }));
            return upstream;
        });
}

/// `initial` to every new listener first, then the values of `source`.
template <typename T> Stream<T> startWith(Stream<T> source, T initial)
{
    return detail::derivedStream<T>(
        [source = std::move(source)](const std::shared_ptr<detail::StreamCore<T>> &out) {
            detail::Upstream upstream;
            upstream.subscriptions.push_back(
                source.listen([out](const T &value) { out->add(value); },
                              [out](std::exception_ptr error) { out->addError(std::move(error)); },
                              [out] { detail::endDerived(out); }));
            return upstream;
        },
        std::optional<T>(std::move(initial)));
}

/// `combine(a, b)` of the latest values of both, once both have delivered one and then on every
/// value of either. Ends when both have ended, or when one ends before it ever delivered.
template <typename A, typename B, typename F,
          typename R = std::decay_t<std::invoke_result_t<const F &, const A &, const B &>>>
Stream<R> combineLatest(Stream<A> first, Stream<B> second, F combine)
{
    struct Latest
    {
        std::optional<A> first;
        std::optional<B> second;
        int open = 2;
    };
    return detail::derivedStream<R>(
        [first = std::move(first), second = std::move(second),
         combine = std::move(combine)](const std::shared_ptr<detail::StreamCore<R>> &out) {
            auto latest = std::make_shared<Latest>();
            auto publish = [out, latest, combine] {
                if (!latest->first || !latest->second)
                    return;
                std::optional<R> combined;
                try {
                    combined.emplace(combine(*latest->first, *latest->second));
                } catch (...) {
                    out->addError(std::current_exception());
                    return;
                }
                out->add(*combined);
            };
            auto ended = [out, latest](bool delivered) {
                if (--latest->open == 0 || !delivered)
                    detail::endDerived(out);
            };
            detail::Upstream upstream;
            upstream.state = latest;
            upstream.subscriptions.push_back(first.listen(
                [latest, publish](const A &value) {
                    latest->first = value;
                    publish();
                },
                [out](std::exception_ptr error) { out->addError(std::move(error)); },
                [latest, ended] { ended(latest->first.has_value()); }));
            upstream.subscriptions.push_back(second.listen(
                [latest, publish](const B &value) {
                    latest->second = value;
                    publish();
                },
                [out](std::exception_ptr error) { out->addError(std::move(error)); },
                [latest, ended] { ended(latest->second.has_value()); }));
            return upstream;
        });
}

/// The latest values of all `sources`, in their order, once each has delivered one and then on
/// every value of any. Ends when all have ended, or when one ends before it ever delivered; an
/// empty list gives an ended stream.
template <typename T> Stream<std::vector<T>> combineLatest(std::vector<Stream<T>> sources)
{
    if (sources.empty())
        return Stream<std::vector<T>>();
    struct Latest
    {
        std::vector<std::optional<T>> values;
        std::size_t open = 0;
    };
    return detail::derivedStream<std::vector<T>>(
        [sources =
             std::move(sources)](const std::shared_ptr<detail::StreamCore<std::vector<T>>> &out) {
            auto latest = std::make_shared<Latest>();
            latest->values.resize(sources.size());
            latest->open = sources.size();
            detail::Upstream upstream;
            upstream.state = latest;
            for (std::size_t i = 0; i < sources.size(); ++i) {
                upstream.subscriptions.push_back(sources[i].listen(
                    [out, latest, i](const T &value) {
                        latest->values[i] = value;
                        std::vector<T> all;
                        all.reserve(latest->values.size());
                        for (const auto &v : latest->values) {
                            if (!v)
                                return;
                            all.push_back(*v);
                        }
                        out->add(all);
                    },
                    [out](std::exception_ptr error) { out->addError(std::move(error)); },
                    [out, latest, i] {
                        if (--latest->open == 0 || !latest->values[i])
                            detail::endDerived(out);
                    }));
            }
            return upstream;
        });
}

/// The last value of every burst of `source`: a value is delivered once `quiet` has passed
/// without a newer one. When `source` ends, a value still waiting is delivered first. Errors pass
/// at once. Timers come from `timers`; tests hand in a ManualTimerSource.
template <typename T>
Stream<T> debounce(Stream<T> source, std::chrono::milliseconds quiet,
                   std::shared_ptr<TimerSource> timers = qtTimerSource())
{
    struct Pending
    {
        std::optional<T> value;
        std::unique_ptr<OneShotTimer> timer;
    };
    return detail::derivedStream<T>([source = std::move(source), quiet, timers = std::move(timers)](
                                        const std::shared_ptr<detail::StreamCore<T>> &out) {
        auto pending = std::make_shared<Pending>();
        // The timer lives in `pending`; its callback holds both weakly so that it keeps nothing
        // alive and does nothing once the activation is over.
        std::weak_ptr<Pending> weakPending = pending;
        std::weak_ptr<detail::StreamCore<T>> weakOut = out;
        pending->timer = timers->createTimer([weakPending, weakOut] {
            const auto p = weakPending.lock();
            const auto o = weakOut.lock();
            if (!p || !o || !p->value)
                return;
            T value = std::move(*p->value);
            p->value.reset();
            o->add(value);
        });
        detail::Upstream upstream;
        upstream.state = pending;
        upstream.subscriptions.push_back(source.listen(
            [pending, quiet](const T &value) {
                pending->value = value;
                pending->timer->start(quiet);
            },
            [out](std::exception_ptr error) { out->addError(std::move(error)); },
            [out, pending] {
                pending->timer->stop();
                if (pending->value) {
                    T value = std::move(*pending->value);
                    pending->value.reset();
                    out->add(value);
                }
                detail::endDerived(out);
            }));
        return upstream;
    });
}

} // namespace zavro
