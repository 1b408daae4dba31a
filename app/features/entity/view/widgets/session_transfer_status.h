#pragma once

#include "app/features/entity/entity_kinds.h"
#include "domain/features/downloads/session_download_progress.h"
#include "domain/features/downloads/upload_progress.h"

#include <QString>

#include <chrono>
#include <optional>

namespace zavro {

/// What one section of the transfer status sheet shows for a progress.
struct TransferStatusBlock
{
    /// The icon's name in the bundled icon font.
    QString icon;
    TransferColor color = TransferColor::Grey;
    QString label;
    /// None: no detail line.
    std::optional<QString> detail;
    /// None: the bar moves without a value.
    std::optional<double> progress;
    bool operator==(const TransferStatusBlock &) const = default;
};

/// The upload ring's and bar's value: the reported progress when above 0, else uploaded over
/// total segments (clamped to 0..1) when both are at least 1, else none.
std::optional<double> uploadProgressValue(const UploadProgress &progress);
/// "Uploading", or "Uploading (3/10)" once the segment total is known.
QString uploadingLabel(const UploadProgress &progress);
/// The upload section's block by phase; none for no progress (the empty row).
std::optional<TransferStatusBlock> uploadStatusBlock(const std::optional<UploadProgress> &progress);

/// Whole seconds over 60: one decimal below 10 minutes (7.5), none from 10 on (12).
QString formatTransferMinutes(std::chrono::microseconds duration);
/// "7.5 of 10 min · 3.3 MB", either part alone, or none; none while the source is unavailable.
std::optional<QString> downloadDetailLabel(const SessionDownloadProgress &progress);
QString downloadStatusLabel(const SessionDownloadProgress &progress);
/// The download section's block; none for no progress (the empty row).
std::optional<TransferStatusBlock>
downloadStatusBlock(const std::optional<SessionDownloadProgress> &progress);

} // namespace zavro
