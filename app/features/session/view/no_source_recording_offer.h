#pragma once

#include "domain/features/permissions/permission.h"

#include "core/stream/stream.h"

#include <QObject>
#include <QPointer>
#include <QtQmlIntegration/qqmlintegration.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace zavro {

class PermissionContextSource;
class PermissionService;
class SessionPageBloc;
class ZavroBoxStateSource;

struct NoSourceRecordingServices
{
    SessionPageBloc *page = nullptr;
    /// The connected box; none: no box is ever connected.
    std::shared_ptr<ZavroBoxStateSource> box;
    /// Without both, nothing restricts starting a recording.
    std::shared_ptr<PermissionContextSource> permissions;
    std::shared_ptr<PermissionService> permissionService;
    /// Opens the start recording dialog of the session; none: there is no dialog to open.
    std::function<void()> openDialog;
    /// Opens the box admin sign-in for the connected box; none: nothing offers it.
    std::function<void()> signInAsBoxAdmin;
};

/// What the session player's no-source screen offers for a session still waiting for video:
/// "Start Recording" while the session is live and the user may start a recording on the
/// connected box, else why not when the box belongs to none of the user's organisations, with
/// its admin's sign-in. It
/// opens the start recording dialog by itself once, for a live session without video whose
/// recording the user may start and that the box is not already about to record. Owned by the
/// workspace page with its session page. Main thread.
class NoSourceRecordingOffer : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("built by the workspace page with its session page")
    Q_PROPERTY(bool startOffered READ startOffered NOTIFY changed)
    /// The live session's box is not linked to any of the user's organisations.
    Q_PROPERTY(bool boxNotLinked READ boxNotLinked NOTIFY changed)
    /// Where the box is not linked, its admin's sign-in is offered beside the reason.
    Q_PROPERTY(bool signInOffered READ signInOffered NOTIFY changed)
public:
    NoSourceRecordingOffer(std::string entityId, NoSourceRecordingServices services,
                           QObject *parent = nullptr);
    ~NoSourceRecordingOffer() override;

    bool startOffered() const { return m_live && m_decision.isAllowed() && m_services.openDialog; }
    bool boxNotLinked() const
    {
        // A box rated foreign is one of no organisation of the user's: only its admin records.
        return m_live && (m_foreignBox || (!m_decision.isAllowed() &&
                                           m_decision.reason() == DenialReason::NotBoxAdmin));
    }

    bool signInOffered() const { return boxNotLinked() && m_services.signInAsBoxAdmin; }

    /// The screen's button.
    Q_INVOKABLE void start();
    /// The screen's sign-in button.
    Q_INVOKABLE void signInAsBoxAdmin();
    void close();

Q_SIGNALS:
    void changed();

private:
    void update();
    Decision decide() const;
    void maybeOpenByItself();

    std::string m_entityId;
    NoSourceRecordingServices m_services;
    std::optional<std::string> m_boxId;
    bool m_holdsIntent = false;
    bool m_foreignBox = false;
    bool m_boxSeen = false;
    bool m_live = false;
    Decision m_decision = Decision::allowed();
    /// The dialog opened by itself once already, or never will (the box was about to record).
    bool m_autoOpenHandled = false;
    bool m_closed = false;
    /// What the screen was last told: offered, not linked.
    std::pair<bool, bool> m_shown{false, false};
    Subscription m_boxStates;
    Subscription m_liveFlags;
    Subscription m_contexts;
};

} // namespace zavro
