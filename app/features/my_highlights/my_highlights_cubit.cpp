/*
 * Loads the user's roster slots once, then keeps a live list of highlights by combining three
 * document streams with the personal entity id. `load()` awaits the slots and hands them to
 * `subscribe()`, whose pipeline runs `highlightsFrom` on each emission and stores the result as
 * the new state. A state change in turn refills the row model that QML reads. Work that outlives
 * the object is guarded by a shared alive flag, which a suspended `load()` checks before it
 * touches any member.
 */
#include "app/features/my_highlights/my_highlights_cubit.h"

#include "app/shared/views/lists/named_rows_model.h"
#include "core/stream/stream_combinators.h"
#include "data/services/roster/my_profile_api.h"
#include "domain/crdt/document_repository.h"
#include "domain/documents/entity/entity_document.h"
#include "domain/documents/scene/scene_document.h"
#include "domain/documents/session/session_document.h"

#include <QDateTime>
#include <QVariantMap>

#include <exception>

namespace zavro {

namespace {

using Documents = std::vector<CrdtDocument>;
using EntityId = std::optional<std::string>;

/// `source` without its empty values.
Stream<EntityId> knownOnly(Stream<EntityId> source)
{
    // Errors and the end of the source are passed on unchanged; just the empty values are held
    // back.
    return detail::derivedStream<EntityId>(
        [source = std::move(source)](const std::shared_ptr<detail::StreamCore<EntityId>> &out) {
            detail::Upstream upstream;
            upstream.subscriptions.push_back(source.listen(
                [out](const EntityId &value) {
                    if (value)
                        out->add(value);
                },
                [out](std::exception_ptr error) { out->addError(std::move(error)); },
                [out] { detail::endDerived(out); }));
            return upstream;
        });
}

} // namespace

Stream<std::optional<std::string>> personalEntityIdsOf(std::optional<std::string> current,
                                                       Stream<std::optional<std::string>> later)
{
    // The current value goes in front even when it is empty, so that a combination with other
    // streams need not wait for an account change. A later empty value is filtered out, which
    // leaves the last known id in force.
    return startWith(distinct(knownOnly(std::move(later))), std::move(current));
}

MyHighlightsCubit::MyHighlightsCubit(std::shared_ptr<MyProfileApi> profile,
                                     std::shared_ptr<DocumentRepository> documents,
                                     Stream<std::optional<std::string>> personalEntityIds,
                                     QObject *parent)
    : Cubit(MyHighlightsLoading{}, parent), m_profile(std::move(profile)),
      m_documents(std::move(documents)), m_personalEntityIds(std::move(personalEntityIds)),
      m_items(std::make_unique<NamedRowsModel>(
          QByteArrayList{"sceneId", "title", "entityName", "time", "number"}))
{
    // Connected in the constructor, so the model is already refilled when handlers connected
    // later, such as QML bindings, react to the same signal.
    connect(this, &StateContainerBase::stateChanged, this,
            [this] { m_items->setRows(itemRows()); });
}

MyHighlightsCubit::~MyHighlightsCubit()
{
    *m_alive = false;
}

QCoro::Task<> MyHighlightsCubit::load()
{
    setState(MyHighlightsLoading{});
    // The coroutine keeps its own share of the flag, which stays readable after the cubit is
    // destroyed during the await.
    const auto alive = m_alive;
    auto asking = m_profile->mySlots();
    auto result = co_await std::move(asking);
    // The flag has to be tested first, because `isClosed()` already reads the object.
    if (!*alive || isClosed())
        co_return;
    if (const auto *err = std::get_if<ClaimApiErr>(&result)) {
        // Shown like a user without highlights; only the log tells them apart.
        logger().warning(std::string("mySlots failed for highlights: ") +
                         rosterClaimErrorReasonName(err->reason));
        setState(MyHighlightsLoaded{});
        co_return;
    }
    subscribe(std::get<ClaimApiOk<MyRosterSnapshot>>(std::move(result)).value);
}

void MyHighlightsCubit::reload()
{
    tasks().start(load());
}

void MyHighlightsCubit::subscribe(MyRosterSnapshot snapshot)
{
    // Drops the subscription of an earlier load; otherwise two pipelines with different snapshots
    // would both set the state.
    resetBag();
    // Counted before the snapshot is moved into the closure below.
    const auto slotCount = static_cast<int>(snapshot.slotIds().size());
    if (slotCount == 0 || !m_documents) {
        setState(MyHighlightsLoaded{{}, 0});
        return;
    }
    // The order of the streams fixes the indexes used below: 0 for scenes, 1 for entities, 2 for
    // sessions.
    auto documents = combineLatest(std::vector<Stream<Documents>>{
        m_documents->watchDocumentsByType(std::string(SceneKeys::type)),
        m_documents->watchDocumentsByType(std::string(EntityKeys::type)),
        m_documents->watchDocumentsByType(std::string(SessionKeys::type), std::nullopt, true)});
    // The closure owns the snapshot, so a change of the user's slots shows up only after another
    // `load()`.
    auto combined = combineLatest(
        std::move(documents), m_personalEntityIds,
        [snapshot = std::move(snapshot)](const std::vector<Documents> &all, const EntityId &own) {
            return highlightsFrom(all[0], all[1], all[2], snapshot, own);
        });
    bag(combined.listen(
        [this, slotCount](const std::vector<HighlightItem> &items) {
            setState(MyHighlightsLoaded{items, slotCount});
        },
        [this](std::exception_ptr error) {
            // The state is left alone on an error, so the list shown last stays visible.
            logger().error("highlights pipeline error", ErrorInfo::of(error));
        }));
}

int MyHighlightsCubit::count() const
{
    const auto *loaded = std::get_if<MyHighlightsLoaded>(&state());
    return loaded ? static_cast<int>(loaded->highlights.size()) : 0;
}

QVariantList MyHighlightsCubit::itemRows() const
{
    QVariantList rows;
    const auto *loaded = std::get_if<MyHighlightsLoaded>(&state());
    if (!loaded)
        return rows;
    for (const auto &item : loaded->highlights) {
        // The cast cuts off what is finer than a millisecond: 1,500,750 microseconds become 1500.
        // Sorting was done on the full timestamp, so rows showing the same time can still be in a
        // definite order.
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(item.timestamp.time_since_epoch())
                .count();
        // Empty both when no slot was matched and when the matched slot has no number.
        const auto number =
            item.matchingSlot && item.matchingSlot->number ? *item.matchingSlot->number : "";
        rows.append(
            QVariantMap{{QStringLiteral("id"), QString::fromStdString(item.sceneId)},
                        {QStringLiteral("sceneId"), QString::fromStdString(item.sceneId)},
                        {QStringLiteral("title"), QString::fromStdString(item.title)},
                        {QStringLiteral("entityName"), QString::fromStdString(item.entityName)},
                        {QStringLiteral("time"), QDateTime::fromMSecsSinceEpoch(ms)},
                        {QStringLiteral("number"), QString::fromStdString(number)}});
    }
    return rows;
}

} // namespace zavro

#include "moc_my_highlights_cubit.cpp"
