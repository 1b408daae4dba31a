#pragma once

#include "core/result/failure.h"
#include "core/state/cubit.h"
#include "domain/features/sharing/session_share_models.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQmlIntegration/qqmlintegration.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zavro {

class NamedRowsModel;
class SessionShareRepo;
struct SessionV2;

enum class AcceptSharePhase { Form, Submitting, Success, Failure };

/// Why an accept failed: a refusal of the server (any outcome but accepted) or a transport
/// failure, exactly one of them.
struct AcceptShareFailure
{
    std::optional<AcceptShareOutcome> outcome;
    std::optional<Failure> transportFailure;

    bool operator==(const AcceptShareFailure &other) const
    {
        if (outcome || other.outcome)
            return outcome == other.outcome;
        return transportFailure && other.transportFailure &&
               transportFailure->isSameAs(*other.transportFailure);
    }
};

/// A team the user may accept into.
struct AcceptTargetEntity
{
    std::string id;
    std::string name;
    bool operator==(const AcceptTargetEntity &) const = default;
};

/// A game of the chosen team the shared game may be linked to.
struct AcceptTargetSession
{
    std::string id;
    std::string title;
    std::optional<std::string> competitionFixtureId;
    bool operator==(const AcceptTargetSession &) const = default;
};

struct AcceptShareState
{
    SharedSessionSnapshot snapshot;
    std::vector<AcceptTargetEntity> entities;
    std::optional<std::string> selectedEntityId;
    std::vector<AcceptTargetSession> sessions;
    bool loadingSessions = false;
    std::optional<std::string> autoMatchSessionId;
    std::optional<std::string> selectedSessionId;
    bool createNewSession = false;
    bool includeEvents = false;
    AcceptSharePhase phase = AcceptSharePhase::Form;
    std::optional<std::string> acceptedSessionId;
    std::optional<AcceptShareFailure> failure;

    /// A team, a new or an existing game, and not submitting.
    bool canSubmit() const;
    bool operator==(const AcceptShareState &) const = default;
};

/// The accept sheet of a share the other team's coach made for the opponent: the user links the
/// shared game to one of his teams, to an existing game (taking the shared events over or not)
/// or to a new one; the cloud links them. Lives as long as its sheet; main thread only.
class AcceptOpponentShareCubit : public Cubit<AcceptShareState>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the share landing page")
    Q_PROPERTY(zavro::AcceptOpponentShareCubit::Phase phase READ phase NOTIFY stateChanged)
    Q_PROPERTY(QString summary READ summary NOTIFY stateChanged)
    /// "Estimated storage: ≈ 2.5 h"; empty without a preview.
    Q_PROPERTY(QString storageEstimate READ storageEstimate NOTIFY stateChanged)
    /// Roles rowId, name, selected.
    Q_PROPERTY(zavro::NamedRowsModel *entities READ entityRows CONSTANT)
    Q_PROPERTY(bool hasSelectedEntity READ hasSelectedEntity NOTIFY stateChanged)
    /// Roles rowId, title, suggested, selected.
    Q_PROPERTY(zavro::NamedRowsModel *sessions READ sessionRows CONSTANT)
    Q_PROPERTY(bool loadingSessions READ loadingSessions NOTIFY stateChanged)
    Q_PROPERTY(bool createNewSession READ createNewSession NOTIFY stateChanged)
    Q_PROPERTY(bool includeEvents READ includeEvents NOTIFY stateChanged)
    Q_PROPERTY(bool showsIncludeEvents READ showsIncludeEvents NOTIFY stateChanged)
    Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY stateChanged)
    Q_PROPERTY(QString failureText READ failureText NOTIFY stateChanged)
    Q_PROPERTY(QString failureKeyId READ failureKeyId NOTIFY stateChanged)
    Q_MOC_INCLUDE("app/shared/views/lists/named_rows_model.h")

public:
    /// In the order of AcceptSharePhase.
    enum class Phase { Form, Submitting, Success, Failure };
    Q_ENUM(Phase)

    using SessionLoader =
        std::function<QCoro::Task<std::vector<AcceptTargetSession>>(std::string entityId)>;

    /// With exactly one team, that team is chosen at once and its games load.
    AcceptOpponentShareCubit(std::vector<AcceptTargetEntity> entities,
                             std::shared_ptr<SessionShareRepo> repository, SessionLoader loader,
                             SharedSessionSnapshot snapshot, std::string shareToken,
                             QObject *parent = nullptr);
    ~AcceptOpponentShareCubit() override;

    /// The games of a team that may be the shared one: all without a start time, else those
    /// within three whole days of it (truncated), in the given order.
    static std::vector<AcceptTargetSession>
    candidateSessions(const std::vector<SessionV2> &sessions,
                      std::optional<std::chrono::system_clock::time_point> startsAt);
    /// The key id of a failure ("quota_insufficient", the server's code, "transport", ...).
    static std::string failureKeyIdOf(const AcceptShareFailure &failure);
    static QString failureTextOf(const AcceptShareFailure &failure);

    Q_INVOKABLE void selectEntity(const QString &entityId);
    Q_INVOKABLE void selectExistingSession(const QString &sessionId);
    Q_INVOKABLE void selectNewSession();
    Q_INVOKABLE void setIncludeEvents(bool include);
    Q_INVOKABLE void submit();
    Q_INVOKABLE void backToForm();

    Phase phase() const { return static_cast<Phase>(state().phase); }
    QString summary() const;
    QString storageEstimate() const;
    /// One map per team: id, name, selected.
    QVariantList entities() const;
    NamedRowsModel *entityRows() const { return m_entityRows.get(); }
    bool hasSelectedEntity() const { return state().selectedEntityId.has_value(); }
    /// One map per candidate game: id, title, suggested, selected.
    QVariantList sessions() const;
    NamedRowsModel *sessionRows() const { return m_sessionRows.get(); }
    bool loadingSessions() const { return state().loadingSessions; }
    bool createNewSession() const { return state().createNewSession; }
    bool includeEvents() const { return state().includeEvents; }
    bool showsIncludeEvents() const;
    bool canSubmit() const { return state().canSubmit(); }
    QString failureText() const;
    QString failureKeyId() const;

private:
    QCoro::Task<> load(std::string entityId);
    QCoro::Task<> send();
    void publishRows();

    std::shared_ptr<SessionShareRepo> m_repository;
    SessionLoader m_loader;
    std::string m_token;
    std::unique_ptr<NamedRowsModel> m_entityRows;
    std::unique_ptr<NamedRowsModel> m_sessionRows;
};

} // namespace zavro
