#pragma once

#include "data/services/media_server/v2/v2_playback_handler.h"

#include "core/async/shared_outcome.h"

#include <QUrl>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace zavro {

/// Where one source serves a segment: the URI line as its playlist wrote it and that playlist's
/// own URI, against which it resolves.
struct V2SourceSegmentReference
{
    std::string uriText;
    QUrl base;

    QUrl resolved() const { return base.resolved(QUrl(QString::fromStdString(uriText))); }
};

/// Every source that listed a segment, and in which purposes' playlists it was seen.
struct V2IndexedSegment
{
    std::map<SourceKind, V2SourceSegmentReference> references;
    std::set<PlaybackManifestPurpose> purposes;
};

/// The manifests of the v2 content: each source's playlist fetched (a cloud grant renewed once
/// when it is refused), indexed by segment, and merged into the track's canonical manifest.
/// A source's playlist is indexed only once its merge into the canonical manifest succeeded.
/// The canonical writes of one track run one at a time, in the order they were asked for.
/// The canonical manifest is the memo of the last write or read, else the stored one.
/// The legacy cache's playlist is indexed as the local source's and merged like any other.
/// `forget` drops every memo at once; `quiesce` waits for the writes running when it is called.
/// Every result after the index is destroyed is empty or cancelled. Main thread only.
class V2ManifestIndex final
{
public:
    static constexpr std::string_view legacyFormat = "HlsHevc";
    static constexpr std::string_view legacyPlaylistName = "playlist-vod.m3u8";

    explicit V2ManifestIndex(V2PlaybackHandler &handler);
    ~V2ManifestIndex();
    V2ManifestIndex(const V2ManifestIndex &) = delete;
    V2ManifestIndex &operator=(const V2ManifestIndex &) = delete;

    /// The source's playlist, fetched again unless `force` is off and one is indexed; none when
    /// the source does not answer with a playlist, which counts as the source's failure.
    QCoro::Task<std::optional<HlsManifest>> loadSourceManifest(PlaybackManifestPurpose purpose,
                                                               bool force,
                                                               RegisteredPlaybackTrack track,
                                                               PlaybackSourceDescriptor source);
    /// The track's canonical manifest: the memo, else the stored one.
    QCoro::Task<std::optional<HlsManifest>> canonicalManifest(RegisteredPlaybackTrack track);
    /// Imports the legacy cache's playlist of the track, if it has one; a failure is reported.
    QCoro::Task<> loadLegacyManifest(RegisteredPlaybackTrack track,
                                     PlaybackManifestPurpose purpose);
    /// Where a source serves the segment, loading the source's playlists of the purposes the
    /// segment was seen in when the source has not listed it yet.
    QCoro::Task<std::optional<V2SourceSegmentReference>>
    referenceFor(RegisteredPlaybackTrack track, SegmentKey key, PlaybackSourceDescriptor source);
    /// Renews a grant-backed cloud source and reloads its playlists of `purposes`.
    QCoro::Task<> refreshCloudSource(std::set<PlaybackManifestPurpose> purposes,
                                     RegisteredPlaybackTrack track,
                                     PlaybackSourceDescriptor source);

    /// The segment as the source indexes know it; none before a playlist listed it.
    std::optional<V2IndexedSegment> indexedSegment(const RegisteredPlaybackTrack &track,
                                                   const SegmentKey &key) const;
    /// The indexed segment whose `kind` reference has the identity of `reference`.
    std::optional<SegmentKey> keyOfReference(const RegisteredPlaybackTrack &track, SourceKind kind,
                                             const std::string &reference) const;
    /// The legacy cache's file of the segment, if the local source lists one and it is there.
    std::optional<std::filesystem::path> legacySegmentFile(const std::string &trackId,
                                                           const V2IndexedSegment &segment);
    /// The indexed segments of the track that the legacy cache holds with content.
    std::set<SegmentKey> legacyAvailableKeys(const RegisteredPlaybackTrack &track);

    /// Reports, once per track, purpose and source until a playlist is served again, why no
    /// source of the track may be asked.
    void reportIneligibleSources(const RegisteredPlaybackTrack &track,
                                 PlaybackManifestPurpose purpose);
    /// A playlist of the purpose was served: the next ineligible sources are reported again.
    void clearIneligibleReports(const RegisteredPlaybackTrack &track,
                                PlaybackManifestPurpose purpose);

    /// The file name two segment references are compared by: a signed URL's "path" parameter,
    /// else the URL's path, else the text, decoded, up to its last "/". Empty for an empty text.
    static std::string segmentIdentity(const std::string &reference);
    /// A grant URL with "live.m3u8" as its last path segment, scheme, host and query kept.
    static QUrl liveManifestUri(const QUrl &uri);

    void forget();
    QCoro::Task<> quiesce();

private:
    struct TrackIndex
    {
        std::map<SourceKind, std::map<PlaybackManifestPurpose, HlsManifest>> manifests;
        std::map<SegmentKey, V2IndexedSegment> segments;
    };
    using Settled = SharedOutcome<bool>;

    QCoro::Task<std::optional<QUrl>> manifestUri(PlaybackManifestPurpose purpose,
                                                 RegisteredPlaybackTrack track,
                                                 PlaybackSourceDescriptor source, bool renewGrant);
    /// Merges the playlist into the track's canonical manifest, one write per track at a time;
    /// false when the track stopped being current.
    QCoro::Task<Result<bool>> persistManifest(RegisteredPlaybackTrack track, HlsManifest manifest);
    void indexManifest(const RegisteredPlaybackTrack &track, SourceKind kind,
                       PlaybackManifestPurpose purpose, const HlsManifest &manifest,
                       const QUrl &base);

    V2PlaybackHandler &m_handler;
    std::map<std::string, TrackIndex> m_index;
    /// The running canonical write per track, settled when it ends.
    std::map<std::string, std::shared_ptr<Settled>> m_persistChains;
    /// The canonical manifest per track as last written or read: a playlist is merged into it
    /// and only what it adds is written; nothing is read back (a live reload mostly repeats what
    /// is known).
    std::map<std::string, HlsManifest> m_canonical;
    std::set<std::string> m_manifestWaitDiagnostics;
    std::map<std::string, std::filesystem::path> m_legacyDirectories;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace zavro
