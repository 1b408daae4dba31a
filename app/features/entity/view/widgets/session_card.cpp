/*
 * Supplies what a session card displays, such as its picture, coloured band, start time and
 * duration badge. The constructor fills in a missing clock and timer source, builds the helper
 * models, starts the badge timer and chooses the picture. Picture work runs from `choosePicture`,
 * which picks and checks an address, to `fetchPicture`, which listens for the cached file. Changes
 * are announced separately through `textsChanged` and `pictureChanged`; new intervals and timer
 * ticks set off the first, a language change the first and possibly the second.
 */
#include "app/features/entity/view/widgets/session_card.h"

#include "app/routing/app_route.h"
#include "app/shared/format/download_format.h"
#include "app/shared/format/text_color.h"
#include "app/shared/format/time_format.h"
#include "app/shared/l10n/app_localizations.h"
#include "app/shared/views/recording/recording_disruption_banners.h"
#include "domain/features/sessions/session_liveness.h"
#include "domain/models/scene_container/scene_container_ref.h"
#include "domain/models/session/media_coverage.h"
#include "domain/models/tactics/tactics_background.h"

#include <QUrl>

#include <cmath>

namespace zavro {

namespace {

using namespace std::chrono_literals;

constexpr std::chrono::milliseconds badgeTick = 30s;

// The value is read as 0xAARRGGBB, alpha included: 0x80FF0000 gives a red with alpha 128.
QColor cardArgb(std::uint32_t value)
{
    return QColor::fromRgba(value);
}

} // namespace

// Rounds up so the picture is not decoded smaller than it is drawn: 100.5 at a ratio of 1.5 is
// 150.75 and gives 151. Zero, negative and non-finite extents give none.
std::optional<int> SessionCardThumbnail::decodeExtent(double logicalExtent, double devicePixelRatio)
{
    if (!std::isfinite(logicalExtent) || logicalExtent <= 0.0)
        return std::nullopt;
    const double physical = std::ceil(logicalExtent * devicePixelRatio);
    // A ratio that is not finite, or a product past what an int holds, gives no sensible size.
    if (!std::isfinite(physical) || physical <= 0.0 || physical > 1'000'000.0)
        return std::nullopt;
    return int(physical);
}

// An https address is accepted from every host, plain http only from `boxHost`, compared without
// regard to case. Strict parsing turns down malformed addresses, and one without a host, such as a
// bare file path, is refused.
bool SessionCardThumbnail::isLoadableUrl(const std::string &url,
                                         const std::optional<std::string> &boxHost)
{
    const QUrl parsed(QString::fromStdString(url), QUrl::StrictMode);
    if (!parsed.isValid() || parsed.host().isEmpty())
        return false;
    const QString scheme = parsed.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    return scheme == QLatin1String("http") && boxHost && !boxHost->empty() &&
           parsed.host().compare(QString::fromStdString(*boxHost), Qt::CaseInsensitive) == 0;
}

SessionThumbnailChoice
SessionCardThumbnail::choose(const EntitySession &session,
                             const std::optional<EntitySceneContainerConfig> &config,
                             const std::string &localeId, const std::optional<std::string> &boxHost)
{
    SessionThumbnailChoice choice;
    if (session.thumbnail && !session.thumbnail->empty()) {
        choice.url = session.thumbnail;
        choice.cacheKey = session.thumbnailCacheKey;
    } else if (config) {
        if (const auto found = config->defaultImages.find(localeId);
            found != config->defaultImages.end() && !found->second.empty())
            choice.url = found->second;
    }
    // A refused address empties the whole choice, cache key included; a refused thumbnail does not
    // fall back to the config's picture.
    if (choice.url && !isLoadableUrl(*choice.url, boxHost))
        return {};
    // An empty key would otherwise be returned by `storageKey` and put unrelated pictures under
    // one entry.
    if (choice.cacheKey && choice.cacheKey->empty())
        choice.cacheKey.reset();
    return choice;
}

// Prefers the given key. Else the address without query, fragment and user info serves, so
// `a.webp?v=1` and `a.webp?v=2` on one host share an entry.
std::string SessionCardThumbnail::storageKey(const SessionThumbnailChoice &choice)
{
    if (choice.cacheKey)
        return *choice.cacheKey;
    if (!choice.url)
        return {};
    const QUrl url(QString::fromStdString(*choice.url));
    return url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo)
        .toString()
        .toStdString();
}

