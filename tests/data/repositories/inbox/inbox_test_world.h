#pragma once

#include "data/repositories/inbox/inbox_repo_impl.h"
#include "data/repositories/inbox/inbox_stored_forms.h"
#include "data/services/zavro_db/dao/imported_session_dao.h"
#include "data/services/zavro_db/dao/saved_shared_scene_dao.h"
#include "data/services/zavro_db/dao/virtual_entity_dao.h"
#include "tests/data/services/sharing/sharing_fixture.h"
#include "tests/fakes/fake_cloud_shares.h"

#include <chrono>
#include <memory>
#include <string>

namespace zavro::test {

/// The inbox over the App's database in a temporary file, the cloud's share and metadata
/// endpoints on 127.0.0.1, and one virtual clock for the loop's timer and every time the inbox
/// writes: it starts at a fixed instant and moves with the manual timer source.
class InboxTestWorld : public SharingFixture
{
protected:
    static constexpr std::chrono::sys_days start =
        std::chrono::sys_days{std::chrono::year{2030} / 1 / 1};

    std::chrono::system_clock::time_point now() const
    {
        return std::chrono::system_clock::time_point{start} + m_timers->elapsed();
    }
    InboxRepoImpl::Clock clock() const
    {
        return [timers = m_timers] {
            return std::chrono::system_clock::time_point{start} + timers->elapsed();
        };
    }

    std::shared_ptr<ImportedSessionDao> m_sessionDao = std::make_shared<ImportedSessionDao>(*m_db);
    std::shared_ptr<SavedSharedSceneDao> m_sceneDao = std::make_shared<SavedSharedSceneDao>(*m_db);
    std::shared_ptr<VirtualEntityDao> m_entityDao = std::make_shared<VirtualEntityDao>(*m_db);
    std::shared_ptr<InboxRepoImpl> m_inbox =
        std::make_shared<InboxRepoImpl>(m_sceneDao, m_sessionDao, m_entityDao, clock());
    FakeCloudShares m_shares{m_cloud};
};

/// Share tokens of the form the share repository accepts (42 to 126 base64url characters).
inline std::string shareToken(int n)
{
    return "tok" + std::string(40, 'a') + std::to_string(n);
}

} // namespace zavro::test
