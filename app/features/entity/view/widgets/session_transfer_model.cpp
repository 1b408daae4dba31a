/*
 * Turns one session's upload, download and download mark into the figures its card and status
 * sheet read. The two streams and the single mark read each store their latest value and emit one
 * shared signal, and only when that value differs. The figures are not stored: every getter works
 * them out from the current values, so a binding that re-reads after the signal sees a consistent
 * state. Names of glyphs become code points on the way, and missing progress becomes -1.
 */
#include "app/features/entity/view/widgets/session_transfer_model.h"

#include "app/shared/format/download_format.h"

#include <QCoreApplication>

#include <map>

namespace zavro {

namespace {

/// The glyphs the transfer views use, by their names in the bundled icon font.
int iconCodePoint(const QString &name)
{
    static const std::map<QString, int> codePoints = {
        {QStringLiteral("cloud-clock-outline"), 0xF1BEF},
        {QStringLiteral("cloud-upload-outline"), 0xF0B7E},
        {QStringLiteral("cloud-check"), 0xF1BEB},
        {QStringLiteral("cloud-off-outline"), 0xF0164},
        {QStringLiteral("download-off-outline"), 0xF10B1},
        {QStringLiteral("check-circle-outline"), 0xF05E1},
        {QStringLiteral("download-circle-outline"), 0xF1465},
        {QStringLiteral("clock-outline"), 0xF0150},
    };
    const auto found = codePoints.find(name);
    // A name that is not in the table gives 0, the same value a figure has before an icon is set.
    return found == codePoints.end() ? 0 : found->second;
}

} // namespace

TransferBlockFigure transferBlockFigure(const std::optional<TransferStatusBlock> &block)
{
    if (!block)
        return {};
    TransferBlockFigure figure;
    figure.shown = true;
    figure.icon = iconCodePoint(block->icon);
    figure.color = block->color;
    figure.label = block->label;
    // The QML value types carry no optionals, so an absent detail becomes an empty string and
    // absent progress -1, which differs from a real 0.
    figure.detail = block->detail.value_or(QString());
    figure.progress = block->progress.value_or(-1.0);
    return figure;
}

SessionTransferModel::SessionTransferModel(std::string sessionId, SessionTransferServices services,
                                           QObject *parent)
    : QObject(parent), m_sessionId(std::move(sessionId)), m_services(std::move(services))
{
    // An empty std::function throws when called, so each service is tested first. The listener
    // captures this, and the subscription is kept in a member so that it ends with the model.
    if (m_services.watchUpload) {
        m_uploadSubscription =
            m_services.watchUpload(m_sessionId)
                .listen([this](const Result<std::optional<UploadProgress>> &value) {
                    // An error is stored as no value: one that follows a running upload clears the
                    // figure and emits, while a second error in a row changes nothing and stays
                    // silent.
                    auto next = value.ok() ? value.value() : std::nullopt;
                    if (next == m_upload)
                        return;
                    m_upload = std::move(next);
                    Q_EMIT changed();
                });
    }
    if (m_services.watchDownload) {
        m_downloadSubscription =
            m_services.watchDownload(m_sessionId)
                .listen([this](const Result<SessionDownloadProgress> &value) {
                    auto next = value.ok() ? std::optional<SessionDownloadProgress>(value.value())
                                           : std::nullopt;
                    if (next == m_download)
                        return;
                    m_download = std::move(next);
                    Q_EMIT changed();
                });
    }
    if (m_services.isMarked)
        QCoro::connect(readMark(), this, [] {});
}

SessionTransferModel::~SessionTransferModel()
{
    *m_alive = false;
}

QCoro::Task<> SessionTransferModel::readMark()
{
    // The model may be destroyed while the read is suspended. This local copy keeps the flag
    // readable after that, and no member may be touched after the co_await until it has been
    // checked.
    auto alive = m_alive;
    auto reading = m_services.isMarked(m_sessionId);
    const auto marked = co_await std::move(reading);
    if (!*alive)
        co_return;
    // A failed read counts as not marked. The mark starts out false, so only a successful true
    // emits.
    const bool value = marked.ok() && marked.value();
    if (value == m_marked)
        co_return;
    m_marked = value;
    Q_EMIT changed();
}

TransferBlockFigure SessionTransferModel::uploadBlock() const
{
    return transferBlockFigure(uploadStatusBlock(m_upload));
}

TransferBlockFigure SessionTransferModel::downloadBlock() const
{
    auto figure = transferBlockFigure(downloadStatusBlock(m_download));
    // The same colour function serves the card's ring, so the sheet's bar and the ring match.
    if (m_download)
        figure.barColor = downloadColor(*m_download);
    return figure;
}

UploadIndicatorFigure SessionTransferModel::uploadIndicator() const
{
    UploadIndicatorFigure figure;
    // Returning here also guarantees that the switch below has an upload to read.
    if (!m_upload || m_upload->phase == UploadPhase::Pending ||
        m_upload->phase == UploadPhase::Excluded)
        return figure;
    figure.shown = true;
    switch (m_upload->phase) {
    case UploadPhase::Uploading:
        figure.phase = int(SessionTransferModel::IndicatorPhase::Uploading);
        figure.progress = uploadProgressValue(*m_upload).value_or(-1.0);
        figure.icon = iconCodePoint(QStringLiteral("cloud-upload-outline"));
        figure.color = TransferColor::Primary;
        figure.tooltip = uploadingLabel(*m_upload);
        break;
    case UploadPhase::Uploaded:
        figure.phase = int(SessionTransferModel::IndicatorPhase::Uploaded);
        figure.progress = 1.0;
        figure.icon = iconCodePoint(QStringLiteral("cloud-check"));
        figure.color = TransferColor::Tertiary;
        figure.tooltip = QCoreApplication::translate("SessionTransferStatus", "In the cloud");
        break;
    // Takes every phase not handled above, so a phase added to the enum would show as a failed
    // upload until it gets its own case.
    default:
        figure.phase = int(SessionTransferModel::IndicatorPhase::Error);
        figure.icon = iconCodePoint(QStringLiteral("cloud-off-outline"));
        figure.color = TransferColor::Error;
        figure.tooltip = QCoreApplication::translate("SessionTransferStatus", "Upload failed");
        break;
    }
    return figure;
}

DownloadIndicatorFigure SessionTransferModel::downloadIndicator() const
{
    DownloadIndicatorFigure figure;
    // An idle download still counts as active when its source is unavailable; otherwise an
    // unmarked session would show nothing for it.
    const bool active =
        m_download && (m_download->status != DownloadStatus::Idle || m_download->sourceUnavailable);
    if (!m_marked && !active)
        return figure;
    // Tested before the empty media list, so an unavailable source without media shows as
    // unavailable and not as waiting.
    if (m_download && m_download->sourceUnavailable) {
        figure.kind = DownloadIndicatorKind::Unavailable;
        figure.icon = iconCodePoint(QStringLiteral("download-off-outline"));
        figure.iconColor = TransferColor::Orange;
        return figure;
    }
    // Reached by a marked session with no download yet, and by an active download that lists no
    // media.
    if (!m_download || m_download->media.empty()) {
        figure.kind = DownloadIndicatorKind::Waiting;
        figure.icon = iconCodePoint(QStringLiteral("clock-outline"));
        return figure;
    }
    const double fraction = m_download->progress();
    // A pending download spins even at 0.4, while a downloading one at 0.4 shows 0.4. A marked but
    // idle session with media also gets here and keeps its fraction, with a grey icon.
    const bool spinning = fraction == 0.0 || m_download->status == DownloadStatus::Pending;
    const bool completed = m_download->status == DownloadStatus::Completed;
    const bool strong = completed || m_download->status == DownloadStatus::Downloading;
    figure.kind = DownloadIndicatorKind::Ring;
    figure.progress = spinning ? -1.0 : fraction;
    figure.ringColor = downloadColor(*m_download);
    figure.icon = iconCodePoint(completed ? QStringLiteral("check-circle-outline")
                                          : QStringLiteral("download-circle-outline"));
    figure.iconColor = strong ? TransferColor::Strong : TransferColor::Grey;
    return figure;
}

} // namespace zavro

#include "moc_session_transfer_model.cpp"
