#pragma once

#include "app/di/shared_ownership.h"
#include "core/locator/service_locator.h"

#include <type_traits>
#include <utility>

namespace zavro {

/// A lazy registration of `Interface`, made by `factory` as an `Impl` (registered under both types
/// when they differ). A second registration of either is a start-up error that names it.
template <typename Interface, typename Impl, typename Factory>
void registerLazy(ServiceLocator &locator, Factory factory)
{
    if constexpr (std::is_same_v<Interface, Impl>)
        locator.registerLazySingleton<Interface>(std::move(factory));
    else
        locator.registerLazySingletonAs<Interface, Impl>(std::move(factory));
}

/// A lazy registration of `UseCase`, made over the registered `Service` that it holds by
/// reference; the instance keeps that service alive.
template <typename UseCase, typename Service> void registerOver(ServiceLocator &locator)
{
    locator.registerLazySingleton<UseCase>([&locator] {
        auto service = locator.get<Service>();
        return keepingAlive(new UseCase(*service), service);
    });
}

} // namespace zavro
