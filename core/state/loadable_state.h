#pragma once

#include "core/result/failure.h"

#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <variant>

namespace zavro {

/// The data is being loaded; the usual first state of a container.
template <typename T> struct LoadableLoading
{
    bool operator==(const LoadableLoading &) const = default;
};

/// The data is there; `isMutating` is true while the container changes it (deleting downloads).
template <typename T> struct LoadableLoaded
{
    T data;
    bool isMutating = false;

    LoadableLoaded copyWith(bool mutating) const & { return {data, mutating}; }
    LoadableLoaded copyWith(bool mutating) && { return {std::move(data), mutating}; }
    bool operator==(const LoadableLoaded &) const = default;
};

/// Loading failed.
template <typename T> struct LoadableFailed
{
    Failure failure;

    /// Equal only for the very same failure: a new failure, even with equal fields, is always a
    /// new state for a container.
    bool operator==(const LoadableFailed &other) const { return failure.isSameAs(other.failure); }
};

/// The state of a screen that loads one piece of data. The kinds of different data types are
/// different types and never compare.
template <typename T>
using LoadableState = std::variant<LoadableLoading<T>, LoadableLoaded<T>, LoadableFailed<T>>;

/// The result of exactly one callback: `onLoading()`, `onLoaded(data, isMutating)` or
/// `onFailed(failure)`, in their common result type.
template <typename T, typename OnLoading, typename OnLoaded, typename OnFailed>
auto fold(const LoadableState<T> &state, OnLoading &&onLoading, OnLoaded &&onLoaded,
          OnFailed &&onFailed)
    -> std::common_type_t<std::invoke_result_t<OnLoading>,
                          std::invoke_result_t<OnLoaded, const T &, bool>,
                          std::invoke_result_t<OnFailed, const Failure &>>
{
    if (const auto *loaded = std::get_if<LoadableLoaded<T>>(&state))
        return std::forward<OnLoaded>(onLoaded)(loaded->data, loaded->isMutating);
    if (const auto *failed = std::get_if<LoadableFailed<T>>(&state))
        return std::forward<OnFailed>(onFailed)(failed->failure);
    return std::forward<OnLoading>(onLoading)();
}

namespace detail {
/// The type's name without the namespace: "StorageData", "int".
std::string loadableTypeName(const std::type_info &type);
} // namespace detail

/// The text form for logs: "LoadableLoading<T>()", "LoadableLoaded<T>(data, isMutating: false)",
/// "LoadableFailed<T>(failure)", with `showData` for the data's text.
template <typename T, typename ShowData>
std::string loadableText(const LoadableState<T> &state, ShowData &&showData,
                         std::string_view typeName = {})
{
    const std::string type =
        typeName.empty() ? detail::loadableTypeName(typeid(T)) : std::string(typeName);
    return fold(
        state, [&] { return "LoadableLoading<" + type + ">()"; },
        [&](const T &data, bool isMutating) {
            return "LoadableLoaded<" + type + ">(" + std::string(showData(data)) +
                   ", isMutating: " + (isMutating ? "true" : "false") + ")";
        },
        [&](const Failure &failure) {
            return "LoadableFailed<" + type + ">(" + failure.toString() + ")";
        });
}

} // namespace zavro
