#pragma once

#include "tests/fakes/fake_sync_api.h"

#include <nlohmann/json.hpp>

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace zavro::test {

/// The box's LAN sync API, POST /api/sync/hello and /api/sync/push, on a fake peer at 127.0.0.1:
/// its own, or the peer of a `FakeBox` so that health and sync answer at one address. Scripted
/// answers of a path are used up one per request, in order; once none is left the box answers as
/// a box does: a hello gets the box's vector over every change it logged (its organisation
/// echoed), the changes offered to the device and the listed uplink rejections, and a push is
/// logged and acknowledged. Every request's headers and body are recorded by the peer.
class FakeBoxSync final : public FakeSyncApi
{
public:
    static constexpr const char *hello = "/api/sync/hello";
    static constexpr const char *push = "/api/sync/push";

    FakeBoxSync() { install(); }
    explicit FakeBoxSync(FakeHttpPeer &peer) : FakeSyncApi(peer) { install(); }

    /// A successful hello answer carrying `payload`.
    static FakeReply helloAnswer(const nlohmann::ordered_json &payload)
    {
        return reply(200, nlohmann::ordered_json{{"payload", payload}});
    }

    /// Queues answers for `path`, each used once, after those queued before.
    void script(const std::string &path, std::vector<FakeReply> replies)
    {
        auto &queue = m_scripted[path];
        for (auto &answer : replies)
            queue.push_back(std::move(answer));
    }
    void script(const std::string &path, FakeReply answer)
    {
        script(path, std::vector<FakeReply>{std::move(answer)});
    }

    /// What the box announces in its hello answers.
    nlohmann::ordered_json capabilities = nlohmann::ordered_json::array();
    /// Listed in the next hello answer, then forgotten.
    nlohmann::ordered_json uplinkRejections = nlohmann::ordered_json::array();
    /// Changes (wire maps) the box hands the device in the next hello answer, then forgets.
    std::vector<nlohmann::ordered_json> offered;

    /// Every change pushed to the box, in arrival order; a key pushed twice is logged once.
    const std::vector<nlohmann::ordered_json> &log() const { return m_log; }
    /// The document ids of the logged changes, in arrival order.
    std::vector<std::string> loggedDocuments() const
    {
        std::vector<std::string> ids;
        for (const auto &change : m_log)
            ids.push_back(text(change, "document_id"));
        return ids;
    }

    /// The document ids of every push, one list per push.
    std::vector<std::vector<std::string>> pushedDocuments() const
    {
        std::vector<std::vector<std::string>> pushes;
        for (const auto &body : bodies(push)) {
            std::vector<std::string> ids;
            for (const auto &change : body["changes"])
                ids.push_back(text(change, "document_id"));
            pushes.push_back(std::move(ids));
        }
        return pushes;
    }

private:
    void install()
    {
        auto previous = m_peer->responder;
        m_peer->responder = [this, previous](const RecordedRequest &request) {
            const auto path = request.path();
            if (path != hello && path != push)
                return previous ? previous(request) : std::optional<FakeReply>{};
            auto &queue = m_scripted[path];
            if (!queue.empty()) {
                auto answer = std::move(queue.front());
                queue.pop_front();
                return std::optional<FakeReply>(std::move(answer));
            }
            const auto body =
                nlohmann::ordered_json::parse(request.body.toStdString(), nullptr, false);
            if (!body.is_object())
                return std::optional<FakeReply>(refusal(400, "invalid_json"));
            return std::optional<FakeReply>(path == hello ? answerHello(body) : answerPush(body));
        };
    }

    FakeReply answerHello(const nlohmann::ordered_json &body)
    {
        // Clock texts of one node compare in clock order: time and counter are zero-padded.
        auto vector = nlohmann::ordered_json::object();
        for (const auto &change : m_log) {
            const auto hlc = text(change, "hlc");
            const auto node = nodeOf(hlc);
            if (!vector.contains(node) || vector[node].get<std::string>() < hlc)
                vector[node] = hlc;
        }
        auto payload = nlohmann::ordered_json::object();
        if (body.contains("org_id"))
            payload["org_id"] = body["org_id"];
        payload["version_vector"] = std::move(vector);
        payload["delta"] = std::exchange(offered, {});
        payload["capabilities"] = capabilities;
        payload["uplink_rejections"] =
            std::exchange(uplinkRejections, nlohmann::ordered_json::array());
        return helloAnswer(payload);
    }

    FakeReply answerPush(const nlohmann::ordered_json &body)
    {
        const auto changes = body.find("changes");
        if (changes == body.end() || !changes->is_array())
            return refusal(400, "invalid_envelope");
        int accepted = 0;
        for (const auto &change : *changes) {
            if (!change.is_object())
                continue;
            if (m_keys.insert(text(change, "hlc") + '\0' + text(change, "document_id")).second)
                m_log.push_back(change);
            ++accepted;
        }
        return reply(200, nlohmann::ordered_json{{"payload", {{"accepted", accepted}}}});
    }

    std::map<std::string, std::deque<FakeReply>> m_scripted;
    std::vector<nlohmann::ordered_json> m_log;
    std::set<std::string> m_keys;
};

} // namespace zavro::test
