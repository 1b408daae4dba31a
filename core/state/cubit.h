#pragma once

#include "core/state/state_container.h"

namespace zavro {

/// A method-driven state container: its public methods are the user's verbs and end in
/// setState(). Subclasses add Q_OBJECT, their properties and invokables.
template <typename State> class Cubit : public StateContainer<State>
{
public:
    using StateContainer<State>::StateContainer;
};

} // namespace zavro
