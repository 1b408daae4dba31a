#pragma once

#include "core/result/result.h"
#include "domain/features/box/zavro_box_state.h"

#include <QCoro/QCoroTask>

#include <string>
#include <vector>

namespace zavro {

class RecordingDao;

/// The local cache of the box's recordings, so the box page lists them before the box answers.
/// Only recordings with both a session and a team are kept. Never raises: failures come back as
/// Unknown failures and are logged here. Main thread only.
class RecordingRepo
{
public:
    explicit RecordingRepo(RecordingDao &dao);

    /// One batch; a later recording with the same uuid replaces an earlier one.
    QCoro::Task<Result<void>> saveRecordings(std::vector<BoxRecording> recordings);
    /// Every row; one that no longer decodes fails the whole read.
    QCoro::Task<Result<std::vector<BoxRecording>>> getAllRecordings();
    QCoro::Task<Result<void>> deleteRecording(std::string uuid);

private:
    RecordingDao &m_dao;
};

} // namespace zavro
