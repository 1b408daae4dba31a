#pragma once

#include "app/features/entity/controller/entity_page_bloc.h"
#include "app/features/entity/entity_kinds.h"
#include "app/features/entity/entity_page_services.h"
#include "app/features/entity/entity_upload_poller_factory.h"
#include "app/features/entity/view/widgets/new_session_dialog.h"
#include "app/features/entity/view/widgets/session_actions.h"
#include "app/features/entity/view/widgets/session_card.h"
#include "app/shared/l10n/view_localizations.h"
#include "app/shared/views/account/user_menu_controller.h"
#include "app/shared/views/entity_selector/entity_selector_model.h"
#include "app/shared/views/gates/debug_unlock_controller.h"
#include "app/shared/views/lists/named_rows_model.h"
#include "app/shared/views/sync/sync_progress_indicator.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQmlIntegration/qqmlintegration.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QQuickItem;

namespace zavro {

class EntityUploadProgressPoller;

/// The team page's container, built by the page factory for the team `entityId` names (another
/// team is another page): runs the page's bloc and turns its state into the grouped grid, the
/// filter sheet's chips and the live-download question; keeps one card model per session and hands
/// out the actions and transfer models of a card. Main thread only.
class EntityPageController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("built with the team page by the page factory")
    Q_PROPERTY(QString entityId READ entityId CONSTANT)
    /// The grid's groups, applied by id so that kept cards keep their items: each row has
    /// "kind" (a `GridGroup`), "name" ("sessions", "collections", "inbox") and "items", the
    /// group's own rows model. Each item, by its "key": "kind" (a `GridTile`), and for a session
    /// "card" (a SessionCardModel), for a collection "title", "dynamic", "released" and
    /// "location", for the inbox "count".
    Q_PROPERTY(zavro::NamedRowsModel *groupRows READ groupRows CONSTANT)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY stateChanged)
    Q_PROPERTY(int activeFilterCount READ activeFilterCount NOTIFY stateChanged)
    Q_PROPERTY(bool showIrrelevant READ showIrrelevant NOTIFY stateChanged)
    /// Each, by its "key": "label", "active", "color", "textColor".
    Q_PROPERTY(zavro::NamedRowsModel *typeFilters READ typeFilters CONSTANT)
    Q_PROPERTY(QString pendingDecisionSessionId READ pendingDecisionSessionId NOTIFY
                   pendingDecisionChanged)
    Q_PROPERTY(QString pendingSessionName READ pendingSessionName NOTIFY pendingDecisionChanged)
    Q_PROPERTY(QString myScenesLocation READ myScenesLocation CONSTANT)
    Q_PROPERTY(QString inboxLocation READ inboxLocation CONSTANT)
    /// The open new-session dialog's model; null while none is open.
    Q_PROPERTY(zavro::NewSessionDialogModel *newSessionDialog READ newSessionDialog NOTIFY
                   newSessionDialogChanged)
    /// The app bar's parts; null until the page has its services.
    Q_PROPERTY(zavro::EntitySelectorModel *entitySelector READ entitySelector NOTIFY headerChanged)
    Q_PROPERTY(zavro::UserMenuController *userMenu READ userMenu NOTIFY headerChanged)
    Q_PROPERTY(zavro::SyncProgressIndicator *syncIndicator READ syncIndicator NOTIFY headerChanged)
    Q_PROPERTY(zavro::DebugUnlockController *debugUnlock READ debugUnlock NOTIFY headerChanged)
public:
    EntityPageController(std::string entityId, EntityPageControllerServices services,
                         QObject *parent = nullptr);
    ~EntityPageController() override;

    QString entityId() const { return m_entityId; }
    NamedRowsModel *groupRows() const { return m_groupRows.get(); }
    bool isLoading() const;
    int activeFilterCount() const;
    bool showIrrelevant() const;
    NamedRowsModel *typeFilters() const { return m_typeFilters.get(); }
    QString pendingDecisionSessionId() const;
    QString pendingSessionName() const;
    QString myScenesLocation() const;
    QString inboxLocation() const;

    Q_INVOKABLE void setQuery(const QString &text);
    Q_INVOKABLE void toggleType(const QString &typeKey);
    Q_INVOKABLE void toggleShowIrrelevant();
    Q_INVOKABLE void clearFilters();
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void decideDownload(const QString &sessionId, bool download);
    Q_INVOKABLE void cancelDownloadDecision(const QString &sessionId);
    /// The actions sheet's model of a session card, new for each long press.
    Q_INVOKABLE zavro::SessionActionsModel *actionsFor(const QString &sessionId);
    /// The add card was tapped: gathers the types and templates, opens the dialog, creates the
    /// session, marks or unmarks it for download and opens its workspace.
    Q_INVOKABLE void addSession();
    NewSessionDialogModel *newSessionDialog() const { return m_newSession.get(); }
    /// The transfer figures of a session card.
    Q_INVOKABLE zavro::SessionTransferModel *transferFor(const QString &sessionId) const;

    EntitySelectorModel *entitySelector() const { return m_entitySelector.get(); }
    UserMenuController *userMenu() const { return m_userMenu.get(); }
    SyncProgressIndicator *syncIndicator() const { return m_syncIndicator.get(); }
    DebugUnlockController *debugUnlock() const { return m_debugUnlock.get(); }

    EntityPageBloc *bloc() const { return m_bloc.get(); }
    SessionCardModel *cardFor(const std::string &sessionId) const;

Q_SIGNALS:
    void gridChanged();
    void stateChanged();
    void pendingDecisionChanged();
    /// The new-session flow asks to open a workspace location.
    void openRequested(const QString &location);
    void newSessionDialogChanged();
    void headerChanged();
    /// The app bar asks to replace the navigation stack with a location.
    void goRequested(const QString &location);
    /// The app bar asks to place a location's page on top of the stack.
    void pushRequested(const QString &location);
    /// The user menu asks for the account sheet in sign-in mode.
    void signInRequested();

private:
    void onState();
    void rebuildGrid();
    void rebuildHeader();
    void applyGroupRows();
    void refreshTypeFilters();
    QCoro::Task<> runNewSession();

    std::optional<EntityPageControllerServices> m_services;
    QString m_entityId;
    std::unique_ptr<EntityPageBloc> m_bloc;
    std::shared_ptr<EntityUploadProgressPoller> m_poller;
    std::map<std::string, std::unique_ptr<SessionCardModel>> m_cards;
    std::vector<std::unique_ptr<SessionCardModel>> m_retired;
    std::unique_ptr<SessionActionsModel> m_actions;
    QVariantList m_groups;
    std::unique_ptr<NamedRowsModel> m_groupRows =
        std::make_unique<NamedRowsModel>(QByteArrayList{"kind", "name", "items"});
    std::map<QString, std::unique_ptr<NamedRowsModel>> m_itemRows;
    std::unique_ptr<NamedRowsModel> m_typeFilters = std::make_unique<NamedRowsModel>(
        QByteArrayList{"key", "label", "active", "color", "textColor"});
    std::optional<std::string> m_pendingDecision;
    std::int64_t m_blockedCount = 0;
    std::unique_ptr<ViewLocalizations> m_l10n;
    std::unique_ptr<NewSessionDialogModel> m_newSession;
    bool m_creating = false;
    std::unique_ptr<EntitySelectorModel> m_entitySelector;
    std::unique_ptr<UserMenuController> m_userMenu;
    std::unique_ptr<SyncProgressIndicator> m_syncIndicator;
    std::unique_ptr<DebugUnlockController> m_debugUnlock;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace zavro
