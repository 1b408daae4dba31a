#pragma once

#include "tests/fakes/fake_http_peer.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace zavro::test {

/// The error-report endpoint on 127.0.0.1: takes the reports posted to "/api/<project>/events"
/// with the DSN's public key, answers 200 (or what the test scripts), and keeps each report it
/// took as JSON. Reports with another key are answered 401 and not kept.
class FakeErrorReportServer
{
public:
    static constexpr const char *publicKey = "public1234";
    static constexpr const char *project = "42";

    FakeErrorReportServer()
    {
        m_peer.responder = [this](const RecordedRequest &request) -> std::optional<FakeReply> {
            if (request.path() != eventsPath() || request.method != "POST")
                return std::nullopt;
            const auto key = request.headers.find("x-zavro-report-key");
            if (key == request.headers.end() || key->second != publicKey)
                return FakeReply{401, "Unauthorized", {}, {}};
            if (!m_statuses.empty()) {
                const int status = m_statuses.front();
                if (m_statuses.size() > 1)
                    m_statuses.erase(m_statuses.begin());
                if (status < 200 || status > 299)
                    return FakeReply{status, "Scripted", {}, {}};
            }
            m_reports.push_back(nlohmann::json::parse(request.body.toStdString(), nullptr, false));
            return FakeReply{200, "OK", {{"content-type", "application/json"}}, "{}"};
        };
    }

    /// "http://public1234@127.0.0.1:<port>/42".
    std::string dsn() const
    {
        return "http://" + std::string(publicKey) + "@127.0.0.1:" + std::to_string(m_peer.port()) +
               "/" + project;
    }
    static std::string eventsPath() { return "/api/" + std::string(project) + "/events"; }
    /// The statuses of the next answers, used up in order; the last one repeats.
    void answerWith(std::vector<int> statuses) { m_statuses = std::move(statuses); }

    /// The reports taken, in the order they came.
    const std::vector<nlohmann::json> &reports() const { return m_reports; }
    /// Every post to the events path, taken or not.
    int posts() const { return m_peer.requestCount(eventsPath()); }
    FakeHttpPeer &peer() { return m_peer; }

private:
    FakeHttpPeer m_peer;
    std::vector<int> m_statuses;
    std::vector<nlohmann::json> m_reports;
};

} // namespace zavro::test
