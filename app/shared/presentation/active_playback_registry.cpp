#include "app/shared/presentation/active_playback_registry.h"

namespace zavro {

void ActivePlaybackRegistry::registerPlayback(const ActivePlayback &playback)
{
    if (current() == playback)
        return;
    m_current.add(playback);
}

void ActivePlaybackRegistry::clear(const ActivePlayback &playback)
{
    if (current() != playback)
        return;
    m_current.add(std::nullopt);
}

} // namespace zavro
