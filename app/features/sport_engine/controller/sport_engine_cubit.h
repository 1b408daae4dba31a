#pragma once

#include "crdt/json/json_value.h"

#include "core/state/cubit.h"
#include "core/state/loadable_state.h"

#include <QObject>

#include <cstdint>
#include <optional>
#include <string>

namespace zavro {

/// What the sport engine currently says about one session, for the session page's views.
struct SportEngineView
{
    std::int64_t engineStateVersion = 0;
    /// "scheduled" while the session has no engine state yet.
    std::string engineStatus = "scheduled";
    /// The UI manifest, a JSON object; none when absent or undecodable.
    std::optional<JsonValue> manifest;
    /// The sport definition, a JSON object; none when absent or undecodable.
    std::optional<JsonValue> spec;

    /// The manifest holds a non-empty list under "operator_controls".
    bool hasOperatorControls() const;

    bool operator==(const SportEngineView &) const = default;
};

/// The sport engine's view of one open session, shared by the session page's views (live
/// tagging, scene creation). It starts loading; the watch of the session's engine-state row that
/// fills it belongs to the match operation, so until that is built only a subclass publishes
/// states. A view without one behaves as for a session without a sport engine. Main thread only.
class SportEngineCubit : public Cubit<LoadableState<SportEngineView>>
{
    Q_OBJECT
public:
    explicit SportEngineCubit(QObject *parent = nullptr);
    ~SportEngineCubit() override;

    /// The loaded view; none while loading or after a failure.
    const SportEngineView *view() const;
};

} // namespace zavro
