#pragma once

#include "tests/fakes/fake_http_peer.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <string>

namespace zavro::test {

/// The session-share and session-metadata endpoints of the fake cloud API, scripted on a
/// `FakeHttpPeer` in the cloud's own wire form: a share's status and snapshot by token, a
/// session's metadata document by id. Every answer may carry a real-time latency.
struct FakeCloudShares
{
    static std::string statusPath(const std::string &token)
    {
        return "/api/v1/session-shares/" + token + "/status";
    }
    static std::string snapshotPath(const std::string &token)
    {
        return "/api/v1/session-shares/" + token + "/snapshot";
    }
    static std::string metadataPath(const std::string &encodedSessionId)
    {
        return "/api/v1/sessions/" + encodedSessionId + "/metadata";
    }

    /// A status answer: the session's state and the revision at the top level, as the cloud
    /// sends them.
    static nlohmann::ordered_json statusAnswer(const std::string &state, long long revision)
    {
        return {{"session", {{"state", state}}}, {"revision", revision}};
    }
    /// A snapshot answer with one video, wrapped in "data".
    static nlohmann::ordered_json snapshotAnswer(const std::string &title, long long revision,
                                                 const std::string &state = "live")
    {
        nlohmann::ordered_json video = {{"id", "vid_1"},
                                        {"state", "available"},
                                        {"hls_url", "https://cdn.example.test/vid_1.m3u8"},
                                        {"started_at", "2024-03-01T10:00:00Z"},
                                        {"duration_ms", 2500}};
        return {{"data",
                 {{"audience", "viewer"},
                  {"revision", revision},
                  {"session",
                   {{"title", title},
                    {"state", state},
                    {"starts_at", "2024-03-01T10:00:00Z"},
                    {"opponent_name", "Rivals"},
                    {"sport_slug", "handball"}}},
                  {"creator", {{"display_name", "Coach Kim"}}},
                  {"entity", {{"name", "Home Club"}}},
                  {"videos", nlohmann::ordered_json::array({video})},
                  {"events",
                   nlohmann::ordered_json::array(
                       {{{"event_type", "goal"}, {"timestamp_utc", "2024-03-01T10:05:00Z"}}})}}}};
    }

    void status(const std::string &token, int code, const nlohmann::ordered_json &body)
    {
        answer(statusPath(token), code, body.dump());
    }
    void snapshot(const std::string &token, int code, const nlohmann::ordered_json &body)
    {
        answer(snapshotPath(token), code, body.dump());
    }
    void metadata(const std::string &encodedSessionId, int code, const std::string &body)
    {
        answer(metadataPath(encodedSessionId), code, body);
    }

    void answer(const std::string &path, int code, const std::string &body)
    {
        FakeReply reply;
        reply.status = code;
        reply.headers = {{"content-type", "application/json"}};
        reply.body = QByteArray::fromStdString(body);
        reply.delay = latency;
        cloud.script(path, std::move(reply));
    }

    int statusPolls(const std::string &token) const
    {
        return cloud.requestCount(statusPath(token));
    }
    int snapshotFetches(const std::string &token) const
    {
        return cloud.requestCount(snapshotPath(token));
    }

    FakeHttpPeer &cloud;
    /// Real-time delay before every answer scripted from now on.
    std::chrono::milliseconds latency{0};
};

} // namespace zavro::test
