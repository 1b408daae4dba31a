#pragma once

#include "core/result/result.h"

#include <memory>

namespace zavro {

/// The life of the local document store, for coroutines that wait in the database's queue and
/// may resume after the store ended (the App quitting, or signing out, during an ingress). A
/// coroutine takes a token before it waits and looks at it after every wait before it touches
/// the store again: the token expires when this object ends.
class StoreLifetime
{
public:
    std::weak_ptr<const bool> token() const { return m_alive; }
    /// What a coroutine of the store answers when the store went away while it waited.
    static Failure closed()
    {
        return Failure::cancelled("The local document store closed before the write.");
    }

private:
    std::shared_ptr<const bool> m_alive = std::make_shared<const bool>(true);
};

} // namespace zavro
