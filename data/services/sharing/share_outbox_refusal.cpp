#include "data/services/sharing/share_outbox_refusal.h"

namespace zavro {

bool isPermanentRefusal(const Failure &failure)
{
    switch (failure.kind()) {
    case FailureKind::NotFound:
    case FailureKind::WrongCredentials: return true;
    case FailureKind::Server: {
        const auto *details = failure.detailsAs<ServerDetails>();
        return details && details->statusCode == 410;
    }
    default: return false;
    }
}

std::string maskedShareCode(std::string_view code)
{
    return std::string(code.substr(0, 2)) + "\u2026";
}

} // namespace zavro
