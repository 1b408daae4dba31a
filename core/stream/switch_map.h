#pragma once

#include "core/stream/stream_combinators.h"

#include <memory>
#include <optional>
#include <type_traits>

namespace zavro {

namespace detail {

template <typename S> struct StreamValueOf;
template <typename R> struct StreamValueOf<Stream<R>>
{
    using type = R;
};

} // namespace detail

/// The values of the stream `select` makes of the latest value of `source`: each new value of
/// `source` cancels the previous inner stream before it listens to the next. Errors of both pass
/// through; an exception thrown by `select` becomes a stream error. Ends when `source` has ended
/// and the current inner stream (if any) has ended too.
template <typename T, typename F,
          typename S = std::decay_t<std::invoke_result_t<const F &, const T &>>,
          typename R = typename detail::StreamValueOf<S>::type>
Stream<R> switchMap(Stream<T> source, F select)
{
    struct Switch
    {
        Subscription inner;
        bool outerDone = false;
        bool innerDone = true;
    };
    return detail::derivedStream<R>([source = std::move(source), select = std::move(select)](
                                        const std::shared_ptr<detail::StreamCore<R>> &out) {
        auto state = std::make_shared<Switch>();
        std::weak_ptr<Switch> weak = state;
        detail::Upstream upstream;
        upstream.state = state;
        upstream.subscriptions.push_back(source.listen(
            [out, weak, select](const T &value) {
                const auto s = weak.lock();
                if (!s)
                    return;
                std::optional<Stream<R>> next;
                try {
                    next.emplace(select(value));
                } catch (...) {
                    out->addError(std::current_exception());
                    return;
                }
                s->inner.cancel();
                s->innerDone = false;
                auto subscription = next->listen(
                    [out](const R &inner) { out->add(inner); },
                    [out](std::exception_ptr error) { out->addError(std::move(error)); },
                    [out, weak] {
                        const auto current = weak.lock();
                        if (!current)
                            return;
                        current->innerDone = true;
                        if (current->outerDone)
                            detail::endDerived(out);
                    });
                // An inner stream that ended while it replayed must not count as current.
                if (!s->innerDone)
                    s->inner = std::move(subscription);
            },
            [out](std::exception_ptr error) { out->addError(std::move(error)); },
            [out, weak] {
                const auto s = weak.lock();
                if (!s)
                    return;
                s->outerDone = true;
                if (s->innerDone)
                    detail::endDerived(out);
            }));
        return upstream;
    });
}

} // namespace zavro
