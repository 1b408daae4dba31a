#pragma once

#include "app/features/sport_engine/controller/sport_engine_cubit.h"

#include <nlohmann/json.hpp>

#include <utility>

namespace zavro::test {

/// A session's sport engine view that the test publishes: loading at first, then whatever
/// manifest the test hands it, or a failure.
class FakeSportEngineCubit : public SportEngineCubit
{
public:
    void load(nlohmann::ordered_json manifest)
    {
        SportEngineView view;
        view.engineStateVersion = ++m_version;
        view.engineStatus = "running";
        view.manifest = JsonValue{std::move(manifest)};
        setState(LoadableLoaded<SportEngineView>{std::move(view)});
    }
    /// A view as the test writes it: any status, definition and manifest.
    void publish(SportEngineView view)
    {
        setState(LoadableLoaded<SportEngineView>{std::move(view)});
    }
    void fail(Failure failure) { setState(LoadableFailed<SportEngineView>{std::move(failure)}); }
    void reload() { setState(LoadableLoading<SportEngineView>{}); }

    /// A manifest whose control bar offers a goal button.
    static nlohmann::ordered_json withControls()
    {
        return {{"operator_controls",
                 nlohmann::ordered_json::array(
                     {{{"id", "goal"}, {"kind", "emit_action"}, {"emits", "SHOT"}}})}};
    }

private:
    std::int64_t m_version = 0;
};

} // namespace zavro::test
