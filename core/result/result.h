#pragma once

#include "core/result/failure.h"

#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <variant>

namespace zavro {

/// The outcome of every repository call and use case: a value or a `Failure`.
/// `Result<void>` carries no value; a default-constructed one is a success.
template <typename T> class [[nodiscard]] Result
{
public:
    using value_type = T;

    Result(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
    Result(Failure failure) : m_state(std::in_place_index<1>, std::move(failure)) {}

    bool hasValue() const { return m_state.index() == 0; }
    bool ok() const { return hasValue(); }
    explicit operator bool() const { return hasValue(); }

    /// Throws std::logic_error on an error: no caller relies on a default.
    const T &value() const &
    {
        if (!hasValue())
            throw std::logic_error("Cannot get value from error result");
        return std::get<0>(m_state);
    }
    T &value() &
    {
        if (!hasValue())
            throw std::logic_error("Cannot get value from error result");
        return std::get<0>(m_state);
    }
    T &&value() &&
    {
        if (!hasValue())
            throw std::logic_error("Cannot get value from error result");
        return std::get<0>(std::move(m_state));
    }
    const Failure &failure() const
    {
        if (hasValue())
            throw std::logic_error("Cannot get failure from value result");
        return std::get<1>(m_state);
    }
    std::optional<T> valueOrNull() const
    {
        if (!hasValue())
            return std::nullopt;
        return std::get<0>(m_state);
    }
    const T *operator->() const { return &value(); }
    const T &operator*() const & { return value(); }
    T &&operator*() && { return std::move(*this).value(); }

    /// The result of `transform` for a value; on an error the same failure, `transform` not called.
    template <typename F> auto when(F &&transform) const & -> std::invoke_result_t<F, const T &>
    {
        if (!hasValue())
            return std::get<1>(m_state);
        return std::forward<F>(transform)(std::get<0>(m_state));
    }
    template <typename F> auto when(F &&transform) && -> std::invoke_result_t<F, T &&>
    {
        if (!hasValue())
            return std::get<1>(m_state);
        return std::forward<F>(transform)(std::get<0>(std::move(m_state)));
    }
    /// Maps the value, keeping the failure.
    template <typename F>
    auto map(F &&transform) const & -> Result<std::invoke_result_t<F, const T &>>
    {
        if (!hasValue())
            return std::get<1>(m_state);
        return std::forward<F>(transform)(std::get<0>(m_state));
    }

private:
    std::variant<T, Failure> m_state;
};

template <> class [[nodiscard]] Result<void>
{
public:
    using value_type = void;

    Result() = default;
    Result(Failure failure) : m_failure(std::move(failure)) {}

    bool hasValue() const { return !m_failure.has_value(); }
    bool ok() const { return hasValue(); }
    explicit operator bool() const { return hasValue(); }
    void value() const
    {
        if (!hasValue())
            throw std::logic_error("Cannot get value from error result");
    }
    const Failure &failure() const
    {
        if (hasValue())
            throw std::logic_error("Cannot get failure from value result");
        return *m_failure;
    }
    template <typename F> auto when(F &&transform) const -> std::invoke_result_t<F>
    {
        if (!hasValue())
            return *m_failure;
        return std::forward<F>(transform)();
    }

private:
    std::optional<Failure> m_failure;
};

/// Both values as a pair when both succeeded; else the first failure, in argument order.
template <typename A, typename B>
Result<std::pair<A, B>> combine(const Result<A> &first, const Result<B> &second)
{
    if (!first.hasValue())
        return first.failure();
    if (!second.hasValue())
        return second.failure();
    return std::pair<A, B>{first.value(), second.value()};
}

/// The text form for logs: "Success(" value ")" or "Error(" failure ")".
template <typename T, typename Show>
std::string resultText(const Result<T> &result, Show &&showValue)
{
    if (!result.hasValue())
        return "Error(" + result.failure().toString() + ")";
    return "Success(" + std::forward<Show>(showValue)(result.value()) + ")";
}

} // namespace zavro
