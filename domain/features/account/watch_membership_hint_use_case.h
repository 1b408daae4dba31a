#pragma once

#include "core/stream/stream.h"
#include "domain/features/account/membership_hint.h"

#include <optional>

namespace zavro {

/// The cached membership hint of the server; none when there is none.
class WatchMembershipHintUseCase
{
public:
    virtual ~WatchMembershipHintUseCase() = default;
    virtual Stream<std::optional<MembershipHint>> call() = 0;
};

} // namespace zavro
