#pragma once

#include "app/features/match_setup/match_roster.h"
#include "app/features/match_setup/match_setup_schema.h"
#include "app/shared/l10n/view_localizations.h"

#include "core/async/task_set.h"
#include "core/log/log_time.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQmlIntegration/qqmlintegration.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zavro {

class CreateSessionActionUseCase;
class NamedRowsModel;
class MatchSetupCubit;
class SportEngineCubit;

/// The set-up schema to show before live tagging, or none for live tagging: only while the
/// engine's view is loaded with the status "scheduled", its definition asks for a set-up of at
/// least one field and the page has not seen the match started. A match started on another
/// device, or before the page was opened again, shows the set-up until the engine's status
/// leaves "scheduled".
std::optional<MatchSetupSchema> matchSetupToShow(const SportEngineCubit *engine, bool startedHere);

/// The match set-up screen's side: it owns the set-up's container for as long as the screen is
/// shown, and turns its state into what the screen draws (the text entries, the line-up slots
/// with the bench's filled places plus one free place, the player picker). Starting the match
/// records the line-up and says `started`. Main thread only; owned by the workspace page while
/// it shows the set-up.
class MatchSetupLauncher : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the workspace before a match starts")
    Q_PROPERTY(bool loadingRoster READ loadingRoster NOTIFY changed)
    Q_PROPERTY(bool submitting READ submitting NOTIFY changed)
    /// The "text" fields, keyed by field key: "label", "text" (the value entered), "key".
    Q_PROPERTY(zavro::NamedRowsModel *textFields READ textFields CONSTANT)
    /// The schema has a line-up field: its section shows.
    Q_PROPERTY(bool hasLineup READ hasLineup CONSTANT)
    Q_PROPERTY(bool hasBench READ hasBench CONSTANT)
    /// The starting places, keyed by slot id: "label", "player" (empty while free), "key".
    Q_PROPERTY(zavro::NamedRowsModel *startingSlots READ startingSlots CONSTANT)
    /// The bench's filled places and its first free one, as `startingSlots`.
    Q_PROPERTY(zavro::NamedRowsModel *benchSlots READ benchSlots CONSTANT)
    Q_MOC_INCLUDE("app/shared/views/lists/named_rows_model.h")
public:
    struct Services
    {
        std::shared_ptr<CreateSessionActionUseCase> create;
        MatchRosterLoader roster;
        WallClock clock;
    };

    MatchSetupLauncher(Services services, MatchSetupSchema schema, std::string entityId,
                       std::string sessionId, std::string ownerId, QObject *parent = nullptr);
    ~MatchSetupLauncher() override;

    MatchSetupCubit &cubit() const { return *m_cubit; }
    bool loadingRoster() const;
    bool submitting() const;
    NamedRowsModel *textFields() const;
    bool hasLineup() const;
    bool hasBench() const;
    NamedRowsModel *startingSlots() const;
    NamedRowsModel *benchSlots() const;

    Q_INVOKABLE void setText(const QString &fieldKey, const QString &text);
    /// The picker for `slotId` as the roster is now: "id", "label", "enabled" (free, or in this
    /// very slot) and "key".
    Q_INVOKABLE QVariantList pickerRows(const QString &slotId) const;
    Q_INVOKABLE void assign(const QString &slotId, const QString &rosterSlotId);
    Q_INVOKABLE void unassign(const QString &slotId);
    /// "Start match": records the line-up; `started` once it is written.
    Q_INVOKABLE void start();
    /// Closes the container; a start that runs completes unseen.
    void close();

Q_SIGNALS:
    void changed();
    void started();

private:
    QCoro::Task<> runStart();
    std::string partyId() const;
    std::string languageCode() const;
    void refresh();
    /// Rows built before the view was known may be in another language than the view's.
    void followLanguage() const;

    std::shared_ptr<CreateSessionActionUseCase> m_create;
    std::unique_ptr<MatchSetupCubit> m_cubit;
    std::unique_ptr<NamedRowsModel> m_texts;
    std::unique_ptr<NamedRowsModel> m_starting;
    std::unique_ptr<NamedRowsModel> m_bench;
    ViewLocalizations m_l10n;
    mutable std::string m_rowsLanguage;
    TaskSet m_tasks;
};

} // namespace zavro