QString sessionCategoryLabel(const AppLocalizations &texts, const std::string &typeKey,
                             const QString &fallback)
{
    if (typeKey == "game")
        return texts.translate("SessionCard", "Matches");
    if (typeKey == "training")
        return texts.translate("SessionCard", "Trainings");
    if (typeKey == "analysis")
        return texts.translate("SessionCard", "Analyses");
    return fallback;
}

std::optional<QString> coveredDurationText(const AppLocalizations &texts,
                                           const std::vector<MediaInterval> &intervals,
                                           std::chrono::system_clock::time_point now)
{
    const auto text = formatCoveredDuration(texts, MediaCoverage::unionOf(intervals, now));
    if (!text)
        return std::nullopt;
    return QString::fromStdString(*text);
}

// One interval without an end is enough: its length depends on `now`, so the badge text goes stale
// unless it is read again.
bool coveredDurationTicks(const std::vector<MediaInterval> &intervals)
{
    for (const auto &interval : intervals)
        if (!interval.endedAt)
            return true;
    return false;
}

SessionCardModel::SessionCardModel(std::string entityId, EntitySession session,
                                   std::optional<EntitySceneContainerConfig> config,
                                   SessionCardServices services, QObject *parent)
    : QObject(parent), m_entityId(std::move(entityId)), m_session(std::move(session)),
      m_config(std::move(config)), m_services(std::move(services))
{
    // The defaults come first because the status check, the live stream and the badge timer below
    // use the clock or the timers.
    if (!m_services.clock)
        m_services.clock = systemWallClock();
    if (!m_services.timers)
        m_services.timers = qtTimerSource();
    // The state at this moment seeds the flag, so the card need not wait for the stream's first
    // event.
    const bool liveNow = m_session.statusAt(m_services.clock()) == SessionStatus::Live;
    m_live = std::make_unique<LiveFlag>(sessionLiveStream(m_session.expectedDurationMinutes,
                                                          m_session.isArchived, m_session.startTime,
                                                          m_services.clock, m_services.timers),
                                        liveNow, m_session.uuid);
    m_recording = std::make_unique<SessionRecordingState>(m_services.box, m_session.uuid);
    if (m_services.disruptions)
        m_disruptions = m_services.disruptions(m_session.uuid, m_entityId);
    m_transfer = std::make_unique<SessionTransferModel>(m_session.uuid, m_services.transfer);
    restartTickIfLive();
    choosePicture();
}

SessionCardModel::~SessionCardModel()
{
    if (m_disruptions)
        m_disruptions->close();
}

const AppLocalizations &SessionCardModel::texts() const
{
    return m_services.localizations ? m_services.localizations() : fallbackAppLocalizations();
}

QUrl SessionCardModel::sportPicture() const
{
    // The football pitch is the default picture itself; another sport shows its own full field,
    // the first of its built-in tactics pictures.
    if (!m_services.sportSlug || *m_services.sportSlug == "soccer")
        return {};
    const auto templates = templatesForSport(m_services.sportSlug);
    if (templates.empty())
        return {};
    return QUrl(QStringLiteral("qrc:/assets/tactics/%1.webp")
                    .arg(QString::fromStdString(templates.front().slug)));
}

// An invalid colour stands for a session without a config, and `titleColor` checks for it. A
// session that is no longer relevant gets its colour without saturation.
QColor SessionCardModel::bandColor() const
{
    if (!m_config)
        return QColor();
    const QColor colour = cardArgb(m_config->color);
    return relevant() ? colour : withoutSaturation(colour);
}

