#pragma once

#include "core/result/result.h"
#include "data/services/http_headers.h"

#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace zavro {

class HttpCancelToken;
class HttpClient;
struct RecorderHttpSyncOptions;

/// The first non-empty text among the keys of a JSON object.
std::optional<std::string> firstString(const nlohmann::ordered_json &object,
                                       std::initializer_list<const char *> keys);

/// What one request to the box brought back: an answer (any status), or the failure that stands
/// for none.
struct RecorderSyncReply
{
    int status = 0;
    HttpHeaders headers;
    /// The parsed body; null when there was none.
    nlohmann::ordered_json body;
    /// Set when no usable answer arrived (no connection, a time-out, a cancel, a body that is
    /// no JSON or too large).
    std::optional<Failure> failure;

    bool isSuccess() const { return !failure && status >= 200 && status < 300; }
    bool hasAnswer() const { return !failure && status > 0; }
    /// The reason a refusal of the token gives: the failure header, else the body's code or
    /// error.
    std::optional<std::string> rejectionReason() const;
    Failure toFailure() const;
};

/// The box sync client's requests and the connection generation they belong to: `post` sends
/// the wire and token headers and never follows a redirect, and a new generation cancels every
/// request still running, so whatever an older generation brings back is known for stale. It
/// holds the wire version the box was last found to speak (4, or 6 once announced). Main thread
/// only; owned by the sync client, whose options and disposed flag it reads.
class RecorderSyncWire
{
public:
    RecorderSyncWire(const RecorderHttpSyncOptions &options, std::shared_ptr<HttpClient> http,
                     const bool &disposed);
    ~RecorderSyncWire();

    /// Never fails: a missing or unusable answer comes back as the reply's failure.
    QCoro::Task<RecorderSyncReply> post(std::string path, int wire, nlohmann::ordered_json body);

    std::uint64_t generation() const { return m_generation; }
    /// Whether `generation` is still the connection's and the client is not disposed.
    bool isCurrent(std::uint64_t generation) const
    {
        return !m_disposed && generation == m_generation;
    }
    /// Starts a new generation and cancels every request of the ones before.
    void replaceGeneration();

    int wireVersion() const { return m_wireVersion; }
    void setWireVersion(int wire) { m_wireVersion = wire; }
    /// The box refused the current wire version above 4 as unsupported.
    bool isUnsupportedCurrentWire(const RecorderSyncReply &reply) const;

private:
    const RecorderHttpSyncOptions &m_options;
    std::shared_ptr<HttpClient> m_http;
    const bool &m_disposed;
    int m_wireVersion = 4;
    std::uint64_t m_generation = 0;
    std::set<std::shared_ptr<HttpCancelToken>> m_requestTokens;
};

} // namespace zavro
