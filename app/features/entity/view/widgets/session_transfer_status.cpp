/*
 * Turns upload and download progress into the icon, colour, label, detail text and bar value of
 * the transfer sheet's two sections. uploadStatusBlock() and downloadStatusBlock() are the entry
 * points; each takes an optional progress and builds its block from the smaller label and value
 * functions here. The functions keep no state, so a block depends on the progress passed in and on
 * the installed translations. A missing bar value has its own meaning, so it must not be replaced
 * by 0.0.
 */
#include "app/features/entity/view/widgets/session_transfer_status.h"

#include "app/shared/format/size_format.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace zavro {

// The reported figure wins over the segment count. NaN, infinity, zero and negative figures fall
// through to the segments: a figure of 1.7 gives 1.0, while 0 with 3 of 10 segments gives 0.3.
std::optional<double> uploadProgressValue(const UploadProgress &progress)
{
    // A peer's figure may be anything: only a finite value above 0 counts.
    if (std::isfinite(progress.progress) && progress.progress > 0)
        return std::min(progress.progress, 1.0);
    // The total must be present before it is dereferenced, and a total of at least 1 rules out a
    // division by zero. With 0 of 10 segments the result is none, not 0.0.
    if (progress.segmentsUploaded >= 1 && progress.segmentsTotal && *progress.segmentsTotal >= 1)
        return std::clamp(double(progress.segmentsUploaded) / double(*progress.segmentsTotal), 0.0,
                          1.0);
    return std::nullopt;
}

QString uploadingLabel(const UploadProgress &progress)
{
    if (!progress.segmentsTotal || *progress.segmentsTotal < 1)
        return QCoreApplication::translate("SessionTransferStatus", "Uploading");
    // Unlike the bar value, the count shows from the start: 0 of 10 reads "Uploading (0/10)".
    return QCoreApplication::translate("SessionTransferStatus", "Uploading (%1/%2)")
        .arg(progress.segmentsUploaded)
        .arg(*progress.segmentsTotal);
}

std::optional<TransferStatusBlock> uploadStatusBlock(const std::optional<UploadProgress> &progress)
{
    if (!progress)
        return std::nullopt;
    switch (progress->phase) {
    case UploadPhase::Pending:
        // The fields are filled by position, so their order must follow TransferStatusBlock: icon,
        // color, label, detail, progress.
        return TransferStatusBlock{
            "cloud-clock-outline",
            TransferColor::OnSurfaceVariant,
            QCoreApplication::translate("SessionTransferStatus", "Upload pending"),
            {},
            {}};
    case UploadPhase::Uploading: {
        // One value feeds both the detail and the bar, so they agree: 0.456 goes to the bar as it
        // is and reads "46 %". Without a value there is no detail either.
        const auto value = uploadProgressValue(*progress);
        std::optional<QString> detail;
        if (value)
            detail = QStringLiteral("%1 %").arg(std::lround(*value * 100.0));
        return TransferStatusBlock{"cloud-upload-outline", TransferColor::Primary,
                                   uploadingLabel(*progress), detail, value};
    }
    case UploadPhase::Uploaded:
        // The bar is full here whatever figure or segment count came with the phase.
        return TransferStatusBlock{
            "cloud-check",
            TransferColor::Tertiary,
            QCoreApplication::translate("SessionTransferStatus", "In the cloud"),
            {},
            1.0};
    case UploadPhase::Error:
        return TransferStatusBlock{
            "cloud-off-outline",
            TransferColor::Error,
            QCoreApplication::translate("SessionTransferStatus", "Upload failed"),
            {},
            {}};
    case UploadPhase::Excluded:
        return TransferStatusBlock{
            "cloud-off-outline",
            TransferColor::OnSurfaceVariant,
            QCoreApplication::translate("SessionTransferStatus", "Upload excluded"),
            {},
            {}};
    }
    return std::nullopt;
}

