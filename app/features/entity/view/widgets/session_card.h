#pragma once

#include "app/features/entity/view/widgets/session_transfer_model.h"
#include "app/shared/services/file_cache.h"
#include "app/shared/views/recording/live_flag.h"
#include "app/shared/views/recording/session_recording_state.h"

#include "core/async/timer_source.h"
#include "core/log/log_time.h"
#include "core/result/result.h"
#include "core/stream/stream.h"
#include "domain/models/entity/entity.h"
#include "domain/models/entity/entity_scene_container.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQmlIntegration/qqmlintegration.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zavro {

class AppLocalizations;
class RecordingDisruptionBanners;
class ZavroBoxStateSource;

/// The picture a session card asks for: the URL to load and the key it is cached under; no URL
/// means the default picture.
struct SessionThumbnailChoice
{
    std::optional<std::string> url;
    /// The session's own cache key, kept across renewed signed URLs of the same video.
    std::optional<std::string> cacheKey;
    bool operator==(const SessionThumbnailChoice &) const = default;
};

/// The rules of a session card's picture.
struct SessionCardThumbnail
{
    /// The physical pixels to decode a picture to for a logical extent: the extent times the
    /// ratio, rounded up; none (decode at full size) for an extent that is not finite and
    /// positive.
    static std::optional<int> decodeExtent(double logicalExtent, double devicePixelRatio);

    /// Whether a picture may be loaded from `url`: https from anywhere, plain http only from the
    /// connected box (`boxHost`), nothing else (no file, data or other schemes).
    static bool isLoadableUrl(const std::string &url, const std::optional<std::string> &boxHost);

    /// The session's own thumbnail with its cache key; else the type's default picture for the
    /// locale ("de", "en_US"), never with a key; else none. A URL that may not be loaded counts
    /// as none, so the card shows the default picture instead.
    static SessionThumbnailChoice choose(const EntitySession &session,
                                         const std::optional<EntitySceneContainerConfig> &config,
                                         const std::string &localeId,
                                         const std::optional<std::string> &boxHost);

    /// What the picture is stored under: its cache key, else the URL without its query and
    /// fragment, so a signed query string (which changes with every renewal and carries the
    /// signature) never becomes a key.
    static std::string storageKey(const SessionThumbnailChoice &choice);
};

/// The plural label of a session type: "Matches", "Trainings", "Analyses", else `fallback`.
QString sessionCategoryLabel(const AppLocalizations &texts, const std::string &typeKey,
                             const QString &fallback);

/// The covered-duration badge's text for `now`: the union of the intervals (an open one runs to
/// `now`) as "<1m", "42m", "2h" or "1h5m"; none when nothing is covered.
std::optional<QString> coveredDurationText(const AppLocalizations &texts,
                                           const std::vector<MediaInterval> &intervals,
                                           std::chrono::system_clock::time_point now);
/// The badge ticks (every 30 s) only while a recording is open.
bool coveredDurationTicks(const std::vector<MediaInterval> &intervals);

/// What a session card needs besides its session.
struct SessionCardServices
{
    /// Fetches a picture into the cache under `key`; none: only the default picture shows.
    std::function<Stream<Result<FileCacheEvent>>(std::string url, std::string key)> fetchPicture;
    /// The host of the connected box, whose pictures may come over plain http.
    std::function<std::optional<std::string>()> boxHost;
    std::function<const AppLocalizations &()> localizations;
    /// The indicators' figures.
    SessionTransferServices transfer;
    /// The connected box, for the REC ribbon; none: never recording.
    std::shared_ptr<ZavroBoxStateSource> box;
    /// The banners of the session's disrupted cameras (session id, entity id); none: no banners.
    std::function<std::unique_ptr<RecordingDisruptionBanners>(const std::string &sessionId,
                                                              const std::string &entityId)>
        disruptions;
    /// The team's sport: a card without a picture of its own shows that sport's field.
    std::optional<std::string> sportSlug;
    WallClock clock = systemWallClock();
    std::shared_ptr<TimerSource> timers = qtTimerSource();
};

