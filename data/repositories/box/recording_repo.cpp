/*
 * Stores each recording as a database row, with its ids in columns of their own and the whole
 * recording as JSON text. Saving builds the full batch before a single DAO call, while reading
 * parses the rows one by one and stops at the first that fails. Failures are logged with their
 * details, then reach the caller as Unknown.
 */
#include "data/repositories/box/recording_repo.h"

#include "core/json/bounded_json.h"
#include "core/log/zavro_logger.h"
#include "data/repositories/box/box_wire_models.h"
#include "data/services/zavro_db/dao/recording_dao.h"

#include <nlohmann/json.hpp>

namespace zavro {

namespace {

const ZavroLogger &recordingRepoLog()
{
    static const ZavroLogger logger("RecordingRepo");
    return logger;
}

Failure unknownFrom(const Failure &failure)
{
    // Only the message survives, so callers cannot branch on the original kind; a failure without
    // a message gets the fixed text.
    return Failure::unknown(failure.message().value_or("recordings cache failed"));
}

} // namespace

RecordingRepo::RecordingRepo(RecordingDao &dao) : m_dao(dao) {}

QCoro::Task<Result<void>> RecordingRepo::saveRecordings(std::vector<BoxRecording> recordings)
{
    // Taken before the filter below: of 5 recordings with 2 lacking a session, 3 rows are sent but
    // a failure logs 5.
    const auto count = recordings.size();
    std::vector<RecordingTableCompanion> rows;
    for (const auto &recording : recordings) {
        // Both ids are dereferenced for the row, so this check must come first. A skipped
        // recording is not reported to the caller.
        if (!recording.sessionId || !recording.entityId)
            continue;
        rows.push_back(RecordingTableCompanion::insert(
            *recording.entityId, *recording.sessionId, recording.uuid,
            BoundedJson::dump(boxRecordingToStoredJson(recording))));
    }
    auto saved = co_await m_dao.upsertAll(std::move(rows));
    if (!saved) {
        recordingRepoLog().error("saveRecordings (" + std::to_string(count) + ") failed",
                                 ErrorInfo(saved.failure()));
        co_return unknownFrom(saved.failure());
    }
    co_return Result<void>();
}

QCoro::Task<Result<std::vector<BoxRecording>>> RecordingRepo::getAllRecordings()
{
    auto rows = co_await m_dao.getAll();
    if (!rows) {
        recordingRepoLog().error("getAllRecordings failed", ErrorInfo(rows.failure()));
        co_return unknownFrom(rows.failure());
    }
    std::vector<BoxRecording> recordings;
    for (const auto &row : rows.value()) {
        auto json = BoundedJson::parse(row.value);
        // A parse failure is put into the same Result type, so the one check below covers bad JSON
        // and a bad recording alike.
        auto decoded =
            json ? boxRecordingFromStoredJson(json.value()) : Result<BoxRecording>(json.failure());
        if (!decoded) {
            recordingRepoLog().error("getAllRecordings failed", ErrorInfo(decoded.failure()));
            co_return unknownFrom(decoded.failure());
        }
        recordings.push_back(std::move(decoded.value()));
    }
    co_return recordings;
}

QCoro::Task<Result<void>> RecordingRepo::deleteRecording(std::string uuid)
{
    auto deleted = co_await m_dao.deleteByUuid(uuid);
    if (!deleted) {
        recordingRepoLog().error("deleteRecording(" + uuid + ") failed",
                                 ErrorInfo(deleted.failure()));
        co_return unknownFrom(deleted.failure());
    }
    co_return Result<void>();
}

} // namespace zavro
