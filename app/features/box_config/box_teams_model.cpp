/*
 * Joins the club documents, the visible ids, the user's rights and the box link into one list of
 * clubs. Each delivery from those streams stores its value and calls publish(), which rebuilds the
 * list and emits changed(), and that refills the row model. Edits run as coroutines that check
 * rights, read the stored document, stamp a new version and write it back. They never touch the
 * list themselves: it moves on when the streams deliver again. The sessions of the opened club
 * take a separate path with their own signal.
 */
#include "app/features/box_config/box_teams_model.h"

#include "app/shared/format/time_format.h"
#include "app/shared/format/whole_characters.h"
#include "app/shared/l10n/app_translator.h"
#include "app/shared/views/lists/named_rows_model.h"
#include "core/async/task_set.h"
#include "core/format/trim.h"
#include "core/locator/service_locator.h"
#include "core/log/zavro_logger.h"
#include "crdt/clock/hlc_clock.h"
#include "data/repositories/crdt/crdt_document_repository.h"
#include "domain/crdt/document_repository.h"
#include "domain/documents/entity/entity_document.h"
#include "domain/features/box/watch_box_discovery_status_use_case.h"
#include "domain/features/entity_hub/entity_visibility_repository.h"
#include "domain/features/permissions/permission_context_source.h"
#include "domain/features/permissions/permission_service.h"
#include "domain/features/sessions/use_cases/watch_sessions_use_case.h"
#include "domain/ids/document_id_generator.h"

#include <QQmlEngine>
#include <QVariantMap>

#include <algorithm>

