#pragma once

#include "core/result/result.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zavro {

/// Where a video of a session's metadata document stands.
enum class SessionMetadataVideoStatus { Uploaded, Live, Pending, Blocked };
/// "uploaded", "live", "pending", "blocked".
const char *sessionMetadataVideoStatusWire(SessionMetadataVideoStatus status);
/// Any other text reads as `Pending`.
SessionMetadataVideoStatus sessionMetadataVideoStatusFromWire(std::string_view text);

struct SessionMetadataEntityRef
{
    std::string id;
    std::string name;

    bool operator==(const SessionMetadataEntityRef &) const = default;
};

struct SessionMetadataVideo
{
    std::string id;
    std::string cameraName;
    std::chrono::system_clock::time_point startedAt;
    /// Whole seconds.
    std::int64_t duration = 0;
    SessionMetadataVideoStatus status = SessionMetadataVideoStatus::Pending;
    std::optional<std::string> hlsUrl;
    std::optional<std::string> metadataUrl;

    bool operator==(const SessionMetadataVideo &) const = default;
};

/// A session with all its videos, as the recording box wrote it and the cloud hands it on.
struct SessionMetadata
{
    /// Read, not checked.
    std::int64_t version = 0;
    /// The inbox row is written under this id, not the link's.
    std::string sessionId;
    std::string sessionName;
    std::chrono::system_clock::time_point date;
    std::string sport;
    std::vector<SessionMetadataVideo> videos;
    std::chrono::system_clock::time_point updatedAt;
    std::string recorderId;
    std::optional<SessionMetadataEntityRef> homeEntity;
    std::optional<SessionMetadataEntityRef> awayEntity;

    bool operator==(const SessionMetadata &) const = default;
    std::string toString() const;
};

struct SessionMetadataFetchOk
{
    SessionMetadata metadata;
    bool operator==(const SessionMetadataFetchOk &) const = default;
};
/// An answer came but did not decode.
struct SessionMetadataFetchMalformed
{
    std::string reason;
    bool operator==(const SessionMetadataFetchMalformed &) const = default;
};
/// The cloud refused or does not know the session.
struct SessionMetadataFetchNotFound
{
    bool operator==(const SessionMetadataFetchNotFound &) const = default;
};
/// No usable answer: nobody signed in, a transport error or an unexpected status.
struct SessionMetadataFetchNetwork
{
    bool operator==(const SessionMetadataFetchNetwork &) const = default;
};
using SessionMetadataFetchResult =
    std::variant<SessionMetadataFetchOk, SessionMetadataFetchMalformed,
                 SessionMetadataFetchNotFound, SessionMetadataFetchNetwork>;

/// Fetches a session's metadata document from the cloud. Never fails otherwise than by one of
/// the results. Main thread only.
class SessionMetadataFetcher
{
public:
    virtual ~SessionMetadataFetcher() = default;
    virtual QCoro::Task<SessionMetadataFetchResult> fetch(std::string sessionId) = 0;
};

/// Writes a session's metadata into the inbox, under the metadata's own session id. Main thread
/// only.
class SessionMetadataMaterializer
{
public:
    virtual ~SessionMetadataMaterializer() = default;
    /// `code` is the link the session was opened from. A database failure is answered.
    virtual QCoro::Task<Result<void>> materialize(std::string code, SessionMetadata metadata,
                                                  std::optional<std::string> sourceCreator) = 0;
};

} // namespace zavro
