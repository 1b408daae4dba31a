#pragma once

#include "app/features/sharing/sharing_kinds.h"
#include "core/state/cubit.h"
#include "core/state/loadable_state.h"
#include "domain/features/sharing/session_share_models.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

#include <memory>
#include <string>
#include <vector>

namespace zavro {

class NamedRowsModel;
class ViewLocalizations;
class SessionShareOutbox;
class SessionShareRepo;

/// What the management sheet draws: the server's shares, the outbox rows still to show and the
/// copy reports of the session's links.
struct SessionShareManagementView
{
    std::vector<SessionShareInfo> shares;
    std::vector<PendingSessionShare> pending;
    std::vector<SessionLinkReports> reports;

    bool isEmpty() const { return shares.empty() && pending.empty() && reports.empty(); }
    bool operator==(const SessionShareManagementView &) const = default;
};

using SessionShareManagementState = LoadableState<SessionShareManagementView>;

/// The shares of one session for the management sheet: the server's list merged with the shares
/// still in the local outbox (a share is shown once, as the server's, as soon as the server lists
/// it) and the latest copy report of every link. Revokes a share on the server. The outbox list
/// shows at once, also while the server cannot be reached. Lives as long as its sheet; main
/// thread only.
class SessionShareManagementCubit : public Cubit<SessionShareManagementState>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by its sheet")
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY stateChanged)
    Q_PROPERTY(bool empty READ empty NOTIFY stateChanged)
    /// Rows with "kind" (a ShareRowKind) and the fields of every kind; a field another kind has
    /// is empty, zero or false. "audience", "status" and "reducerCheck" are a ShareAudienceKind,
    /// ShareStatusKind and ReducerCheckKind.
    Q_PROPERTY(zavro::NamedRowsModel *rows READ rows CONSTANT)
    Q_MOC_INCLUDE("app/shared/views/lists/named_rows_model.h")
public:
    SessionShareManagementCubit(std::string sessionId, std::shared_ptr<SessionShareRepo> repo,
                                std::shared_ptr<SessionShareOutbox> outbox,
                                QObject *parent = nullptr);
    ~SessionShareManagementCubit() override;

    bool loading() const;
    bool failed() const;
    bool empty() const;
    NamedRowsModel *rows() const { return m_rows.get(); }

    /// Reloads the server's list and the reports.
    QCoro::Task<> load();
    /// Revokes the share on the server, then reloads; the outbox is not touched.
    QCoro::Task<> revoke(std::string shareId);
    /// `revoke` without waiting, for the sheet's confirmation.
    Q_INVOKABLE void revokeShare(const QString &shareId);
    /// The date in local time, in the short format of the view's language.
    Q_INVOKABLE QString shortDate(const QDateTime &time) const;

private:
    QCoro::Task<> loadReports();
    void emitMerged();
    void publishRows();

    std::string m_sessionId;
    std::shared_ptr<SessionShareRepo> m_repo;
    std::shared_ptr<SessionShareOutbox> m_outbox;
    std::vector<SessionShareInfo> m_shares;
    std::vector<PendingSessionShare> m_pending;
    std::vector<SessionLinkReports> m_reports;
    bool m_serverListed = false;
    std::unique_ptr<NamedRowsModel> m_rows;
    std::unique_ptr<ViewLocalizations> m_l10n;
};

} // namespace zavro
