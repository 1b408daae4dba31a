#pragma once

#include "video_player/zavro_video_player_controller.h"

namespace zavro {

/// How the pan/zoom viewport treats its content.
enum class ViewMode { Free, Constrained, Autozoom };

/// A pan and zoom of the viewport's content.
struct ViewTransformation
{
    double translationX = 0;
    double translationY = 0;
    double scale = 1.0;
    bool operator==(const ViewTransformation &) const = default;
};

/// What the App needs of the pan/zoom viewport around a video surface.
class ZavroViewPortController
{
public:
    virtual ~ZavroViewPortController() = default;
    virtual void setMode(ViewMode mode) = 0;
    virtual void allowBorder(bool allow) = 0;
    virtual void updateContent(VideoSize contentSize, double maxRotation) = 0;
    virtual void setView(ViewTransformation transformation) = 0;
    virtual void dispose() = 0;
};

} // namespace zavro
