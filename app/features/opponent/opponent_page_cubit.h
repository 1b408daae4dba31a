#pragma once

#include "app/features/opponent/opponent_page_model.h"
#include "core/state/cubit.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>
#include <string>

namespace zavro {

class NamedRowsModel;
class ViewLocalizations;
class WatchListedSessionsUseCase;

/// What the opponent page shows: nothing yet, the failure of the session list, or its content.
struct OpponentPageState
{
    std::optional<OpponentPageContent> content;
    /// The failure's text form.
    std::optional<std::string> error;
    bool operator==(const OpponentPageState &) const = default;
};

/// All scenes of a team's games against one opponent, newest first, over the sessions the team
/// list shows the user (a player-only member sees the released ones only). Read-only; every new
/// session list rebuilds the rows. Lives as long as its page; main thread only.
class OpponentPageCubit : public Cubit<OpponentPageState>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("built with the opponent page by the page factory")
    Q_PROPERTY(QString opponentId READ opponentId CONSTANT)
    Q_PROPERTY(zavro::OpponentPageCubit::Status status READ status NOTIFY stateChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)
    /// "3 scenes from 1 game" in the engine's language.
    Q_PROPERTY(QString summary READ summary NOTIFY stateChanged)
    /// Rows "rowId" (the scene's id), "title", "subtitle", "chips" (a list of texts), newest
    /// first.
    Q_PROPERTY(zavro::NamedRowsModel *scenes READ scenes CONSTANT)
    Q_MOC_INCLUDE("app/shared/views/lists/named_rows_model.h")
public:
    enum class Status { Loading, Failed, NoGames, NoScenes, Scenes };
    Q_ENUM(Status)

    /// Without `sessions` the page stays loading.
    OpponentPageCubit(std::string entityId, std::string opponentId,
                      std::shared_ptr<WatchListedSessionsUseCase> sessions,
                      QObject *parent = nullptr);
    ~OpponentPageCubit() override;

    QString opponentId() const { return QString::fromStdString(m_opponentId); }
    Status status() const;
    QString errorText() const;
    QString summary() const;
    NamedRowsModel *scenes() const { return m_rows.get(); }

private:
    void publishRows();

    std::string m_entityId;
    std::string m_opponentId;
    std::unique_ptr<NamedRowsModel> m_rows;
    std::unique_ptr<ViewLocalizations> m_l10n;
};

} // namespace zavro
