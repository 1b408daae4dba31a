#pragma once

#include "core/log/zavro_logger.h"
#include "core/stream/stream.h"
#include "video_player/async/completer.h"

#include <QCoro/QCoroTask>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace zavro {

/// Holds a native player's current renderer, replaces it by a fresh one on request while the old
/// one is disposed in the background, and on close waits for every such disposal before it
/// disposes the last renderer. Main thread; owned by its player.
template <typename Renderer> class NativeRendererSlot
{
public:
    using Create = std::function<std::shared_ptr<Renderer>(std::shared_ptr<Renderer> previous)>;
    using Dispose = std::function<QCoro::Task<>(std::shared_ptr<Renderer>)>;

    NativeRendererSlot(Create create, Dispose dispose, const ZavroLogger &log)
        : m_create(std::move(create)), m_dispose(std::move(dispose)), m_log(log),
          m_state(std::make_shared<State>())
    {
        m_renderers.add(m_create(nullptr));
    }

    const std::shared_ptr<Renderer> &current() const { return m_renderers.value(); }
    /// The current renderer to each new listener, then every replacement.
    Stream<std::shared_ptr<Renderer>> stream() const { return m_renderers.stream(); }
    /// The current renderer unless closed, then the retiring ones.
    std::vector<std::shared_ptr<Renderer>> live() const
    {
        std::vector<std::shared_ptr<Renderer>> all;
        if (!m_closed)
            all.push_back(current());
        all.insert(all.end(), m_state->retiring.begin(), m_state->retiring.end());
        return all;
    }
    bool isClosed() const { return m_closed; }

    /// Puts a fresh renderer in place at once; the returned task ends when the old one is
    /// disposed. A failing disposal is logged and swallowed.
    QCoro::Task<> release()
    {
        if (m_closed)
            co_return;
        auto old = current();
        m_renderers.add(m_create(old));
        m_state->retiring.push_back(old);
        Completer<> disposed;
        m_state->pending.push_back(disposed);
        co_await guardedDispose(m_dispose, m_log, m_state, old, disposed);
    }

    /// Waits for every background disposal, then disposes the current renderer; that error is
    /// not swallowed.
    QCoro::Task<> close()
    {
        if (m_closed)
            co_return;
        m_closed = true;
        auto last = current();
        auto state = m_state;
        state->retiring.push_back(last);
        m_renderers.close();
        for (auto pending : std::vector(state->pending))
            co_await pending;
        std::exception_ptr error;
        try {
            co_await m_dispose(last);
        } catch (...) {
            error = std::current_exception();
        }
        std::erase(state->retiring, last);
        if (error)
            std::rethrow_exception(error);
    }

private:
    struct State
    {
        std::vector<std::shared_ptr<Renderer>> retiring;
        std::vector<Completer<>> pending;
    };

    // Static and by value: it outlives the slot's caller frame.
    static QCoro::Task<> guardedDispose(Dispose dispose, ZavroLogger log,
                                        std::shared_ptr<State> state, std::shared_ptr<Renderer> old,
                                        Completer<> disposed)
    {
        try {
            co_await dispose(old);
        } catch (const std::exception &e) {
            log.warning("Disposing a released renderer failed", ErrorInfo(e));
        } catch (...) {
            log.warning("Disposing a released renderer failed");
        }
        std::erase(state->retiring, old);
        disposed.complete();
        std::erase_if(state->pending, [](const Completer<> &c) { return c.isCompleted(); });
    }

    Create m_create;
    Dispose m_dispose;
    ZavroLogger m_log;
    std::shared_ptr<State> m_state;
    BehaviorSubject<std::shared_ptr<Renderer>> m_renderers;
    bool m_closed = false;
};

} // namespace zavro
