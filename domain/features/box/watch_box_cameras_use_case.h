#pragma once

#include "domain/features/box/zavro_box_state.h"

#include "core/result/result.h"
#include "core/stream/stream.h"

#include <vector>

namespace zavro {

/// The connected box's cameras, again after every change the box reports. Main thread only.
class WatchBoxCamerasUseCase
{
public:
    virtual ~WatchBoxCamerasUseCase() = default;
    virtual Stream<Result<std::vector<BoxCamera>>> call() = 0;
};

} // namespace zavro
