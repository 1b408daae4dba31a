#pragma once

#include "core/state/cubit.h"

#include <chrono>

namespace zavro {

class ZavroVideoPlayerController;

/// Whether the page's player plays, for the views and containers that must not hold the
/// controller. Owned by the page's session group; closes its one subscription on close.
class IsPlayingCubit : public Cubit<bool>
{
    Q_OBJECT
public:
    /// Starts with whether the visible player plays now.
    explicit IsPlayingCubit(ZavroVideoPlayerController &player, QObject *parent = nullptr);
};

/// The page's player position, starting with the current one before the stream delivers.
class PlayerPositionCubit : public Cubit<std::chrono::milliseconds>
{
    Q_OBJECT
public:
    explicit PlayerPositionCubit(ZavroVideoPlayerController &player, QObject *parent = nullptr);
};

} // namespace zavro
