#pragma once

#include "domain/features/account/membership_hint.h"
#include "domain/features/account/server_auth_session.h"
#include "domain/features/account/video_thumbnail_url.h"
#include "domain/features/downloads/upload_progress.h"
#include "domain/models/entity/entity.h"

#include "core/result/result.h"
#include "core/stream/stream.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zavro {

/// The state of the live link to the cloud as the account sees it.
enum class ConnectionStatus { Disconnected, Connecting, Connected };

/// A video's signed thumbnail address, fetched over the live cloud connection.
class VideoThumbnailRepository
{
public:
    virtual ~VideoThumbnailRepository() = default;
    /// A network failure "Not connected to server" without a live connection.
    virtual QCoro::Task<Result<VideoThumbnailUrl>> getVideoThumbnailUrl(std::string videoId) = 0;
};

/// The signed-in cloud account on this device: sign-in by token exchange, refresh, parking,
/// logout, and the one live connection the rest of the client calls through. Main thread only.
class ServerRepo : public VideoThumbnailRepository
{
public:
    ~ServerRepo() override = default;

    /// Signs in with an identity-server access token. Refused with ParkedAccountChanges while
    /// another account is parked, unless `discardParkedAccount` gives that account's data up.
    virtual QCoro::Task<Result<ServerAuthSession>> exchangeToken(std::string identityToken,
                                                                 bool discardParkedAccount) = 0;
    /// Refreshes the stored session and brings up the live connection; none when there is no
    /// stored session or the server refused it (then it is parked or cleared). A refresh that
    /// finds no network keeps the stored session and connects with its token, and ends as a
    /// success: a caller that needs a new token compares it with the one before.
    virtual QCoro::Task<Result<std::optional<ServerAuthSession>>> reestablishSession() = 0;
    /// Ends the session and empties the account's local data.
    virtual QCoro::Task<Result<void>> logout() = 0;
    /// Drops the live connection; the stored session stays.
    virtual QCoro::Task<Result<void>> disconnect() = 0;
    /// Runs one sync pass with every transport now; nothing without a sync engine.
    virtual QCoro::Task<> reconnect() = 0;
    /// The stored session, or none.
    virtual QCoro::Task<Result<std::optional<ServerAuthSession>>> getAuthSession() = 0;
    /// The stored session now and after every change of it; replayed.
    virtual Stream<Result<std::optional<ServerAuthSession>>> watchAuthSession() = 0;
    /// Replayed; disconnected without a live connection.
    virtual Stream<Result<ConnectionStatus>> watchConnectionStatus() = 0;

    /// The signed playback URL of a video's cloud copy (GET "/api/v1/videos/<id>/url", answer key
    /// "url"); the id is validated and percent-encoded as one path segment before it goes into
    /// the path. A network failure "Not connected to server" without an active server session;
    /// transport and HTTP errors as the API client's failures.
    virtual QCoro::Task<Result<std::string>> getVideoPlaybackUrl(std::string videoId) = 0;
    /// The signed download URL of a video's cloud copy; failures as `getVideoPlaybackUrl`.
    virtual QCoro::Task<Result<std::string>> getVideoDownloadUrl(std::string videoId) = 0;
    /// The cloud's membership summary; none without a live connection.
    virtual QCoro::Task<Result<std::optional<MembershipHint>>> getMembershipSummary() = 0;
    /// The cloud's upload progress of each of these sessions (POST
    /// "/api/v1/sessions/upload-progress"); a session it has no figure for is absent. An empty
    /// map, without a request, for no ids or without a live connection; transport and server
    /// failures as the API client's.
    virtual QCoro::Task<Result<UploadProgressMap>>
    fetchSessionsUploadProgress(std::vector<std::string> sessionIds) = 0;

    /// The teams of the stored entity documents that are not deleted and have a name, in the
    /// store's order; replayed, an empty list first.
    virtual Stream<Result<std::vector<Entity>>> watchEntities() = 0;
    /// The team of `watchEntities` with that id; NotFound "Entity with id <id> not found." while
    /// there is none.
    virtual Stream<Result<Entity>> watchEntity(std::string id) = 0;
    /// The ids of every stored entity document, deleted and unnamed ones too; replayed, the empty
    /// set first.
    virtual Stream<std::set<std::string>> watchKnownEntityIds() = 0;
};

} // namespace zavro