QString formatTransferMinutes(std::chrono::microseconds duration)
{
    // The cast drops part seconds, so 59.9 s counts as 59.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(duration).count();
    const double minutes = double(seconds) / 60.0;
    // The limit is tested before rounding: 599 s is about 9.98 and reads "10.0", while 600 s reads
    // "10".
    if (minutes < 10.0)
        return QString::number(minutes, 'f', 1);
    return QString::number(minutes, 'f', 0);
}

std::optional<QString> downloadDetailLabel(const SessionDownloadProgress &progress)
{
    if (progress.sourceUnavailable)
        return std::nullopt;
    // Time and size are decided separately, so a download whose total duration is still under a
    // second can show its size alone.
    std::optional<QString> time;
    if (progress.totalDuration() >= std::chrono::seconds{1})
        time = QCoreApplication::translate("SessionTransferStatus", "%1 of %2 min")
                   .arg(formatTransferMinutes(progress.downloadedDuration()),
                        formatTransferMinutes(progress.totalDuration()));
    std::optional<QString> size;
    if (progress.bytesDownloaded() >= 1)
        size = QString::fromStdString(formatBytes(progress.bytesDownloaded()));
    if (time && size)
        return *time + QStringLiteral(" · ") + *size;
    // When neither part exists, size is empty too, so this returns none.
    return time ? time : size;
}

QString downloadStatusLabel(const SessionDownloadProgress &progress)
{
    // Tested before the status, so an unavailable source hides even Completed or Failed.
    if (progress.sourceUnavailable)
        return QCoreApplication::translate("SessionTransferStatus", "Source unavailable");
    switch (progress.status) {
    case DownloadStatus::Reconciling:
        return QCoreApplication::translate("SessionTransferStatus", "Checking local files…");
    case DownloadStatus::Pending:
        return QCoreApplication::translate("SessionTransferStatus", "Pending");
    case DownloadStatus::Idle: return QCoreApplication::translate("SessionTransferStatus", "Idle");
    case DownloadStatus::Downloading:
        return QCoreApplication::translate("SessionTransferStatus", "Downloading...");
    case DownloadStatus::Paused:
        return QCoreApplication::translate("SessionTransferStatus", "Paused — source unavailable");
    case DownloadStatus::Completed:
        // All known parts may be there while the recording still grows, so only a final manifest
        // earns the plain "Completed".
        return progress.manifestIsFinal()
                   ? QCoreApplication::translate("SessionTransferStatus", "Completed")
                   : QCoreApplication::translate("SessionTransferStatus",
                                                 "Complete up to the current recording state");
    case DownloadStatus::Failed:
        return QCoreApplication::translate("SessionTransferStatus", "Failed");
    case DownloadStatus::Cancelled:
        return QCoreApplication::translate("SessionTransferStatus", "Cancelled");
    }
    return QCoreApplication::translate("SessionTransferStatus", "Idle");
}

std::optional<TransferStatusBlock>
downloadStatusBlock(const std::optional<SessionDownloadProgress> &progress)
{
    if (!progress)
        return std::nullopt;
    TransferStatusBlock block;
    const bool completed = progress->status == DownloadStatus::Completed;
    if (progress->sourceUnavailable) {
        block.icon = "download-off-outline";
        block.color = TransferColor::Orange;
    } else {
        block.icon = completed ? "check-circle-outline" : "download-circle-outline";
        // Strong marks a running or finished download; the other states, such as Paused and
        // Failed, stay grey.
        block.color = completed || progress->status == DownloadStatus::Downloading
                          ? TransferColor::Strong
                          : TransferColor::Grey;
    }
    block.label = downloadStatusLabel(*progress);
    block.detail = downloadDetailLabel(*progress);
    // The order matters: a completed download whose source is unavailable gets no value, and a
    // completed one is full whatever progress() returns. A fraction of 0.0 leaves the value empty,
    // while a failed download at 0.4 keeps its bar at 0.4.
    if (progress->sourceUnavailable || progress->status == DownloadStatus::Pending)
        block.progress = std::nullopt;
    else if (completed)
        block.progress = 1.0;
    else if (const double fraction = progress->progress(); fraction != 0.0)
        block.progress = fraction;
    return block;
}

} // namespace zavro
