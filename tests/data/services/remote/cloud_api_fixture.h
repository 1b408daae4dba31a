#pragma once

#include "data/services/remote/zavro_server_connection.h"
#include "tests/fakes/fake_http_peer.h"
#include "tests/support/run_task.h"

#include "core/config/base_globals.h"
#include "core/log/log_hub.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace zavro::test {

/// A cloud connection wired to a fake cloud API on 127.0.0.1, with the build information set.
class CloudApiTest : public ::testing::Test
{
protected:
    CloudApiTest()
    {
        m_globals.setUserAgent("Zavro/1.4.2+77 (macos; test)");
        m_globals.setAppVersion("1.4.2 (77)");
        m_globals.setMarketingVersion("1.4.2");
        m_globals.setAppBuildNumber(77);
        LogHub::instance().clearHistory();
    }

    std::shared_ptr<ZavroServerConnection> connect(std::optional<std::string> token = {})
    {
        auto connection = ZavroServerConnection::create(m_cloud.baseUrl(), &m_globals, token);
        EXPECT_TRUE(connection);
        return std::move(connection).value();
    }

    const RecordedRequest &lastRequest() const { return m_cloud.requests().back(); }

    /// Every message a logger of `key` wrote since the fixture started.
    static std::vector<std::string> logLines(const std::string &key)
    {
        std::vector<std::string> lines;
        for (const auto &record : LogHub::instance().history()) {
            if (record.key == key)
                lines.push_back(record.message);
        }
        return lines;
    }

    BaseGlobals m_globals;
    FakeHttpPeer m_cloud;
};

} // namespace zavro::test
