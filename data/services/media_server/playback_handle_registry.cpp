#include "data/services/media_server/playback_handle_registry.h"

#include "core/format/percent_encoding.h"
#include "data/services/media_server/secure_id.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <algorithm>
#include <stdexcept>

namespace zavro {

namespace {

std::logic_error stateError(const std::string &message)
{
    return std::logic_error(message);
}

std::invalid_argument argumentError(const std::string &name, const std::string &message)
{
    return std::invalid_argument(name + ": " + message);
}

void requireDistinctIds(const std::vector<VideoTrack> &tracks)
{
    std::set<std::string> seen;
    for (const auto &track : tracks) {
        if (!seen.insert(track.trackId).second)
            throw std::invalid_argument("Duplicate trackId " + track.trackId);
    }
}

} // namespace

const char *memberName(PlaybackHandleConsumer consumer)
{
    switch (consumer) {
    case PlaybackHandleConsumer::PrimaryRenderer: return "primaryRenderer";
    case PlaybackHandleConsumer::PresentationMirror: return "presentationMirror";
    case PlaybackHandleConsumer::Download: return "download";
    }
    return "unknown";
}

std::string playbackManifestUri(const std::string &baseUri, const std::string &handleId,
                                const std::string &trackId, PlaybackManifestPurpose purpose)
{
    const QUrl base(QString::fromStdString(baseUri));
    std::string path;
    for (const auto &segment : base.path(QUrl::FullyEncoded).split('/', Qt::SkipEmptyParts))
        path += "/" + segment.toStdString();
    for (const auto &segment : {std::string{"playback"}, std::string{"v1"}, handleId, trackId,
                                std::string{memberName(purpose)}, std::string{"manifest.m3u8"}})
        path += "/" + percentEncoded(segment);
    QUrl result = base;
    result.setPath(QString::fromStdString(path), QUrl::TolerantMode);
    return result.toString(QUrl::FullyEncoded).toStdString();
}

bool PlaybackHandleRegistration::containsTrack(const std::string &trackId) const
{
    return std::find(trackIds.begin(), trackIds.end(), trackId) != trackIds.end();
}

std::string PlaybackHandleRegistration::uriFor(const std::string &baseUri,
                                               PlaybackManifestPurpose purpose,
                                               const std::string &trackId) const
{
    if (!containsTrack(trackId))
        throw argumentError("trackId", "not registered (" + trackId + ")");
    return playbackManifestUri(baseUri, handleId, trackId, purpose);
}

std::string PlaybackHandleRegistration::toString() const
{
    return "PlaybackHandleRegistration(handleId: " + handleId + ", ownerUserId: " + ownerUserId +
           ", accountEpoch: " + std::to_string(accountEpoch) +
           ", endpointGeneration: " + std::to_string(endpointGeneration) + ")";
}

PlaybackHandleRegistry::PlaybackHandleRegistry(IdFactory idFactory)
    : m_idFactory(idFactory ? std::move(idFactory) : IdFactory{&secureRandomUuid})
{}

PlaybackHandleRegistry::~PlaybackHandleRegistry()
{
    m_accountChanges.close();
    m_releasedLeases.close();
}

void PlaybackHandleRegistry::activateAccount(std::int64_t accountEpoch,
                                             const std::string &ownerUserId)
{
    if (ownerUserId.empty())
        throw argumentError("ownerUserId", "must not be empty");
    if (accountEpoch < 0)
        throw argumentError("accountEpoch", "must not be negative");
    if (m_activeEpoch && accountEpoch < *m_activeEpoch)
        throw stateError("accountEpoch must be monotonic");
    if (m_activeOwner == ownerUserId && m_activeEpoch == accountEpoch)
        return;
    if (m_activeOwner && m_activeEpoch == accountEpoch)
        throw stateError("Account change must increment accountEpoch");
    m_entries.clear();
    m_activeOwner = ownerUserId;
    m_activeEpoch = accountEpoch;
    emitAccountChange();
}

void PlaybackHandleRegistry::revokeAccount(std::int64_t accountEpoch)
{
    if (accountEpoch < 0 || (m_activeEpoch && accountEpoch < *m_activeEpoch))
        throw stateError("accountEpoch must be monotonic");
    m_entries.clear();
    m_activeOwner.reset();
    m_activeEpoch = accountEpoch;
    emitAccountChange();
}

std::optional<PlaybackAccountContext> PlaybackHandleRegistry::activeAccount() const
{
    if (!m_activeOwner || !m_activeEpoch)
        return std::nullopt;
    return PlaybackAccountContext{*m_activeOwner, *m_activeEpoch};
}

bool PlaybackHandleRegistry::isActiveAccount(std::int64_t accountEpoch,
                                             const std::string &ownerUserId) const
{
    return m_activeOwner == ownerUserId && m_activeEpoch == accountEpoch;
}

PlaybackHandleRegistration
PlaybackHandleRegistry::registerTracks(std::int64_t accountEpoch, const std::string &ownerUserId,
                                       const std::vector<VideoTrack> &tracks)
{
    if (!isActiveAccount(accountEpoch, ownerUserId))
        throw stateError("Playback owner does not match active account epoch");
    requireDistinctIds(tracks);
    if (tracks.empty())
        throw std::invalid_argument("At least one track is required");
    auto handleId = m_idFactory();
    if (handleId.empty() || m_issuedIds.count(handleId) > 0)
        throw stateError("Handle id factory returned an invalid duplicate");
    m_issuedIds.insert(handleId);
    Entry entry{ownerUserId, accountEpoch, tracks, {}, 0};
    auto primary = newLease(handleId, PlaybackHandleConsumer::PrimaryRenderer);
    entry.leases.push_back(primary);
    auto registration = registrationOf(handleId, entry, primary);
    m_entries.emplace_back(std::move(handleId), std::move(entry));
    return registration;
}

PlaybackHandleRegistration
PlaybackHandleRegistry::upsertTracks(const PlaybackHandleRegistration &registration,
                                     const std::vector<VideoTrack> &tracks)
{
    auto *entry = activeEntry(registration.handleId);
    if (!entry || std::find(entry->leases.begin(), entry->leases.end(),
                            registration.primaryLease) == entry->leases.end())
        throw stateError("Primary playback handle is not active");
    if (entry->ownerUserId != registration.ownerUserId ||
        entry->accountEpoch != registration.accountEpoch)
        throw stateError("Playback registration account does not match");
    requireDistinctIds(tracks);
    for (const auto &track : tracks) {
        auto existing = std::find_if(entry->tracks.begin(), entry->tracks.end(),
                                     [&](const auto &t) { return t.trackId == track.trackId; });
        if (existing != entry->tracks.end())
            *existing = track;
        else
            entry->tracks.push_back(track);
    }
    return registrationOf(registration.handleId, *entry, registration.primaryLease);
}

void PlaybackHandleRegistry::updateTrack(const std::string &handleId, const VideoTrack &track)
{
    auto *entry = activeEntry(handleId);
    if (!entry)
        throw stateError("Playback track is not active");
    auto existing = std::find_if(entry->tracks.begin(), entry->tracks.end(),
                                 [&](const auto &t) { return t.trackId == track.trackId; });
    if (existing == entry->tracks.end())
        throw stateError("Playback track is not active");
    *existing = track;
}

std::optional<RegisteredPlaybackTrack>
PlaybackHandleRegistry::resolve(const std::string &handleId, const std::string &trackId) const
{
    const auto *entry = activeEntry(handleId);
    if (!entry)
        return std::nullopt;
    for (const auto &track : entry->tracks) {
        if (track.trackId == trackId)
            return RegisteredPlaybackTrack{handleId, entry->ownerUserId, entry->accountEpoch,
                                           entry->endpointGeneration, track};
    }
    return std::nullopt;
}

std::optional<RegisteredPlaybackTrack>
PlaybackHandleRegistry::resolveTrack(const std::string &trackId) const
{
    for (const auto &[handleId, entry] : m_entries) {
        if (auto found = resolve(handleId, trackId))
            return found;
    }
    return std::nullopt;
}

std::string PlaybackHandleRegistry::uriFor(const std::string &baseUri, const std::string &handleId,
                                           PlaybackManifestPurpose purpose,
                                           const std::string &trackId) const
{
    if (!resolve(handleId, trackId))
        throw stateError("Playback track is not active");
    return playbackManifestUri(baseUri, handleId, trackId, purpose);
}

bool PlaybackHandleRegistry::hasActiveHandles() const
{
    return std::any_of(m_entries.begin(), m_entries.end(), [&](const auto &item) {
        return activeEntry(item.first) && !item.second.leases.empty();
    });
}

bool PlaybackHandleRegistry::isPrimaryTrackActive(const std::string &trackId) const
{
    return std::any_of(m_entries.begin(), m_entries.end(), [&](const auto &item) {
        const auto &entry = item.second;
        return activeEntry(item.first) &&
               std::any_of(entry.tracks.begin(), entry.tracks.end(),
                           [&](const auto &t) { return t.trackId == trackId; }) &&
               std::any_of(entry.leases.begin(), entry.leases.end(), [](const auto &lease) {
                   return lease->consumer == PlaybackHandleConsumer::PrimaryRenderer;
               });
    });
}

PlaybackLeasePtr PlaybackHandleRegistry::acquire(const std::string &handleId,
                                                 PlaybackHandleConsumer consumer)
{
    auto *entry = activeEntry(handleId);
    if (!entry)
        throw stateError("Playback handle is not active");
    auto lease = newLease(handleId, consumer);
    entry->leases.push_back(lease);
    return lease;
}

void PlaybackHandleRegistry::release(const PlaybackLeasePtr &lease)
{
    if (!lease)
        return;
    const auto item = std::find_if(m_entries.begin(), m_entries.end(),
                                   [&](const auto &e) { return e.first == lease->handleId; });
    if (item == m_entries.end())
        return;
    auto &leases = item->second.leases;
    const auto held = std::find(leases.begin(), leases.end(), lease);
    if (held == leases.end())
        return;
    leases.erase(held);
    if (leases.empty())
        m_entries.erase(item);
    m_releasedLeases.add(lease);
}

void PlaybackHandleRegistry::releasePrimary(const std::string &handleId)
{
    const auto item = std::find_if(m_entries.begin(), m_entries.end(),
                                   [&](const auto &e) { return e.first == handleId; });
    if (item == m_entries.end())
        return;
    for (const auto &lease : item->second.leases) {
        if (lease->consumer == PlaybackHandleConsumer::PrimaryRenderer) {
            const auto primary = lease;
            release(primary);
            return;
        }
    }
}

bool PlaybackHandleRegistry::isLeaseActive(const PlaybackLeasePtr &lease) const
{
    if (!lease)
        return false;
    const auto *entry = activeEntry(lease->handleId);
    return entry &&
           std::find(entry->leases.begin(), entry->leases.end(), lease) != entry->leases.end();
}

const PlaybackHandleRegistry::Entry *
PlaybackHandleRegistry::activeEntry(const std::string &handleId) const
{
    for (const auto &[id, entry] : m_entries) {
        if (id == handleId)
            return isActiveAccount(entry.accountEpoch, entry.ownerUserId) ? &entry : nullptr;
    }
    return nullptr;
}

PlaybackHandleRegistry::Entry *PlaybackHandleRegistry::activeEntry(const std::string &handleId)
{
    return const_cast<Entry *>(std::as_const(*this).activeEntry(handleId));
}

PlaybackLeasePtr PlaybackHandleRegistry::newLease(const std::string &handleId,
                                                  PlaybackHandleConsumer consumer)
{
    ++m_leaseCounter;
    return std::make_shared<const PlaybackHandleLease>(
        PlaybackHandleLease{handleId + ":" + std::to_string(m_leaseCounter), handleId, consumer});
}

PlaybackHandleRegistration PlaybackHandleRegistry::registrationOf(const std::string &handleId,
                                                                  const Entry &entry,
                                                                  PlaybackLeasePtr primary) const
{
    PlaybackHandleRegistration registration;
    registration.handleId = handleId;
    registration.ownerUserId = entry.ownerUserId;
    registration.accountEpoch = entry.accountEpoch;
    registration.endpointGeneration = entry.endpointGeneration;
    registration.primaryLease = std::move(primary);
    for (const auto &track : entry.tracks)
        registration.trackIds.push_back(track.trackId);
    return registration;
}

void PlaybackHandleRegistry::emitAccountChange()
{
    ++m_accountChangeCounter;
    m_accountChanges.add(m_accountChangeCounter);
}

} // namespace zavro
