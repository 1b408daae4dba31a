#pragma once

#include "app/features/sharing/qr_scanner.h"
#include "app/features/sharing/session_share_sheet_cubit.h"

#include "core/log/zavro_logger.h"
#include "domain/features/box/guest_box_resolver.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QQuickItem;
Q_MOC_INCLUDE(<QtQuick / QQuickItem>)
Q_MOC_INCLUDE("app/features/sharing/guest_join_cubit.h")
Q_MOC_INCLUDE("app/features/sharing/guest_live_cubit.h")
Q_MOC_INCLUDE("app/features/sharing/session_share_management_cubit.h")

namespace zavro {

class AppNoticeCenter;
class GuestJoinCubit;
class GuestLiveCubit;
class GuestLiveRefService;
class JoinGuestBoxUseCase;
class ServiceLocator;
class SessionPageBloc;
class SessionShareManagementCubit;
class SessionShareOutbox;
class SessionShareRepo;

/// Hands a text to the operating system's share sheet; false when none could be opened.
using SystemShareSheet = std::function<bool(const QString &text)>;

/// What the share content takes from the App.
struct SessionShareContentServices
{
    /// The sheet container's services for one session (a fresh offline code source each time).
    std::function<SessionShareSheetServices()> sheet;
    std::shared_ptr<GuestLiveRefService> guestLive;
    /// A new join use case for each guest join sheet.
    std::function<std::shared_ptr<JoinGuestBoxUseCase>()> join;
    std::shared_ptr<SessionShareRepo> shareRepo;
    std::shared_ptr<SessionShareOutbox> outbox;
    std::shared_ptr<AppNoticeCenter> notices;
    /// None: this desktop has no system share sheet, so sharing copies the link instead.
    SystemShareSheet systemShare;
    /// None: the system clipboard.
    std::function<void(const QString &)> copyToClipboard;
    /// The first camera unless a test names a picture.
    QrScannerSource scannerSource;

    /// The engine's registered services; the locator must outlive the content (a new join use
    /// case is made for each guest join sheet).
    static SessionShareContentServices from(ServiceLocator &locator);
};

/// The guest join sheet of one own session: its state container and the camera scanner, which
/// runs only while the sheet scans. `finished` carries whether a stream was joined.
class GuestJoinSheetModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by the share content")
    Q_PROPERTY(zavro::GuestJoinCubit *cubit READ cubit CONSTANT)
    Q_PROPERTY(zavro::QrScanner *scanner READ scanner CONSTANT)
public:
    GuestJoinSheetModel(std::shared_ptr<JoinGuestBoxUseCase> useCase, std::string ownSessionId,
                        QrScannerSource source, QObject *parent = nullptr);
    ~GuestJoinSheetModel() override;

    GuestJoinCubit *cubit() const { return m_cubit.get(); }
    QrScanner *scanner() const { return m_scanner.get(); }
    /// The reference the sheet closed with, once it did.
    std::optional<GuestLiveRef> result() const;
    /// Copies a value of the manual Wi-Fi view.
    Q_INVOKABLE void copy(const QString &text);
    /// The user closed the sheet.
    Q_INVOKABLE void dismiss();

Q_SIGNALS:
    void finished();

private:
    void follow();

    std::unique_ptr<GuestJoinCubit> m_cubit;
    std::unique_ptr<QrScanner> m_scanner;
    bool m_done = false;
};

/// The share content of one session: the sheet's container, the session's guest live tiles,
/// copy and system share of the links, the management sheet and the guest join sheet. Main
/// thread only; one per shown content.
class SessionShareContentModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the share content host")
    Q_PROPERTY(QString sessionId READ sessionId CONSTANT)
    Q_PROPERTY(zavro::SessionShareSheetCubit *cubit READ cubit CONSTANT)
    Q_PROPERTY(zavro::GuestLiveCubit *guestLive READ guestLive CONSTANT)
    /// The tiles play: the content sits in an open session workspace.
    Q_PROPERTY(bool canPlayGuest READ canPlayGuest NOTIFY sessionPageChanged)
    Q_PROPERTY(
        zavro::SessionShareManagementCubit *management READ management NOTIFY managementChanged)
    Q_PROPERTY(zavro::GuestJoinSheetModel *guestJoin READ guestJoin NOTIFY guestJoinChanged)
