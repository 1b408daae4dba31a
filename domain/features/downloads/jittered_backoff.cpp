#include "domain/features/downloads/jittered_backoff.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cstdint>

namespace zavro {

std::chrono::microseconds jitteredBackoff(std::chrono::microseconds base,
                                          std::chrono::microseconds cap, QRandomGenerator &random,
                                          int attempt)
{
    const int exponent = std::clamp(attempt - 1, 0, 20);
    // 2^20 times any sensible base stays far inside 64 bits; the cap is applied after the shift.
    const auto grown = base * (std::int64_t{1} << exponent);
    const auto capped = std::min(cap, grown);
    const std::int64_t half = capped.count() / 2;
    if (half <= 0)
        return std::chrono::microseconds{0};
    const auto jitter = static_cast<std::int64_t>(random.bounded(static_cast<quint64>(half) + 1));
    return std::chrono::microseconds{half + jitter};
}

} // namespace zavro
