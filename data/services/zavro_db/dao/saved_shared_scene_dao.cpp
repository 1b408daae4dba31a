#include "data/services/zavro_db/dao/saved_shared_scene_dao.h"

#include "data/services/zavro_db/dao/typed_table.h"
#include "data/services/zavro_db/record_json.h"
#include "data/services/zavro_db/record_text.h"
#include "data/services/zavro_db/tables/sharing_tables.h"
#include "data/services/zavro_db/zavro_db.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace zavro {

namespace {

const TypedTable &savedSharedSceneDaoTable()
{
    static const TypedTable typed(savedSharedSceneTable, "SavedSharedSceneTableCompanion");
    return typed;
}

} // namespace

const TableDescription &savedSharedSceneDescription()
{
    return savedSharedSceneDaoTable().description();
}

QCoro::Task<Result<void>> SavedSharedSceneDao::upsert(std::string code, std::string longUrl,
                                                      std::string sessionId, std::string videoId,
                                                      double sceneStart, double sceneDuration,
                                                      std::optional<std::string> title,
                                                      std::optional<std::string> creator,
                                                      std::optional<std::string> thumbUrl)
{
    // The values come from a share link: a NaN or infinite position would poison every reader.
    if (!std::isfinite(sceneStart) || !std::isfinite(sceneDuration))
        co_return Failure::validation({}, "The scene's start and duration must be finite");
    const auto now = dbUtcNow();
    SavedSharedSceneTableCompanion record;
    record.code = std::move(code);
    record.longUrl = std::move(longUrl);
    record.sessionId = std::move(sessionId);
    record.videoId = std::move(videoId);
    record.sceneStart = sceneStart;
    record.sceneDuration = sceneDuration;
    record.title = std::move(title);
    record.creator = std::move(creator);
    record.thumbUrl = std::move(thumbUrl);
    record.savedAt = now;
    record.lastOpenedAt = now;
    // A saved scene keeps the time it was first saved. The name lists are locals: a braced list in
    // the awaited call itself trips GCC 12's coroutine lowering.
    const std::initializer_list<std::string_view> key{"code"};
    const std::initializer_list<std::string_view> keep{"saved_at"};
    co_return co_await savedSharedSceneDaoTable().upsertKeeping(m_db, record.toColumns(), key,
                                                                keep);
}

Stream<std::vector<DbSavedSharedScene>> SavedSharedSceneDao::watchAll()
{
    std::function<Result<DbSavedSharedScene>(const SqlRow &)> read = &DbSavedSharedScene::fromRow;
    return m_db.watch<DbSavedSharedScene>(
        "SELECT * FROM \"saved_shared_scenes_v1\" ORDER BY \"saved_at\" DESC, rowid DESC", {},
        {std::string(savedSharedSceneDaoTable().name())}, std::move(read));
}

QCoro::Task<Result<void>> SavedSharedSceneDao::clearAll()
{
    return savedSharedSceneDaoTable().deleteWhere(m_db);
}

namespace {

const auto dbSavedSharedSceneFields = [](auto &r, auto &v) {
    v.field("code", r.code)
        .field("longUrl", r.longUrl)
        .field("sessionId", r.sessionId)
        .field("videoId", r.videoId)
        .field("sceneStart", r.sceneStart)
        .field("sceneDuration", r.sceneDuration)
        .field("title", r.title)
        .field("creator", r.creator)
        .field("thumbUrl", r.thumbUrl)
        .field("savedAt", r.savedAt)
        .field("lastOpenedAt", r.lastOpenedAt);
};

} // namespace

ZAVRO_ROW_RECORD_FORMS(DbSavedSharedScene, dbSavedSharedSceneFields)

Result<ColumnValues> SavedSharedSceneTableCompanion::toColumns() const
{
    return savedSharedSceneDaoTable().columnsOf(*this, dbSavedSharedSceneFields);
}

} // namespace zavro