// Computed from the band as shown, after any loss of saturation, so the text suits the colour
// actually behind it.
QColor SessionCardModel::titleColor() const
{
    const QColor band = bandColor();
    return band.isValid() ? calculateTextColor(band) : QColor();
}

QString SessionCardModel::startText() const
{
    return QString::fromStdString(formatStartTime(texts(), m_session.startTime));
}

QString SessionCardModel::badgeText() const
{
    return coveredDurationText(texts(), m_session.videoIntervals, m_services.clock())
        .value_or(QString());
}

bool SessionCardModel::relevant() const
{
    return m_session.isRelevantAt(m_services.clock());
}

bool SessionCardModel::longPressEnabled() const
{
    return m_entityId != inboxEntityId;
}

QString SessionCardModel::workspaceLocation() const
{
    const SceneContainerRef ref(SessionContainerRef{m_entityId, m_session.uuid});
    return QString::fromStdString(SceneContainerRoute{ref.toLocation()}.location());
}

void SessionCardModel::setVideoIntervals(std::vector<MediaInterval> intervals)
{
    // Equal intervals leave a running timer undisturbed and spare the card a refresh.
    if (intervals == m_session.videoIntervals)
        return;
    m_session.videoIntervals = std::move(intervals);
    restartTickIfLive();
    Q_EMIT textsChanged();
}

// The old timer is dropped first, so at most one runs, and none once every interval has ended.
void SessionCardModel::restartTickIfLive()
{
    m_tick.reset();
    if (!coveredDurationTicks(m_session.videoIntervals))
        return;
    // The callback starts the timer again itself, so the ticks go on for as long as `m_tick`
    // exists.
    m_tick = m_services.timers->createTimer([this] {
        Q_EMIT textsChanged();
        if (m_tick)
            m_tick->start(badgeTick);
    });
    m_tick->start(badgeTick);
}

// The picture is chosen again because the config's default pictures depend on the locale; the
// texts are announced even if it stays the same.
void SessionCardModel::retranslate()
{
    choosePicture();
    Q_EMIT textsChanged();
}

void SessionCardModel::choosePicture()
{
    // The default pictures are keyed by the locale's identifier: "de", or "en_US" for a locale
    // with a country.
    const auto boxHost = m_services.boxHost ? m_services.boxHost() : std::nullopt;
    auto choice = SessionCardThumbnail::choose(m_session, m_config, texts().localeName(), boxHost);
    // `m_chosen` lets the first run through even when the choice is empty and equals the initial
    // `m_choice`. Later, an equal choice keeps the picture already loaded.
    if (m_chosen && choice == m_choice)
        return;
    m_chosen = true;
    m_choice = std::move(choice);
    // Cancelling before the state is reset keeps a late event of the old picture from replacing
    // the new one.
    m_picture.cancel();
    m_pictureSource.clear();
    m_showsDefault = true;
    m_pictureFailed = false;
    fetchPicture();
    Q_EMIT pictureChanged();
}

void SessionCardModel::fetchPicture()
{
    if (!m_choice.url || !m_services.fetchPicture)
        return;
    // Until the file arrives, neither the default nor a picture is shown.
    m_showsDefault = false;
    m_picture = m_services.fetchPicture(*m_choice.url, SessionCardThumbnail::storageKey(m_choice))
                    .listen([this](const Result<FileCacheEvent> &event) {
                        if (!event.ok()) {
                            // A picture that cannot be loaded shows the default; nothing is
                            // reported.
                            m_pictureSource.clear();
                            m_showsDefault = true;
                            m_pictureFailed = true;
                            Q_EMIT pictureChanged();
                            return;
                        }
                        // Other events of the cache are ignored; a later file replaces an earlier
                        // one.
                        if (const auto *file = std::get_if<FileCacheFile>(&event.value())) {
                            m_pictureSource =
                                QUrl::fromLocalFile(QString::fromStdString(file->path.string()));
                            m_showsDefault = false;
                            Q_EMIT pictureChanged();
                        }
                    });
}

} // namespace zavro

#include "moc_session_card.cpp"
