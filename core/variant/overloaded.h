#pragma once

namespace zavro {

/// A visitor made of several lambdas, for std::visit over a variant.
template <class... Ts> struct Overloaded : Ts...
{
    using Ts::operator()...;
};
// clang 14 does not deduce aggregate template arguments by itself.
template <class... Ts> Overloaded(Ts...) -> Overloaded<Ts...>;

} // namespace zavro
