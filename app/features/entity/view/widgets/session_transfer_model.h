#pragma once

#include "app/features/entity/view/widgets/session_transfer_status.h"

#include "core/result/result.h"
#include "core/stream/stream.h"

#include <QColor>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zavro {

/// Where one session's transfer figures come from; an empty member gives no figures.
struct SessionTransferServices
{
    std::function<Stream<Result<std::optional<UploadProgress>>>(std::string sessionId)> watchUpload;
    std::function<Stream<Result<SessionDownloadProgress>>(std::string sessionId)> watchDownload;
    /// Whether the session is marked for download; read once.
    std::function<QCoro::Task<Result<bool>>(std::string sessionId)> isMarked;
};

/// One section of the transfer status sheet as the sheet reads it; not `shown` is the empty row.
class TransferBlockFigure
{
    Q_GADGET
    QML_VALUE_TYPE(transferBlockFigure)
    Q_PROPERTY(bool shown MEMBER shown)
    /// The glyph's code point in the bundled icon font.
    Q_PROPERTY(int icon MEMBER icon)
    /// A `TransferColor`, as its number: compiled bindings (Qt 6.4) refuse a value
    /// type's member typed as an enum, so QML compares it against the enum's values.
    Q_PROPERTY(int color READ colorNumber)
    Q_PROPERTY(QString label MEMBER label)
    /// Empty: no detail line.
    Q_PROPERTY(QString detail MEMBER detail)
    /// Below 0: the bar moves without a value.
    Q_PROPERTY(double progress MEMBER progress)
    /// The bar's own colour; invalid: the bar takes `color`.
    Q_PROPERTY(QColor barColor MEMBER barColor)
public:
    int colorNumber() const { return int(color); }
    bool shown = false;
    int icon = 0;
    TransferColor color = TransferColor::Grey;
    QString label;
    QString detail;
    double progress = -1;
    QColor barColor;
    bool operator==(const TransferBlockFigure &) const = default;
};

/// A session card's upload indicator; not `shown` for no upload, a pending and an excluded one.
class UploadIndicatorFigure
{
    Q_GADGET
    QML_VALUE_TYPE(uploadIndicatorFigure)
    Q_PROPERTY(bool shown MEMBER shown)
    /// A `SessionTransferModel::IndicatorPhase`.
    Q_PROPERTY(int phase MEMBER phase)
    /// Below 0: a spinning ring.
    Q_PROPERTY(double progress MEMBER progress)
    Q_PROPERTY(int icon MEMBER icon)
    /// A `TransferColor`, as its number: compiled bindings (Qt 6.4) refuse a value
    /// type's member typed as an enum, so QML compares it against the enum's values.
    Q_PROPERTY(int color READ colorNumber)
    Q_PROPERTY(QString tooltip MEMBER tooltip)
public:
    int colorNumber() const { return int(color); }
    bool shown = false;
    int phase = 0;
    double progress = -1;
    int icon = 0;
    TransferColor color = TransferColor::Grey;
    QString tooltip;
    bool operator==(const UploadIndicatorFigure &) const = default;
};

/// A session card's download indicator.
class DownloadIndicatorFigure
{
    Q_GADGET
    QML_VALUE_TYPE(downloadIndicatorFigure)
    /// A `DownloadIndicatorKind`, as its number: compiled bindings (Qt 6.4) refuse a value
    /// type's member typed as an enum, so QML compares it against the enum's values.
    Q_PROPERTY(int kind READ kindNumber)
    /// Below 0: a spinning ring.
    Q_PROPERTY(double progress MEMBER progress)
    /// Invalid: the ring is grey.
    Q_PROPERTY(QColor ringColor MEMBER ringColor)
    Q_PROPERTY(int icon MEMBER icon)
    /// A `TransferColor`, as its number: compiled bindings (Qt 6.4) refuse a value
    /// type's member typed as an enum, so QML compares it against the enum's values.
    Q_PROPERTY(int iconColor READ iconColorNumber)
public:
    int kindNumber() const { return int(kind); }
    int iconColorNumber() const { return int(iconColor); }
    DownloadIndicatorKind kind = DownloadIndicatorKind::NoDownload;
    double progress = -1;
    QColor ringColor;
    int icon = 0;
    TransferColor iconColor = TransferColor::Grey;
    bool operator==(const DownloadIndicatorFigure &) const = default;
};

/// One session's upload and download as the session card's indicators and the transfer status
/// sheet show them. It subscribes when created and drops the streams when it goes; an `Error`
/// counts as no figure. Main thread only.
class SessionTransferModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the team page for one session")
    Q_PROPERTY(QString sessionId READ sessionId CONSTANT)
    Q_PROPERTY(zavro::TransferBlockFigure uploadBlock READ uploadBlock NOTIFY changed)
    Q_PROPERTY(zavro::TransferBlockFigure downloadBlock READ downloadBlock NOTIFY changed)
    Q_PROPERTY(zavro::UploadIndicatorFigure uploadIndicator READ uploadIndicator NOTIFY changed)
    Q_PROPERTY(
        zavro::DownloadIndicatorFigure downloadIndicator READ downloadIndicator NOTIFY changed)
public:
    /// The upload indicator's `phase`.
    enum class IndicatorPhase { Uploading, Uploaded, Error };
    Q_ENUM(IndicatorPhase)

    SessionTransferModel(std::string sessionId, SessionTransferServices services,
                         QObject *parent = nullptr);
    ~SessionTransferModel() override;

    QString sessionId() const { return QString::fromStdString(m_sessionId); }
    TransferBlockFigure uploadBlock() const;
    TransferBlockFigure downloadBlock() const;
    UploadIndicatorFigure uploadIndicator() const;
    DownloadIndicatorFigure downloadIndicator() const;

    const std::optional<UploadProgress> &upload() const { return m_upload; }
    const std::optional<SessionDownloadProgress> &download() const { return m_download; }
    bool marked() const { return m_marked; }

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> readMark();

    std::string m_sessionId;
    SessionTransferServices m_services;
    std::optional<UploadProgress> m_upload;
    std::optional<SessionDownloadProgress> m_download;
    bool m_marked = false;
    Subscription m_uploadSubscription;
    Subscription m_downloadSubscription;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

/// A block as the sheet reads it; none gives the empty row.
TransferBlockFigure transferBlockFigure(const std::optional<TransferStatusBlock> &block);

} // namespace zavro
