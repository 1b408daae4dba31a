#pragma once

#include "app/features/entity/view/widgets/session_transfer_status.h"

#include "core/result/result.h"
#include "core/stream/stream.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QVariantMap>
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

/// One session's upload and download as the session card's indicators and the transfer status
/// sheet show them. It subscribes when created and drops the streams when it goes; an `Error`
/// counts as no figure. The blocks are maps for QML: "icon", "color" (a theme role: "primary",
/// "tertiary", "error", "orange", "strong", "grey" or "onSurfaceVariant"), "label", "detail"
/// (empty: no line) and "progress" (below 0: the bar moves without a value); an empty map is the
/// empty row. Main thread only.
class SessionTransferModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the team page for one session")
    Q_PROPERTY(QString sessionId READ sessionId CONSTANT)
    Q_PROPERTY(QVariantMap uploadBlock READ uploadBlock NOTIFY changed)
    Q_PROPERTY(QVariantMap downloadBlock READ downloadBlock NOTIFY changed)
    Q_PROPERTY(QVariantMap uploadIndicator READ uploadIndicator NOTIFY changed)
    Q_PROPERTY(QVariantMap downloadIndicator READ downloadIndicator NOTIFY changed)
public:
    /// The upload indicator's "phase".
    enum class IndicatorPhase { Uploading, Uploaded, Error };
    Q_ENUM(IndicatorPhase)

    SessionTransferModel(std::string sessionId, SessionTransferServices services,
                         QObject *parent = nullptr);
    ~SessionTransferModel() override;

    QString sessionId() const { return QString::fromStdString(m_sessionId); }
    QVariantMap uploadBlock() const;
    QVariantMap downloadBlock() const;
    /// The card's upload indicator: "shown" (false for none, pending and excluded), "phase" (an
    /// `IndicatorPhase`), "progress" (below 0: a spinning ring) and "tooltip".
    QVariantMap uploadIndicator() const;
    /// The card's download indicator: "kind" ("none", "unavailable", "waiting" or "ring"),
    /// "progress" (below 0: a spinning ring), "ringColor", "icon" and "iconColor" (a theme role).
    QVariantMap downloadIndicator() const;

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

/// A block as the map the sheet reads; none gives the empty map.
QVariantMap transferBlockMap(const std::optional<TransferStatusBlock> &block);
/// The theme role of a block colour.
QString transferColorRole(TransferColor color);

} // namespace zavro
