/*
 * Watches the engine-state rows of one session and turns each delivery into a state that views can
 * read. Rows arrive in `onRow`, `viewOf` converts the first one, and its stored JSON texts pass
 * through `decodedObject`; `view` then exposes the loaded result. Stream failures bypass the
 * conversion and become a failed state directly.
 */
#include "app/features/sport_engine/controller/sport_engine_cubit.h"

#include "core/json/bounded_json.h"
#include "core/log/zavro_logger.h"
#include "core/stream/stream_guards.h"
#include "data/services/zavro_db/dao/sport_session_engine_state_dao.h"

#include <nlohmann/json.hpp>

namespace zavro {

bool SportEngineView::hasOperatorControls() const
{
    if (!manifest || !manifest->get().is_object())
        return false;
    const auto &object = manifest->get();
    const auto controls = object.find("operator_controls");
    // An empty list counts as no controls: {"operator_controls":[]} gives false, as does a value
    // that is not an array.
    return controls != object.end() && controls->is_array() && !controls->empty();
}

namespace {

/// A stored JSON text as an object: none when empty, not an object, or not JSON (warned).
std::optional<JsonValue> decodedObject(const std::optional<std::string> &text,
                                       const std::string &warning, const ZavroLogger &log)
{
    if (!text || text->empty())
        return std::nullopt;
    auto decoded = BoundedJson::parse(*text);
    // Text that does not parse is warned about, while valid JSON of another type, such as [1,2],
    // is dropped silently by the check further down.
    if (!decoded) {
        log.warning(warning, decoded.failure());
        return std::nullopt;
    }
    if (!decoded->is_object())
        return std::nullopt;
    return JsonValue{std::move(decoded).value()};
}

} // namespace

SportEngineCubit::SportEngineCubit(QObject *parent)
    : Cubit(LoadableLoading<SportEngineView>{}, parent)
{}

SportEngineCubit::SportEngineCubit(SportSessionEngineStateDao &states, std::string sessionId,
                                   QObject *parent)
    : Cubit(LoadableLoading<SportEngineView>{}, parent), m_sessionId(std::move(sessionId))
{
    ListenSafeOptions options;
    options.log = logger();
    options.context = "sport-engine-cubit watch";
    // The callbacks capture `this`, so the subscription is handed to `bag` and must not outlive
    // the cubit.
    bag(listenSafe<std::vector<DbSportSessionEngineState>>(
        states.watchBySession(m_sessionId),
        [this](const std::vector<DbSportSessionEngineState> &rows) { onRow(rows); },
        [this](const Failure &failure) { setState(LoadableFailed<SportEngineView>{failure}); },
        std::move(options)));
}

SportEngineView SportEngineCubit::viewOf(const std::optional<DbSportSessionEngineState> &row,
                                         const ZavroLogger &log)
{
    SportEngineView view;
    // Without a row the defaults stand: version 0 and the status "scheduled".
    if (!row)
        return view;
    view.engineStateVersion = row->engineStateVersion;
    view.engineStatus = row->engineStatus;
    // Manifest and spec are decoded independently, so a broken manifest still leaves a usable
    // spec, and the version and status are kept either way.
    view.manifest = decodedObject(row->uiManifestJson,
                                  "ui_manifest_json decode failed for " + row->sessionId, log);
    view.spec = decodedObject(row->sportModeSpecJson,
                              "sport_mode_spec_json decode failed for " + row->sessionId, log);
    return view;
}

void SportEngineCubit::onRow(const std::vector<DbSportSessionEngineState> &rows)
{
    // An empty delivery still leads to a loaded state, which lets views tell a session without
    // engine state from one that is loading. Further rows after the first are ignored.
    const auto row = rows.empty() ? std::nullopt : std::optional(rows.front());
    setState(LoadableLoaded<SportEngineView>{viewOf(row, logger())});
}

SportEngineCubit::~SportEngineCubit() = default;

const SportEngineView *SportEngineCubit::view() const
{
    // The pointer refers into the current state, so it must be fetched again after a state change
    // and not be stored.
    const auto *loaded = std::get_if<LoadableLoaded<SportEngineView>>(&state());
    return loaded ? &loaded->data : nullptr;
}

} // namespace zavro

#include "moc_sport_engine_cubit.cpp"