public:
    SessionShareContentModel(std::string sessionId, SessionShareContentServices services,
                             QObject *parent = nullptr);
    ~SessionShareContentModel() override;

    QString sessionId() const { return QString::fromStdString(m_sessionId); }
    SessionShareSheetCubit *cubit() const { return m_cubit.get(); }
    GuestLiveCubit *guestLive() const { return m_guestLive.get(); }
    SessionShareManagementCubit *management() const { return m_management.get(); }
    GuestJoinSheetModel *guestJoin() const { return m_guestJoin.get(); }
    bool canPlayGuest() const { return bool(m_playGuest); }
    /// What a tile's tap does; none: the tiles do not react.
    void setGuestPlayback(std::function<void(GuestLiveRef)> play);

    /// Puts the URL on the clipboard and shows "Link copied" for 2 s.
    Q_INVOKABLE void copyLink(const QString &url);
    /// Opens the system share sheet with the URL; when it cannot, logs it and shows "Could not
    /// open sharing." for 3 s.
    Q_INVOKABLE void shareLink(const QString &url);
    Q_INVOKABLE void playGuest(const QString &tileId);
    Q_INVOKABLE void openManagement();
    Q_INVOKABLE void closeManagement();
    Q_INVOKABLE void openGuestJoin();
    Q_INVOKABLE void closeGuestJoin();

    static QString copiedText();
    static QString shareFailedText();

Q_SIGNALS:
    void sessionPageChanged();
    void managementChanged();
    void guestJoinChanged();

private:
    std::string m_sessionId;
    SessionShareContentServices m_services;
    std::unique_ptr<SessionShareSheetCubit> m_cubit;
    std::unique_ptr<GuestLiveCubit> m_guestLive;
    std::unique_ptr<SessionShareManagementCubit> m_management;
    std::unique_ptr<GuestJoinSheetModel> m_guestJoin;
    std::function<void(GuestLiveRef)> m_playGuest;
    ZavroLogger m_logger{"SessionShareContent"};
};

/// The share content of the session a workspace shows, made anew for each session that may be
/// shared; its guest tiles play in the workspace's session page. Owned by the workspace's menu,
/// which decides what is shown. Main thread only.
class SessionShareContentHost : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the workspace menu")
    Q_PROPERTY(zavro::SessionShareContentModel *model READ model NOTIFY modelChanged)
public:
    /// `services` is asked once, when the first content is shown: a workspace that never shares
    /// resolves nothing. Services that cannot be resolved are logged, and no content shows.
    explicit SessionShareContentHost(std::function<SessionShareContentServices()> services,
                                     QObject *parent = nullptr);
    ~SessionShareContentHost() override;

    /// Shows the content of `sessionId` (none for an empty id); another id is a new content and
    /// state. `sessionPage` (may be null) plays the tiles' guest streams.
    void show(const std::string &sessionId, SessionPageBloc *sessionPage);
    SessionShareContentModel *model() const { return m_model.get(); }

Q_SIGNALS:
    void modelChanged();

private:
    void wirePlayback();

    std::function<SessionShareContentServices()> m_resolve;
    std::optional<SessionShareContentServices> m_services;
    std::string m_sessionId;
    QPointer<SessionPageBloc> m_sessionPage;
    std::unique_ptr<SessionShareContentModel> m_model;
};

/// Opens the share sheet of a session over `host`'s window, with its own content model, and
/// completes when it closes. Nothing opens without an engine.
QCoro::Task<> showSessionShareSheet(QQuickItem *host, ServiceLocator &locator,
                                    std::string sessionId, bool dark);

} // namespace zavro
