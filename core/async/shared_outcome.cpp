/*
 * Suspends a coroutine until a completion signal fires.
 */
#include "core/async/shared_outcome.h"

#include <QCoro/QCoroSignal>

namespace zavro::detail {

QCoro::Task<> awaitCompletion(CompletionSignal *signal)
{
    // An emission that precedes this await goes unseen.
    co_await qCoro(signal, &CompletionSignal::completed);
}

} // namespace zavro::detail

#include "moc_shared_outcome.cpp"
