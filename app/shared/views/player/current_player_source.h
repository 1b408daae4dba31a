#pragma once

#include <functional>

class QObject;

namespace zavro {

class KeepAwake;
class ZavroVideoPlayerControllerImpl;
class ZavroViewPortController;

/// What a `PlayerSurface` shows: the player its owner holds now (the owner may replace it at any
/// time) and, when the owner has one, the pan/zoom viewport the picture is drawn through.
/// Implemented by QObjects that QML hands to a surface; main thread only.
class CurrentPlayerSource
{
public:
    virtual ~CurrentPlayerSource() = default;

    /// The player to show now; none shows nothing.
    virtual ZavroVideoPlayerControllerImpl *currentPlayer() const = 0;
    /// The viewport around the picture; none lets the picture fill the surface.
    virtual ZavroViewPortController *currentViewport() const { return nullptr; }
    /// What keeps the display awake while the picture shows; none lets it sleep.
    virtual KeepAwake *keepAwake() const { return nullptr; }
    /// Calls `changed` whenever the player or the viewport may have changed, for as long as
    /// `context` lives or until the source's connections to it are cut.
    virtual void watchCurrentPlayer(QObject *context, std::function<void()> changed) = 0;
};

} // namespace zavro
