#pragma once

#include "core/stream/stream.h"

#include <memory>
#include <optional>

namespace zavro {

/// `source` shared by its listeners: a new listener first gets the latest value, `seed` until
/// the source has delivered (nothing without a seed). The source is listened to while the stream
/// has listeners, and its callback holds the stream, as a derived stream's does.
template <typename T> Stream<T> replayed(Stream<T> source, std::optional<T> seed = std::nullopt)
{
    auto core = std::make_shared<detail::StreamCore<T>>();
    core->replayLatest = true;
    core->latest = std::move(seed);
    auto subscription = std::make_shared<Subscription>();
    std::weak_ptr<detail::StreamCore<T>> weak = core;
    core->onFirstListen = [weak, subscription, source = std::move(source)] {
        const auto out = weak.lock();
        if (!out)
            return;
        // A source that replays at once: that value becomes the latest, which the listener is
        // handed right after this, instead of reaching it twice.
        auto starting = std::make_shared<bool>(true);
        *subscription = source.listen([out, starting](const T &value) {
            if (*starting)
                out->latest = value;
            else
                out->add(value);
        });
        *starting = false;
    };
    core->onLastCancel = [subscription] { subscription->cancel(); };
    return Stream<T>(std::move(core));
}

} // namespace zavro
