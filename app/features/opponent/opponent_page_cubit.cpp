/*
 * Turns the session lists of one team into the state and the rows of the opponent page. The
 * constructor subscribes; a delivered list becomes a fresh state through opponentPageContentOf, a
 * failed one an error text, and publishRows then copies the scenes into the row model. The getters
 * work out their values from that state at the time of the read. The rows live outside the state,
 * so a change of state needs publishRows as well.
 */
#include "app/features/opponent/opponent_page_cubit.h"

#include "app/shared/l10n/app_localizations.h"
#include "app/shared/l10n/view_localizations.h"
#include "app/shared/views/lists/named_rows_model.h"
#include "domain/features/entities/watch_listed_sessions_use_case.h"

#include <QStringList>

namespace zavro {

OpponentPageCubit::OpponentPageCubit(std::string entityId, std::string opponentId,
                                     std::shared_ptr<WatchListedSessionsUseCase> sessions,
                                     QObject *parent)
    : Cubit<OpponentPageState>(OpponentPageState{}, parent), m_entityId(std::move(entityId)),
      m_opponentId(std::move(opponentId)),
      m_rows(std::make_unique<NamedRowsModel>(QByteArrayList{"title", "subtitle", "chips"}))
{
    // Passes stateChanged on because summary() takes its text from m_l10n, so its value can change
    // while the state does not.
    m_l10n = std::make_unique<ViewLocalizations>(*this, [this] { Q_EMIT stateChanged(); });
    if (!sessions)
        return;
    bag(sessions->call(m_entityId).listen([this](const Result<std::vector<SessionV2>> &listed) {
        // Starts from an empty state, so just one of content and error is set. A failure after a
        // good list therefore drops the old content too.
        OpponentPageState next;
        if (listed)
            next.content = opponentPageContentOf(listed.value(), m_opponentId);
        else
            next.error = listed.failure().toString();
        setState(next);
        // publishRows reads state(), so it has to follow setState; before it, the previous list's
        // scenes would be published.
        publishRows();
    }));
}

OpponentPageCubit::~OpponentPageCubit() = default;

OpponentPageCubit::Status OpponentPageCubit::status() const
{
    // The error decides first; with neither error nor content, which is the default state, the
    // page is loading.
    if (state().error)
        return Status::Failed;
    if (!state().content)
        return Status::Loading;
    switch (state().content->body) {
    case OpponentPageContent::Body::NoGames: return Status::NoGames;
    case OpponentPageContent::Body::NoScenes: return Status::NoScenes;
    case OpponentPageContent::Body::Scenes: return Status::Scenes;
    }
    return Status::Loading;
}

QString OpponentPageCubit::errorText() const
{
    return state().error ? QString::fromStdString(*state().error) : QString();
}

QString OpponentPageCubit::summary() const
{
    if (!state().content)
        return {};
    const auto &content = *state().content;
    // Games without scenes count as well: two games, one with three scenes and one with none, pass
    // 3 and 2.
    return QString::fromStdString(m_l10n->get().opponentSceneSummary(
        static_cast<std::int64_t>(content.scenes.size()), content.gameCount));
}

// Replaces the whole list. Without content it sets an empty one, which clears the rows after a
// failure.
void OpponentPageCubit::publishRows()
{
    QVariantList rows;
    if (state().content) {
        for (const auto &scene : state().content->scenes) {
            QStringList chips;
            for (const auto &chip : scene.chips)
                chips.push_back(QString::fromStdString(chip));
            QVariantMap row;
            row.insert(QStringLiteral("id"), QString::fromStdString(scene.sceneId));
            row.insert(QStringLiteral("title"), QString::fromStdString(scene.title));
            row.insert(QStringLiteral("subtitle"), QString::fromStdString(scene.subtitle));
            row.insert(QStringLiteral("chips"), chips);
            rows.push_back(row);
        }
    }
    m_rows->setRows(rows);
}

} // namespace zavro

#include "moc_opponent_page_cubit.cpp"
