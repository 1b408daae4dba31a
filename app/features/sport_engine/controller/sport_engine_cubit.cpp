#include "app/features/sport_engine/controller/sport_engine_cubit.h"

#include <nlohmann/json.hpp>

namespace zavro {

bool SportEngineView::hasOperatorControls() const
{
    if (!manifest || !manifest->get().is_object())
        return false;
    const auto &object = manifest->get();
    const auto controls = object.find("operator_controls");
    return controls != object.end() && controls->is_array() && !controls->empty();
}

SportEngineCubit::SportEngineCubit(QObject *parent)
    : Cubit(LoadableLoading<SportEngineView>{}, parent)
{}

SportEngineCubit::~SportEngineCubit() = default;

const SportEngineView *SportEngineCubit::view() const
{
    const auto *loaded = std::get_if<LoadableLoaded<SportEngineView>>(&state());
    return loaded ? &loaded->data : nullptr;
}

} // namespace zavro

#include "moc_sport_engine_cubit.cpp"
