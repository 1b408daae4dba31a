/*
 * Opens loopback playback endpoints in the player for the coordinator and passes on its seek,
 * play, pause, supersede and close calls with their generation. A video must be prepared before an
 * open, which joins that video's data with the endpoint's address. The open also keeps the view
 * origin, from which engine positions are later mapped to positions in the recording. A refusal by
 * the player is remembered, so that the same failure can be recognised when it comes back.
 */
#include "app/features/session/zavro_playback_engine_port.h"

#include <QRegularExpression>
#include <QString>
#include <QUrl>

#include <stdexcept>
#include <utility>

namespace zavro {

using std::chrono::duration_cast;
using std::chrono::microseconds;
using std::chrono::milliseconds;

bool ZavroPlaybackEnginePort::acceptsEndpoint(const std::string &uri)
{
    // Digits are not range-checked: every 127.x.x.x address is the loopback interface.
    static const QRegularExpression loopback(QStringLiteral("^127(?:\\.\\d{1,3}){3}$"));
    // Strict mode makes a malformed address invalid instead of letting QUrl repair it.
    const QUrl url(QString::fromStdString(uri), QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QStringLiteral("http"))
        return false;
    // QUrl gives an IPv6 host without its brackets, hence the bare "::1" below.
    const auto host = url.host();
    const bool local = host == QStringLiteral("localhost") || host == QStringLiteral("::1") ||
                       loopback.match(host).hasMatch();
    // The path is compared in its encoded form, so an escaped slash does not count as a separator
    // in the prefix.
    return local && url.path(QUrl::FullyEncoded).startsWith(QStringLiteral("/playback/v1/"));
}

bool ZavroPlaybackEnginePort::isRendererFailure(const Failure &failure) const
{
    // False until an open has been refused; a newer refusal replaces the remembered one.
    return m_refusal && m_refusal->isSameAs(failure);
}

QCoro::Task<> ZavroPlaybackEnginePort::open(std::int64_t generation, PlaybackIntent intent,
                                            std::string uri,
                                            std::optional<PlaylistViewOrigin> viewOrigin)
{
    // Not failures of the player: the coordinator reports them as errors of its own step.
    if (!acceptsEndpoint(uri))
        throw std::logic_error("Playback-v2 renderer accepts localhost handles only");
    if (!m_prepared)
        throw std::logic_error("No VideoInfo prepared for renderer");
    const auto alive = m_alive;
    // Replaced on every open, also with none, so an offset from an earlier window cannot shift the
    // positions of this endpoint.
    m_origin = viewOrigin;
    // The endpoint may serve only a window of the recording: the player shows positions of the
    // whole of it.
    m_player.setTimelineOffsetFromCoordinator(
        viewOrigin ? duration_cast<milliseconds>(viewOrigin->mediaOffset) : milliseconds{0});
    // Built afresh so that m_prepared keeps its own addresses: a later open for the other renderer
    // still finds them there.
    VideoInfo video;
    video.id = m_prepared->id;
    video.size = m_prepared->size;
    video.startTime = m_prepared->startTime;
    video.timelineScale = m_prepared->timelineScale;
    video.latency = m_prepared->latency;
    video.growing = false;
    const bool live = intent == PlaybackIntent::LiveEdge;
    // The endpoint takes the place of the address of the renderer being opened; the other address
    // stays as prepared.
    if (live) {
        video.vodUrl = m_prepared->vodUrl;
        video.liveUrl = uri;
    } else {
        video.vodUrl = uri;
        video.liveUrl = m_prepared->liveUrl;
    }
    auto opening = m_player.openFromCoordinator(static_cast<int>(generation), live, video);
    const auto opened = co_await std::move(opening);
    if (!opened.ok()) {
        if (*alive)
            m_refusal = opened.failure();
        throw FailureException(opened.failure());
    }
}

QCoro::Task<> ZavroPlaybackEnginePort::seek(microseconds position, std::int64_t generation)
{
    // The player counts in milliseconds, so the rest is cut off: 1,999 µs seeks to 1 ms.
    return m_player.seekFromCoordinator(duration_cast<milliseconds>(position),
                                        static_cast<int>(generation));
}

QCoro::Task<> ZavroPlaybackEnginePort::play(std::int64_t generation)
{
    return m_player.playFromCoordinator(static_cast<int>(generation));
}

QCoro::Task<> ZavroPlaybackEnginePort::pause(std::int64_t generation)
{
    return m_player.pauseFromCoordinator(static_cast<int>(generation));
}

void ZavroPlaybackEnginePort::supersede(std::int64_t generation)
{
    m_player.supersedeFromCoordinator(static_cast<int>(generation));
}

QCoro::Task<> ZavroPlaybackEnginePort::close(std::int64_t generation)
{
    return m_player.closeFromCoordinator(static_cast<int>(generation));
}

microseconds ZavroPlaybackEnginePort::sourcePositionForEnginePosition(microseconds position) const
{
    // If the endpoint's window begins 60 s into the recording, engine position 5 s is 65 s in the
    // recording. Without an origin both are the same.
    return position + (m_origin ? m_origin->mediaOffset : microseconds{0});
}

} // namespace zavro
