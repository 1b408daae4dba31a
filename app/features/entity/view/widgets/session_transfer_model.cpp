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
    return found == codePoints.end() ? 0 : found->second;
}

} // namespace

QString transferColorRole(TransferColor color)
{
    switch (color) {
    case TransferColor::OnSurfaceVariant: return QStringLiteral("onSurfaceVariant");
    case TransferColor::Primary: return QStringLiteral("primary");
    case TransferColor::Tertiary: return QStringLiteral("tertiary");
    case TransferColor::Error: return QStringLiteral("error");
    case TransferColor::Orange: return QStringLiteral("orange");
    case TransferColor::Strong: return QStringLiteral("strong");
    case TransferColor::Grey: return QStringLiteral("grey");
    }
    return QStringLiteral("grey");
}

QVariantMap transferBlockMap(const std::optional<TransferStatusBlock> &block)
{
    if (!block)
        return {};
    return {{QStringLiteral("icon"), iconCodePoint(block->icon)},
            {QStringLiteral("iconName"), block->icon},
            {QStringLiteral("color"), transferColorRole(block->color)},
            {QStringLiteral("label"), block->label},
            {QStringLiteral("detail"), block->detail.value_or(QString())},
            {QStringLiteral("progress"), block->progress.value_or(-1.0)}};
}

SessionTransferModel::SessionTransferModel(std::string sessionId, SessionTransferServices services,
                                           QObject *parent)
    : QObject(parent), m_sessionId(std::move(sessionId)), m_services(std::move(services))
{
    if (m_services.watchUpload) {
        m_uploadSubscription =
            m_services.watchUpload(m_sessionId)
                .listen([this](const Result<std::optional<UploadProgress>> &value) {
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
    auto alive = m_alive;
    auto reading = m_services.isMarked(m_sessionId);
    const auto marked = co_await std::move(reading);
    if (!*alive)
        co_return;
    const bool value = marked.ok() && marked.value();
    if (value == m_marked)
        co_return;
    m_marked = value;
    Q_EMIT changed();
}

QVariantMap SessionTransferModel::uploadBlock() const
{
    return transferBlockMap(uploadStatusBlock(m_upload));
}

QVariantMap SessionTransferModel::downloadBlock() const
{
    auto map = transferBlockMap(downloadStatusBlock(m_download));
    if (m_download)
        map.insert(QStringLiteral("barColor"), downloadColor(*m_download));
    return map;
}

QVariantMap SessionTransferModel::uploadIndicator() const
{
    QVariantMap map{{QStringLiteral("shown"), false}};
    if (!m_upload || m_upload->phase == UploadPhase::Pending ||
        m_upload->phase == UploadPhase::Excluded)
        return map;
    map.insert(QStringLiteral("shown"), true);
    switch (m_upload->phase) {
    case UploadPhase::Uploading:
        map.insert(QStringLiteral("phase"), int(SessionTransferModel::IndicatorPhase::Uploading));
        map.insert(QStringLiteral("progress"), uploadProgressValue(*m_upload).value_or(-1.0));
        map.insert(QStringLiteral("icon"), iconCodePoint(QStringLiteral("cloud-upload-outline")));
        map.insert(QStringLiteral("color"), QStringLiteral("primary"));
        map.insert(QStringLiteral("tooltip"), uploadingLabel(*m_upload));
        break;
    case UploadPhase::Uploaded:
        map.insert(QStringLiteral("phase"), int(SessionTransferModel::IndicatorPhase::Uploaded));
        map.insert(QStringLiteral("progress"), 1.0);
        map.insert(QStringLiteral("icon"), iconCodePoint(QStringLiteral("cloud-check")));
        map.insert(QStringLiteral("color"), QStringLiteral("tertiary"));
        map.insert(QStringLiteral("tooltip"),
                   QCoreApplication::translate("SessionTransferStatus", "In the cloud"));
        break;
    default:
        map.insert(QStringLiteral("phase"), int(SessionTransferModel::IndicatorPhase::Error));
        map.insert(QStringLiteral("icon"), iconCodePoint(QStringLiteral("cloud-off-outline")));
        map.insert(QStringLiteral("color"), QStringLiteral("error"));
        map.insert(QStringLiteral("tooltip"),
                   QCoreApplication::translate("SessionTransferStatus", "Upload failed"));
        break;
    }
    return map;
}

QVariantMap SessionTransferModel::downloadIndicator() const
{
    const bool active =
        m_download && (m_download->status != DownloadStatus::Idle || m_download->sourceUnavailable);
    if (!m_marked && !active)
        return {{QStringLiteral("kind"), QStringLiteral("none")}};
    if (m_download && m_download->sourceUnavailable)
        return {{QStringLiteral("kind"), QStringLiteral("unavailable")},
                {QStringLiteral("icon"), iconCodePoint(QStringLiteral("download-off-outline"))},
                {QStringLiteral("iconColor"), QStringLiteral("orange")}};
    if (!m_download || m_download->media.empty())
        return {{QStringLiteral("kind"), QStringLiteral("waiting")},
                {QStringLiteral("icon"), iconCodePoint(QStringLiteral("clock-outline"))},
                {QStringLiteral("iconColor"), QStringLiteral("grey")}};
    const double fraction = m_download->progress();
    const bool spinning = fraction == 0.0 || m_download->status == DownloadStatus::Pending;
    const bool completed = m_download->status == DownloadStatus::Completed;
    const bool strong = completed || m_download->status == DownloadStatus::Downloading;
    return {
        {QStringLiteral("kind"), QStringLiteral("ring")},
        {QStringLiteral("progress"), spinning ? -1.0 : fraction},
        {QStringLiteral("ringColor"), downloadColor(*m_download)},
        {QStringLiteral("icon"),
         iconCodePoint(completed ? QStringLiteral("check-circle-outline")
                                 : QStringLiteral("download-circle-outline"))},
        {QStringLiteral("iconColor"), strong ? QStringLiteral("strong") : QStringLiteral("grey")}};
}

} // namespace zavro

#include "moc_session_transfer_model.cpp"
