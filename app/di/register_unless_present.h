#pragma once

#include "core/locator/service_locator.h"

#include <type_traits>
#include <utility>

namespace zavro {

/// A lazy registration of `Interface` (and `Impl` with it), unless something is registered for
/// it already: a test or an earlier subsystem may bring its own.
template <typename Interface, typename Impl, typename Factory>
void registerUnlessPresent(ServiceLocator &locator, Factory factory)
{
    if (locator.isRegistered<Interface>())
        return;
    if constexpr (std::is_same_v<Interface, Impl>)
        locator.registerLazySingleton<Interface>(std::move(factory));
    else
        locator.registerLazySingletonAs<Interface, Impl>(std::move(factory));
}

} // namespace zavro
