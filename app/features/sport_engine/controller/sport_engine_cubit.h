#pragma once

#include "crdt/json/json_value.h"

#include "core/state/cubit.h"
#include "core/state/loadable_state.h"

#include <QObject>

#include <vector>

#include <cstdint>
#include <optional>
#include <string>

namespace zavro {

class SportSessionEngineStateDao;
class ZavroLogger;
struct DbSportSessionEngineState;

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
/// tagging, scene creation, match set-up): it watches the session's engine-state row from
/// construction on and turns every delivery into a loaded view; a stream error becomes a failed
/// state until the next row. A view without one behaves as for a session without a sport engine.
/// Created by the workspace per session page and closed with it. Main thread only.
class SportEngineCubit : public Cubit<LoadableState<SportEngineView>>
{
    Q_OBJECT
public:
    SportEngineCubit(SportSessionEngineStateDao &states, std::string sessionId,
                     QObject *parent = nullptr);
    ~SportEngineCubit() override;

    /// The loaded view; none while loading or after a failure.
    const SportEngineView *view() const;

    /// The view of one delivery of the row (none: the session has no row yet). Stored texts that
    /// do not decode give no manifest or spec, with a warning on `log`.
    static SportEngineView viewOf(const std::optional<DbSportSessionEngineState> &row,
                                  const ZavroLogger &log);

protected:
    /// A cubit that watches nothing: its states come from a subclass.
    explicit SportEngineCubit(QObject *parent = nullptr);

private:
    void onRow(const std::vector<DbSportSessionEngineState> &rows);

    std::string m_sessionId;
};

} // namespace zavro
