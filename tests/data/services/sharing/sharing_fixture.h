#pragma once

#include "data/repositories/sharing/link_service_repo_impl.h"
#include "data/repositories/sharing/session_share_repo_impl.h"
#include "data/services/remote/zavro_server_connection.h"
#include "data/services/zavro_db/dao/pending_session_share_dao.h"
#include "data/services/zavro_db/dao/pending_short_link_dao.h"
#include "tests/data/services/zavro_db/dao/dao_test_db.h"
#include "tests/fakes/fake_auth_state_repository.h"
#include "tests/fakes/fake_http_peer.h"

#include "core/async/timer_source.h"
#include "core/config/base_globals.h"
#include "core/log/log_hub.h"
#include "core/stream/stream.h"
#include "domain/features/online/online_state.h"

#include <memory>
#include <string>
#include <vector>

namespace zavro::test {

/// The outboxes' world: the App's database in a temporary file, the short-link service and the
/// cloud as fakes on 127.0.0.1, virtual time for the outbox timers and a connectivity stream the
/// test reports on. HTTP time-outs stay on real time.
class SharingFixture : public DaoTestDb
{
protected:
    SharingFixture()
    {
        m_globals.setUserAgent("Zavro/1.4.2+77 (macos; test)");
        m_globals.setAppVersion("1.4.2 (77)");
        m_records = LogHub::instance().records().listen([this](const LogRecord &record) {
            m_logLines.push_back(record.key + ": " + record.message);
        });
    }

    ~SharingFixture() override
    {
        // Database-thread writes queued by a drain must finish before the database goes.
        (void)runTask(m_db->customSelect("SELECT 1"));
    }

    std::shared_ptr<LinkServiceRepoImpl> linkService()
    {
        auto connection = ZavroLinkConnection::create(m_links.baseUrl(), &m_globals);
        EXPECT_TRUE(connection);
        return std::make_shared<LinkServiceRepoImpl>(std::move(connection).value());
    }

    std::shared_ptr<SessionShareRepoImpl> shareRepo()
    {
        return std::make_shared<SessionShareRepoImpl>(m_cloud.baseUrl(), &m_globals, m_auth);
    }

    bool logged(const std::string &text) const
    {
        for (const auto &line : m_logLines) {
            if (line.find(text) != std::string::npos)
                return true;
        }
        return false;
    }

    BaseGlobals m_globals;
    FakeHttpPeer m_links;
    FakeHttpPeer m_cloud;
    std::shared_ptr<FakeAuthStateRepository> m_auth = std::make_shared<FakeAuthStateRepository>();
    std::shared_ptr<ManualTimerSource> m_timers = std::make_shared<ManualTimerSource>();
    BehaviorSubject<Result<ConnectivityStatus>> m_connectivity{
        Result<ConnectivityStatus>(ConnectivityStatus::Offline)};
    std::vector<std::string> m_logLines;
    Subscription m_records;
};

} // namespace zavro::test
