#pragma once

#include <memory>
#include <tuple>

namespace zavro {

/// A registered instance made over services that it holds by reference: the returned pointer
/// keeps `owners` alive for as long as the instance lives, and deletes the instance first.
template <typename T, typename... Owners>
std::shared_ptr<T> keepingAlive(T *instance, std::shared_ptr<Owners>... owners)
{
    return std::shared_ptr<T>(instance,
                              [held = std::make_tuple(std::move(owners)...)](T *p) { delete p; });
}

} // namespace zavro
