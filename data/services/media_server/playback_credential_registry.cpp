#include "data/services/media_server/playback_credential_registry.h"

#include "data/services/media_server/secure_id.h"

#include <stdexcept>

namespace zavro {

PlaybackCredentialRegistry::PlaybackCredentialRegistry(IdFactory idFactory)
    : m_idFactory(idFactory ? std::move(idFactory) : IdFactory{&secureRandomUuid})
{}

std::string PlaybackCredentialRegistry::registerHeaders(const PlaybackAccountContext &account,
                                                        Headers headers)
{
    if (headers.empty())
        throw std::invalid_argument("headers: must not be empty");
    auto id = m_idFactory();
    if (id.empty() || m_issuedIds.count(id) > 0)
        throw std::logic_error("Credential id factory returned an invalid duplicate");
    m_issuedIds.insert(id);
    m_entries[id] = Entry{account.ownerUserId, account.accountEpoch, std::move(headers)};
    return id;
}

PlaybackCredentialRegistry::Headers
PlaybackCredentialRegistry::resolve(const PlaybackSourceDescriptor &source,
                                    const RegisteredPlaybackTrack &track) const
{
    if (!source.credentialId || source.kind != SourceKind::GuestBox)
        return {};
    const auto entry = m_entries.find(*source.credentialId);
    if (entry == m_entries.end() || entry->second.ownerUserId != track.ownerUserId ||
        entry->second.accountEpoch != track.accountEpoch)
        return {};
    return entry->second.headers;
}

PlaybackSourceDescriptor GuestPlaybackSourceFactory::create(const std::string &guestKey,
                                                            const GuestBoxStream &stream)
{
    const auto account = m_handles.activeAccount();
    if (!account)
        throw std::logic_error("Playback account epoch is not initialized");
    PlaybackSourceDescriptor source;
    source.kind = SourceKind::GuestBox;
    source.credentialId = m_credentials.registerHeaders(*account, {{"X-Guest-Key", guestKey}});
    source.manifestUri = stream.vodPlaylistUrl.value_or(stream.playlistUrl);
    if (stream.isLive)
        source.liveManifestUri = stream.playlistUrl;
    source.usesGrant = true;
    return source;
}

} // namespace zavro
