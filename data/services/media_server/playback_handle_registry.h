#pragma once

#include "domain/models/playback/playback_enums.h"
#include "domain/models/playback/registered_playback_track.h"
#include "domain/models/playback/video_track.h"

#include "core/stream/stream.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zavro {

/// Who holds a lease on a playback handle.
enum class PlaybackHandleConsumer { PrimaryRenderer, PresentationMirror, Download };
const char *memberName(PlaybackHandleConsumer consumer);

/// One use of a handle. Leases are compared by identity: a copy with equal fields is not the
/// lease, so `release` and `isLeaseActive` take the shared object the registry handed out.
struct PlaybackHandleLease
{
    /// "<handle id>:<n>", n counting every lease of the process from 1.
    std::string id;
    std::string handleId;
    PlaybackHandleConsumer consumer = PlaybackHandleConsumer::PrimaryRenderer;
};
using PlaybackLeasePtr = std::shared_ptr<const PlaybackHandleLease>;

/// The account of a playback: owner and its epoch.
struct PlaybackAccountContext
{
    std::string ownerUserId;
    std::int64_t accountEpoch = 0;

    bool operator==(const PlaybackAccountContext &) const = default;
};

/// What the registering caller holds: the handle, its account and its primary lease.
struct PlaybackHandleRegistration
{
    std::string handleId;
    std::string ownerUserId;
    std::int64_t accountEpoch = 0;
    std::int64_t endpointGeneration = 0;
    PlaybackLeasePtr primaryLease;
    /// The handle's track ids when the registration was made.
    std::vector<std::string> trackIds;

    bool containsTrack(const std::string &trackId) const;
    /// The loopback manifest URL of a registered track; throws std::invalid_argument
    /// ("trackId: not registered") for another id. Does not consult the registry.
    std::string uriFor(const std::string &baseUri, PlaybackManifestPurpose purpose,
                       const std::string &trackId) const;
    std::string toString() const;
};

/// The loopback manifest URL "<base>/playback/v1/<handle>/<track>/<purpose>/manifest.m3u8",
/// every segment percent-encoded.
std::string playbackManifestUri(const std::string &baseUri, const std::string &handleId,
                                const std::string &trackId, PlaybackManifestPurpose purpose);

/// The book of playback handles of the second playback architecture: issues handle ids, keeps
/// each handle's tracks and leases, ends a handle with its last lease, and drops every handle when
/// the active account changes. Lookups see only handles of the active account. Contract
/// violations throw std::invalid_argument or std::logic_error with fixed texts and change
/// nothing. One per process, main thread only; both streams deliver synchronously.
class PlaybackHandleRegistry
{
public:
    using IdFactory = std::function<std::string()>;

    /// Handle ids from the secure generator unless a factory is given.
    explicit PlaybackHandleRegistry(IdFactory idFactory = {});
    ~PlaybackHandleRegistry();
    PlaybackHandleRegistry(const PlaybackHandleRegistry &) = delete;
    PlaybackHandleRegistry &operator=(const PlaybackHandleRegistry &) = delete;

    void activateAccount(std::int64_t accountEpoch, const std::string &ownerUserId);
    void revokeAccount(std::int64_t accountEpoch);
    std::optional<PlaybackAccountContext> activeAccount() const;
    bool isActiveAccount(std::int64_t accountEpoch, const std::string &ownerUserId) const;

    PlaybackHandleRegistration registerTracks(std::int64_t accountEpoch,
                                              const std::string &ownerUserId,
                                              const std::vector<VideoTrack> &tracks);
    PlaybackHandleRegistration upsertTracks(const PlaybackHandleRegistration &registration,
                                            const std::vector<VideoTrack> &tracks);
    void updateTrack(const std::string &handleId, const VideoTrack &track);
    std::optional<RegisteredPlaybackTrack> resolve(const std::string &handleId,
                                                   const std::string &trackId) const;
    /// The first active handle, in registration order, that holds the track.
    std::optional<RegisteredPlaybackTrack> resolveTrack(const std::string &trackId) const;
    std::string uriFor(const std::string &baseUri, const std::string &handleId,
                       PlaybackManifestPurpose purpose, const std::string &trackId) const;
    /// Some active handle holds a lease.
    bool hasActiveHandles() const;
    bool isPrimaryTrackActive(const std::string &trackId) const;

    PlaybackLeasePtr acquire(const std::string &handleId, PlaybackHandleConsumer consumer);
    /// Ignores a lease the registry no longer holds (released, or dropped by an account change).
    void release(const PlaybackLeasePtr &lease);
    void releasePrimary(const std::string &handleId);
    bool isLeaseActive(const PlaybackLeasePtr &lease) const;

    /// The account-change counter after each activation or revocation.
    Stream<std::int64_t> accountChanges() const { return m_accountChanges.stream(); }
    Stream<PlaybackLeasePtr> releasedLeases() const { return m_releasedLeases.stream(); }

private:
    struct Entry
    {
        std::string ownerUserId;
        std::int64_t accountEpoch = 0;
        std::vector<VideoTrack> tracks;
        std::vector<PlaybackLeasePtr> leases;
        std::int64_t endpointGeneration = 0;
    };

    const Entry *activeEntry(const std::string &handleId) const;
    Entry *activeEntry(const std::string &handleId);
    PlaybackLeasePtr newLease(const std::string &handleId, PlaybackHandleConsumer consumer);
    PlaybackHandleRegistration registrationOf(const std::string &handleId, const Entry &entry,
                                              PlaybackLeasePtr primary) const;
    void emitAccountChange();

    IdFactory m_idFactory;
    /// Insertion order matters for resolveTrack.
    std::vector<std::pair<std::string, Entry>> m_entries;
    std::set<std::string> m_issuedIds;
    std::optional<std::string> m_activeOwner;
    std::optional<std::int64_t> m_activeEpoch;
    std::int64_t m_leaseCounter = 0;
    std::int64_t m_accountChangeCounter = 0;
    StreamController<std::int64_t> m_accountChanges;
    StreamController<PlaybackLeasePtr> m_releasedLeases;
};

} // namespace zavro
