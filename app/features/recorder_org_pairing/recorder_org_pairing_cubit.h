#pragma once

#include "app/shared/l10n/view_localizations.h"
#include "core/async/task_set.h"
#include "core/state/cubit.h"
#include "data/services/remote/recorder/recorder_org_pairing_api.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQmlIntegration/qqmlintegration.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zavro {

class AppNoticeCenter;
class NamedRowsModel;
class NetworkFingerprintWatcher;
class RecorderAdminTokenStore;
class ServiceLocator;
class TrustedRecorderStore;
class ZavroBoxBloc;

enum class RecorderOrgPairingPhase { loading, loaded, failure };

struct RecorderOrgPairingState
{
    RecorderOrgPairingPhase phase = RecorderOrgPairingPhase::loading;
    /// In the box's order; empty unless loaded.
    std::vector<AuthorizedOrgEntry> orgs;
    bool operator==(const RecorderOrgPairingState &) const = default;
};

/// The organisations authorised on the connected box, with pairing by code and removal. A
/// pairing the box accepted pins the box. Main thread only; owned by the box page's panel.
class RecorderOrgPairingCubit : public Cubit<RecorderOrgPairingState>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("built by the organisations panel")
    Q_PROPERTY(zavro::RecorderOrgPairingCubit::Phase phase READ phase NOTIFY stateChanged)
    /// Roles orgId and name.
    Q_PROPERTY(zavro::NamedRowsModel *orgs READ orgRows CONSTANT)
    Q_MOC_INCLUDE("app/shared/views/lists/named_rows_model.h")
    Q_PROPERTY(bool pairing READ pairing NOTIFY pairingChanged)
    Q_PROPERTY(QString pairError READ pairError NOTIFY pairingChanged)
public:
    /// What the card shows: a spinner, the list, or the failure.
    enum Phase { Loading, Loaded, Failure };
    Q_ENUM(Phase)

    using Pin = std::function<QCoro::Task<>()>;
    RecorderOrgPairingCubit(std::shared_ptr<RecorderOrgPairingApi> api, Pin pin = {},
                            QObject *parent = nullptr);
    ~RecorderOrgPairingCubit() override;

    QCoro::Task<> refresh();
    /// Raised errors of the redeem end as `unexpected`, never as a spinner that stays.
    QCoro::Task<RecorderOrgPairingOutcome> pair(std::string code);
    QCoro::Task<bool> remove(std::string orgId);

    Phase phase() const;
    /// One map per organisation: "id" and "orgId" (both its id) and "name".
    QVariantList orgs() const;
    NamedRowsModel *orgRows() const { return m_orgs.get(); }
    bool pairing() const { return m_pairing; }
    QString pairError() const { return m_pairError; }

    Q_INVOKABLE void reload();
    /// The dialog's "Redeem": whitespace removed, exactly six digits.
    Q_INVOKABLE void redeem(const QString &code);
    Q_INVOKABLE void removeOrg(const QString &orgId);
    Q_INVOKABLE void clearPairError();
    Q_INVOKABLE static bool canRedeem(const QString &code);
    /// Shows the outcome of a pairing or a removal as a snack bar; nothing without a centre.
    Q_INVOKABLE void announce(const QString &text);
    void setNoticeCenter(std::shared_ptr<AppNoticeCenter> notices)
    {
        m_notices = std::move(notices);
    }

Q_SIGNALS:
    void pairingChanged();
    void paired(const QString &orgName);
    void removed(bool ok);

private:
    QCoro::Task<> runRedeem(std::string code);
    QCoro::Task<> runRemove(std::string orgId);

    std::shared_ptr<RecorderOrgPairingApi> m_api;
    Pin m_pin;
    std::shared_ptr<AppNoticeCenter> m_notices;
    bool m_pairing = false;
    QString m_pairError;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    std::unique_ptr<NamedRowsModel> m_orgs;
};

/// What the organisations panel is built from.
struct RecorderOrgPairingHostServices
{
    /// The cloud the pairing codes are redeemed at.
    std::string apiBaseUrl;
    std::shared_ptr<RecorderAdminTokenStore> tokens;
    std::shared_ptr<TrustedRecorderStore> trusted;
    std::shared_ptr<NetworkFingerprintWatcher> fingerprints;
    std::shared_ptr<AppNoticeCenter> notices;
    /// The App's box state, whose connected box the panel is for.
    QPointer<QObject> box;
};

/// The panel's container: for the connected box, reads its admin token, builds the cloud and
/// box clients (the box one with that token only) and refreshes once. Built by the box page for
/// each shown panel.
class RecorderOrgPairingHost : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("built by the box page for its organisations panel")
    Q_PROPERTY(zavro::RecorderOrgPairingCubit *cubit READ cubit NOTIFY cubitChanged)
    /// The organisation words of the current language, singular and plural ("Verein", "Vereine").
    Q_PROPERTY(QString orgWord READ orgWord NOTIFY wordsChanged)
    Q_PROPERTY(QString orgsWord READ orgsWord NOTIFY wordsChanged)
public:
    explicit RecorderOrgPairingHost(RecorderOrgPairingHostServices services,
                                    QObject *parent = nullptr);
    ~RecorderOrgPairingHost() override;
    /// The App's configuration, box stores, fingerprints, notices and box state.
    static RecorderOrgPairingHostServices servicesFrom(ServiceLocator &locator, ZavroBoxBloc *box);
    RecorderOrgPairingCubit *cubit() const { return m_cubit.get(); }
    QString orgWord() const;
    QString orgsWord() const;

Q_SIGNALS:
    void cubitChanged();
    void wordsChanged();

private:
    QCoro::Task<> build();
    RecorderOrgPairingHostServices m_services;
    ViewLocalizations m_l10n{*this, [this] { Q_EMIT wordsChanged(); }};
    std::unique_ptr<RecorderOrgPairingCubit> m_cubit;
    TaskSet m_tasks;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace zavro