/// One session card of a team page: its title band, picture, start time, covered-duration badge
/// and relevance, and the workspace location a tap opens. The badge is re-read every 30 s while
/// a recording is open; the picture is fetched once. Main thread only.
class SessionCardModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the team page for one session")
    Q_PROPERTY(QString sessionId READ sessionId CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString sessionName READ sessionName CONSTANT)
    /// Invalid without a type configuration: the view takes its surface colour. Grey, as the
    /// whole card, while the session is not relevant.
    Q_PROPERTY(QColor bandColor READ bandColor NOTIFY textsChanged)
    Q_PROPERTY(QColor titleColor READ titleColor NOTIFY textsChanged)
    Q_PROPERTY(QString startText READ startText NOTIFY textsChanged)
    Q_PROPERTY(QString badgeText READ badgeText NOTIFY textsChanged)
    Q_PROPERTY(bool relevant READ relevant NOTIFY textsChanged)
    /// The picture on disk once fetched; empty while loading or when the default shows.
    Q_PROPERTY(QUrl pictureSource READ pictureSource NOTIFY pictureChanged)
    Q_PROPERTY(bool showsDefaultPicture READ showsDefaultPicture NOTIFY pictureChanged)
    /// The picture could not be fetched: the football pitch shows, whatever the team's sport.
    Q_PROPERTY(bool pictureFailed READ pictureFailed NOTIFY pictureChanged)
    /// The field of the team's sport for the default picture; empty: the football pitch.
    Q_PROPERTY(QUrl sportPicture READ sportPicture CONSTANT)
    /// The inbox's cards take no long press.
    Q_PROPERTY(bool longPressEnabled READ longPressEnabled CONSTANT)
    /// The workspace route's location a tap opens.
    Q_PROPERTY(QString workspaceLocation READ workspaceLocation CONSTANT)
    Q_PROPERTY(zavro::LiveFlag *live READ live CONSTANT)
    Q_PROPERTY(zavro::SessionRecordingState *recording READ recording CONSTANT)
    /// The disrupted cameras' banners with their Retry; null without a box link.
    Q_PROPERTY(zavro::RecordingDisruptionBanners *disruptions READ disruptions CONSTANT)
    Q_MOC_INCLUDE("app/shared/views/recording/recording_disruption_banners.h")
    Q_PROPERTY(zavro::SessionTransferModel *transfer READ transfer CONSTANT)
public:
    SessionCardModel(std::string entityId, EntitySession session,
                     std::optional<EntitySceneContainerConfig> config, SessionCardServices services,
                     QObject *parent = nullptr);
    ~SessionCardModel() override;

    QString sessionId() const { return QString::fromStdString(m_session.uuid); }
    QString title() const { return QString::fromStdString(m_session.displayName()); }
    QString sessionName() const { return QString::fromStdString(m_session.name); }
    QColor bandColor() const;
    QColor titleColor() const;
    QString startText() const;
    QString badgeText() const;
    bool relevant() const;
    QUrl pictureSource() const { return m_pictureSource; }
    bool showsDefaultPicture() const { return m_showsDefault; }
    bool pictureFailed() const { return m_pictureFailed; }
    QUrl sportPicture() const;
    bool longPressEnabled() const;
    QString workspaceLocation() const;
    LiveFlag *live() const { return m_live.get(); }
    SessionRecordingState *recording() const { return m_recording.get(); }
    RecordingDisruptionBanners *disruptions() const { return m_disruptions.get(); }
    SessionTransferModel *transfer() const { return m_transfer.get(); }
    const SessionThumbnailChoice &thumbnail() const { return m_choice; }
    const EntitySession &session() const { return m_session; }
    const std::optional<std::string> &sportSlug() const { return m_services.sportSlug; }

    /// `SessionCardThumbnail::decodeExtent` for QML: -1 for "decode at full size".
    Q_INVOKABLE int decodeHeight(double logicalHeight, double devicePixelRatio) const
    {
        return SessionCardThumbnail::decodeExtent(logicalHeight, devicePixelRatio).value_or(-1);
    }
    /// Takes a new list of intervals: the badge's tick restarts when it differs.
    void setVideoIntervals(std::vector<MediaInterval> intervals);
    /// The language changed: the texts are read anew, and the default picture of the new
    /// locale is fetched when the session has none of its own.
    void retranslate();

Q_SIGNALS:
    void textsChanged();
    void pictureChanged();

private:
    const AppLocalizations &texts() const;
    void restartTickIfLive();
    /// The picture for the current locale; fetched anew when it differs from the one shown.
    void choosePicture();
    void fetchPicture();

    std::string m_entityId;
    EntitySession m_session;
    std::optional<EntitySceneContainerConfig> m_config;
    SessionCardServices m_services;
    SessionThumbnailChoice m_choice;
    bool m_chosen = false;
    QUrl m_pictureSource;
    bool m_showsDefault = true;
    bool m_pictureFailed = false;
    std::unique_ptr<OneShotTimer> m_tick;
    Subscription m_picture;
    std::unique_ptr<LiveFlag> m_live;
    std::unique_ptr<SessionRecordingState> m_recording;
    std::unique_ptr<RecordingDisruptionBanners> m_disruptions;
    std::unique_ptr<SessionTransferModel> m_transfer;
};

} // namespace zavro
