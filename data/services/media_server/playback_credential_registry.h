#pragma once

#include "data/services/media_server/playback_handle_registry.h"

#include "domain/models/playback/video_track.h"

#include <functional>
#include <map>
#include <set>
#include <string>

namespace zavro {

/// Header sets of guest-box sources under opaque credential ids, each bound to the account that
/// registered it: a credential is answered only for a track of the same owner and epoch, and an
/// account switch clears them all. Main thread only; one per process.
class PlaybackCredentialRegistry
{
public:
    using IdFactory = std::function<std::string()>;
    using Headers = std::map<std::string, std::string>;

    /// Credential ids from the secure generator unless a factory is given.
    explicit PlaybackCredentialRegistry(IdFactory idFactory = {});

    /// Throws std::invalid_argument for empty headers and std::logic_error when the factory
    /// repeats an id or gives an empty one.
    std::string registerHeaders(const PlaybackAccountContext &account, Headers headers);
    /// The headers of the source's credential when the source is a guest box and the credential
    /// belongs to the track's account; else none.
    Headers resolve(const PlaybackSourceDescriptor &source,
                    const RegisteredPlaybackTrack &track) const;
    /// Forgets every entry; issued ids stay issued.
    void clear() { m_entries.clear(); }

private:
    struct Entry
    {
        std::string ownerUserId;
        std::int64_t accountEpoch = 0;
        Headers headers;
    };

    IdFactory m_idFactory;
    std::map<std::string, Entry> m_entries;
    std::set<std::string> m_issuedIds;
};

/// What the guest box lookup found for a borrowed live stream.
struct GuestBoxStream
{
    std::string playlistUrl;
    std::optional<std::string> vodPlaylistUrl;
    bool isLive = false;
};

/// Builds the source descriptor of a borrowed box's stream and registers its guest key for the
/// active account. Built per session page over the process's registries.
class GuestPlaybackSourceFactory
{
public:
    GuestPlaybackSourceFactory(const PlaybackHandleRegistry &handles,
                               PlaybackCredentialRegistry &credentials)
        : m_handles(handles), m_credentials(credentials)
    {}

    /// Throws std::logic_error "Playback account epoch is not initialized" without an active
    /// account.
    PlaybackSourceDescriptor create(const std::string &guestKey, const GuestBoxStream &stream);

private:
    const PlaybackHandleRegistry &m_handles;
    PlaybackCredentialRegistry &m_credentials;
};

} // namespace zavro