namespace zavro {

namespace {

const ZavroLogger &teamsLog()
{
    static const ZavroLogger log("BoxTeamsModel");
    return log;
}

QString initialOf(const std::string &name)
{
    // Converted to QString first, so the cut counts characters and not UTF-8 bytes: "ajax" gives
    // "A", an empty name "?".
    const auto text = QString::fromStdString(name);
    return text.isEmpty() ? QStringLiteral("?") : firstCharacters(text, 1).toUpper();
}

} // namespace

// The box status is taken as a stream right here. The other entries are shared pointers that may
// be null: the model tests each before use and does without what it offers.
BoxTeamsServices BoxTeamsModel::servicesFrom(ServiceLocator &locator)
{
    BoxTeamsServices services;
    services.documents = locator.get<CrdtDocumentRepository>();
    services.clock = locator.get<HlcClock>();
    services.visibility = locator.get<EntityVisibilityRepository>();
    services.sessions = locator.get<WatchSessionsUseCase>();
    services.permissions = locator.get<PermissionService>();
    services.permissionContext = locator.get<PermissionContextSource>();
    services.boxStatus = locator.get<WatchBoxDiscoveryStatusUseCase>()->call();
    return services;
}

BoxTeamsModel::BoxTeamsModel(BoxTeamsServices services, QObject *parent)
    : QObject(parent), m_teamRows(std::make_unique<NamedRowsModel>(
                           QByteArrayList{"name", "shortName", "initial", "canEdit", "canDelete"})),
      m_sessionModel(std::make_unique<NamedRowsModel>(QByteArrayList{"title", "start"})),
      m_tasks(std::make_unique<TaskSet>())
{
    // The rows follow before the view hears of the change.
    connect(this, &BoxTeamsModel::changed, this, [this] { m_teamRows->setRows(teams()); });
    // Qt calls slots in the order they were connected, so these two, made in the constructor, run
    // ahead of those a view adds later.
    connect(this, &BoxTeamsModel::sessionsChanged, this,
            [this] { m_sessionModel->setRows(m_sessionRows); });
    // Comes last: a stream that delivers while it is being listened to leads straight to
    // changed(), and the row model must be connected by then.
    attach(std::move(services));
}

BoxTeamsModel::~BoxTeamsModel()
{
    *m_alive = false;
    // The edit coroutines read members such as m_services and m_teams, so their tasks are closed
    // while those still exist.
    m_tasks->close();
}

void BoxTeamsModel::attach(BoxTeamsServices services)
{
    m_services = std::move(services);
    // Without either of these no list can be built, so nothing is followed and loaded() stays
    // false. openTeam() still works, as it needs only the sessions.
    if (!m_services.documents || !m_services.visibility)
        return;
    if (m_services.permissionContext) {
        // Read once up front, so the rights are in place for the first list whether or not watch()
        // begins with a value.
        m_context = m_services.permissionContext->current();
        m_contextSubscription =
            m_services.permissionContext->watch().listen([this](const PermissionContext &c) {
                m_context = c;
                publish();
            });
    }
    m_boxSubscription = m_services.boxStatus.listen([this](const BoxDiscoveryStatus &status) {
        const auto *connected = std::get_if<BoxDiscoveryConnected>(&status);
        // Any status but connected clears the id, and with it the admin's rights over all clubs.
        // The clubs listed stay the same; publish() is needed for their canEdit and canDelete.
        m_boxId = connected ? std::optional(connected->recorderId) : std::nullopt;
        publish();
    });
    m_documentsSubscription =
        m_services.documents->watchDocumentsByType(std::string(EntityKeys::type))
            .listen([this](const std::vector<CrdtDocument> &documents) {
                m_documents = documents;
                publish();
            });
    m_visibleSubscription = m_services.visibility->watchVisibleEntityIds().listen(
        [this](const std::set<std::string> &visible) {
            m_visible = visible;
            publish();
        });
}

void BoxTeamsModel::publish()
{
    // An unset optional means "not delivered yet", which differs from an empty delivery. With
    // documents here but no visible ids this waits; once an empty id set arrives it publishes, and
    // the view can tell "no clubs" from "still loading".
    if (!m_documents || !m_visible)
        return;
    m_teams = visibleTeamDocs(*m_documents, *m_visible);
    m_loaded = true;
    // Emitted even when the clubs are the same as before, because the rights behind each row may
    // have changed.
    Q_EMIT changed();
}

// Holds only while a box is connected, since the right is asked for that box's id.
bool BoxTeamsModel::isBoxAdmin() const
{
    if (!m_boxId || !m_services.permissions)
        return false;
    return m_services.permissions
        ->decide(m_context, Permission::ManageRecorder, RecorderScope{*m_boxId})
        .isAllowed();
}

bool BoxTeamsModel::mayManage(const std::string &teamId) const
{
    if (!m_services.permissions)
        return false;
    // The admin's right covers each club, so the club's own scope is asked only when that one is
    // missing.
    return isBoxAdmin() ||
           m_services.permissions
               ->decide(m_context, Permission::ManageEntityMembers, EntityScope{teamId})
               .isAllowed();
}

bool BoxTeamsModel::canCreate() const
{
    if (isBoxAdmin())
        return true;
    // Managing one club is enough to add another. The admin is answered above, because an admin
    // may have no memberships to look through.
    return std::any_of(m_context.memberships.begin(), m_context.memberships.end(),
                       [this](const EntityMembership &m) { return mayManage(m.entityId); });
}

QVariantList BoxTeamsModel::teams() const
{
    QVariantList rows;
    // Mirrors the refusal in deleteTeam(): of two manageable clubs both get canDelete, and once
    // one is gone the last row loses it.
    const bool several = m_teams.size() > 1;
    for (const auto &team : m_teams) {
        const bool manage = mayManage(team.id);
        rows.push_back(QVariantMap{
            {"id", QString::fromStdString(team.id)},
            {"name", QString::fromStdString(team.name)},
            {"shortName", QString::fromStdString(team.shortName.value_or(""))},
            {"initial", initialOf(team.name)},
            {"canEdit", manage},
            {"canDelete", manage && several},
        });
    }
    return rows;
}

// The coroutine takes its strings by value, so it does not depend on the caller's QStrings after
// this returns.
void BoxTeamsModel::create(const QString &name, const QString &shortName)
{
    m_tasks->start(createTeam(name.toStdString(), shortName.toStdString()));
}

void BoxTeamsModel::rename(const QString &id, const QString &name, const QString &shortName)
{
    m_tasks->start(saveTeam(id.toStdString(), name.toStdString(), shortName.toStdString(), false));
}

void BoxTeamsModel::remove(const QString &id)
{
    m_tasks->start(deleteTeam(id.toStdString()));
}

QCoro::Task<bool> BoxTeamsModel::createTeam(std::string name, std::string shortName)
{
    // Rights are checked here because saveTeam() skips its check for a new club: nobody can hold a
    // membership for an id that is made up only now.
    if (!canCreate()) {
        teamsLog().warning("Creating a club is not allowed for this user");
        co_return false;
    }
    auto saving = saveTeam(newUuidV4(), std::move(name), std::move(shortName), true);
    co_return co_await std::move(saving);
}

QCoro::Task<bool> BoxTeamsModel::saveTeam(std::string id, std::string name, std::string shortName,
                                          bool isNew)
{
    // Trimmed before the test, so a name of only blanks counts as empty and ends the edit without
    // a log entry.
    const auto cleanName = trimmedUnicode(name);
    const auto cleanShort = trimmedUnicode(shortName);
    if (cleanName.empty() || !m_services.documents || !m_services.clock)
        co_return false;
    if (!isNew && !mayManage(id)) {
        teamsLog().warning("Editing club " + id + " is not allowed for this user");
        co_return false;
    }
    // Local copies keep these services alive across the waits below, whatever happens to the model
    // meanwhile.
    auto documents = m_services.documents;
    auto clock = m_services.clock;
    auto visibility = m_services.visibility;
    auto reading = documents->getDocument(id);
    const auto stored = co_await std::move(reading);
    // Only a failed read stops here. A read that succeeds but finds no document goes on, which is
    // the normal case for a new club.
    if (!stored) {
        teamsLog().warning("The club could not be read", ErrorInfo(stored.failure()));
        co_return false;
    }
    // Stamped after the read, so the time spent waiting for it does not make the edit look older.
    const Hlc stamp = clock->next();
    auto document = savedTeamDocument(
        *stored, id, cleanName,
        cleanShort.empty() ? std::nullopt : std::optional<std::string>(cleanShort), stamp);
    // Goes by what was stored, not by isNew: a rename of an id without a document counts as
    // created too.
    const bool created = !stored->has_value();
    auto writing = documents->upsertDocument(std::move(document));
    const auto written = co_await std::move(writing);
    if (!written) {
        teamsLog().warning("The club could not be saved", ErrorInfo(written.failure()));
        co_return false;
    }
    // Reached only after a successful write, so no decision is recorded for a club that was not
    // saved. If recording fails the result is still true, because the club itself is stored.
    if (created && visibility) {
        std::vector<EntityDecision> decisions{
            {id, EntityVisibilityStatus::Visible, cleanName, std::nullopt}};
        auto deciding = visibility->recordDecisions(std::move(decisions));
        const auto decided = co_await std::move(deciding);
        if (!decided)
            teamsLog().warning("The new club is not shown yet", ErrorInfo(decided.failure()));
    }
    co_return true;
}

QCoro::Task<bool> BoxTeamsModel::deleteTeam(std::string id)
{
    // Checked again although the row carries canDelete, since the rights or the list may have
    // changed after the view drew it.
    if (!mayManage(id) || m_teams.size() <= 1 || !m_services.documents || !m_services.clock) {
        teamsLog().warning("Deleting club " + id + " is not allowed here");
        co_return false;
    }
    auto documents = m_services.documents;
    auto clock = m_services.clock;
    auto reading = documents->getDocument(id);
    const auto stored = co_await std::move(reading);
    if (!stored || !stored->has_value())
        co_return false;
    // Deleting is a write as well: the document is replaced by a newly stamped deleted version,
    // not taken out of the store.
    auto document = deletedTeamDocument(*stored, clock->next());
    auto writing = documents->upsertDocument(std::move(*document));
    const auto written = co_await std::move(writing);
    if (!written)
        teamsLog().warning("The club could not be deleted", ErrorInfo(written.failure()));
    co_return written.ok();
}

void BoxTeamsModel::openTeam(const QString &id)
{
    // Cancelled first, so a late delivery for the former club cannot fill the rows cleared below.
    m_sessionsSubscription.cancel();
    m_openedId = id.toStdString();
    m_sessionsLoaded = false;
    m_sessionRows.clear();
    // Tells the view at once: it sees the new id with no rows and sessionsLoaded false until the
    // first delivery.
    Q_EMIT sessionsChanged();
    if (m_openedId.empty() || !m_services.sessions)
        return;
    m_sessionsSubscription =
        m_services.sessions->call(m_openedId)
            .listen([this](const Result<std::vector<SessionV2>> &result) {
                // A failed result is shown as an empty list, and loading still ends.
                std::vector<SessionV2> sessions;
                if (result)
                    sessions = result.value();
                // Later starts come first: 18:00 stands above 09:00. Sessions with the same start
                // keep the order they were delivered in.
                std::stable_sort(sessions.begin(), sessions.end(),
                                 [](const SessionV2 &a, const SessionV2 &b) {
                                     return a.scheduledStart > b.scheduledStart;
                                 });
                // An object that no QML engine knows has no translator. The rows are then still
                // built, with an empty start text.
                const AppLocalizations *l10n = nullptr;
                if (auto *engine = qobject_cast<QQmlEngine *>(qjsEngine(this)))
                    l10n = &AppTranslator::of(*engine).localizations();
                m_sessionRows.clear();
                for (const auto &session : sessions) {
                    const QString start =
                        l10n
                            ? QString::fromStdString(formatStartTime(*l10n, session.scheduledStart))
                            : QString();
                    m_sessionRows.push_back(
                        QVariantMap{{"id", QString::fromStdString(session.id)},
                                    {"title", QString::fromStdString(session.title)},
                                    {"start", start}});
                }
                m_sessionsLoaded = true;
                // The row model copies m_sessionRows on this signal, so the rows and the flag must
                // be complete before it.
                Q_EMIT sessionsChanged();
            });
}

} // namespace zavro

#include "moc_box_teams_model.cpp"
