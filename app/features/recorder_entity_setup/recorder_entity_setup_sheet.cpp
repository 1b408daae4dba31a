/*
 * Shows the team set-up sheet for each trigger and carries the user's ticks back to the
 * coordinator. The shell starts one task per trigger, which awaits the given show function,
 * records an answer if there is one and then reports the sheet closed.
 * showRecorderEntitySetupSheet creates the model and the QML popup, and waits until the popup
 * closes or is destroyed. The model sets its answer before it emits finished, which in turn closes
 * the popup. A missing answer records nothing, whereas an empty list is an answer that hides every
 * offered team.
 */
#include "app/features/recorder_entity_setup/recorder_entity_setup_sheet.h"

#include "app/shared/views/lists/named_rows_model.h"
#include "core/log/zavro_logger.h"

#include <QCoro/QCoroSignal>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QVariantMap>

namespace zavro {

namespace {

const ZavroLogger &sheetLog()
{
    static const ZavroLogger log("RecorderEntitySetupSheet");
    return log;
}

/// Turns the popup's `closed()`, whose class is private to Qt Quick, into a signal to await.
class EntitySheetClosedRelay : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
Q_SIGNALS:
    void closed();
};

} // namespace

RecorderEntitySetupSheetModel::RecorderEntitySetupSheetModel(RecorderEntitySetupTrigger trigger,
                                                             QObject *parent)
    : QObject(parent), m_trigger(std::move(trigger)),
      m_candidates(std::make_unique<NamedRowsModel>(QByteArrayList{"name", "selected"}))
{
    // Connected before anyone else can connect, so the rows are already up to date when later
    // listeners hear of the change.
    connect(this, &RecorderEntitySetupSheetModel::selectionChanged, this,
            [this] { m_candidates->setRows(candidates()); });
    for (const auto &candidate : m_trigger.entities)
        m_selected.insert(candidate.id);
    // Filled directly, since the inserts above emit no signal.
    m_candidates->setRows(candidates());
}

RecorderEntitySetupSheetModel::~RecorderEntitySetupSheetModel() = default;

bool RecorderEntitySetupSheetModel::firstConnect() const
{
    return m_trigger.kind == RecorderEntitySetupTrigger::Kind::FirstConnect;
}

QString RecorderEntitySetupSheetModel::boxName() const
{
    // A name of blanks reads as no name: the box's fallback name stands in.
    const auto name = QString::fromStdString(m_trigger.recorderName).trimmed();
    // Trimming only decides whether there is a name; a name with outer blanks is returned as
    // reported.
    if (!name.isEmpty())
        return QString::fromStdString(m_trigger.recorderName);
    return QString::fromStdString(fallbackRecorderName(m_trigger.recorderId));
}

QVariantList RecorderEntitySetupSheetModel::candidates() const
{
    QVariantList rows;
    for (const auto &candidate : m_trigger.entities)
        rows.push_back(QVariantMap{{"id", QString::fromStdString(candidate.id)},
                                   {"name", QString::fromStdString(candidate.name)},
                                   {"selected", m_selected.contains(candidate.id)}});
    return rows;
}

// Walks the offered teams rather than the set, which gives the box's order and leaves out ids that
// were never offered.
QStringList RecorderEntitySetupSheetModel::selectedIds() const
{
    QStringList ids;
    for (const auto &candidate : m_trigger.entities)
        if (m_selected.contains(candidate.id))
            ids.push_back(QString::fromStdString(candidate.id));
    return ids;
}

void RecorderEntitySetupSheetModel::setSelected(const QString &entityId, bool selected)
{
    const auto id = entityId.toStdString();
    // Ticking a ticked team or clearing a cleared one changes nothing and emits nothing, so the
    // rows are not rebuilt for it.
    const bool changed = selected ? m_selected.insert(id).second : m_selected.erase(id) > 0;
    if (changed)
        Q_EMIT selectionChanged();
}

void RecorderEntitySetupSheetModel::selectAll()
{
    for (const auto &candidate : m_trigger.entities)
        m_selected.insert(candidate.id);
    Q_EMIT selectionChanged();
}

void RecorderEntitySetupSheetModel::selectNone()
{
    m_selected.clear();
    Q_EMIT selectionChanged();
}

void RecorderEntitySetupSheetModel::apply()
{
    std::vector<std::string> ids;
    for (const auto &candidate : m_trigger.entities)
        if (m_selected.contains(candidate.id))
            ids.push_back(candidate.id);
    finish(std::move(ids));
}

void RecorderEntitySetupSheetModel::dismiss()
{
    // A first connection has no way out but "Apply".
    if (firstConnect())
        return;
    finish({});
}

void RecorderEntitySetupSheetModel::finish(std::vector<std::string> ids)
{
    // The first answer wins: a second "Apply", or a dismissal after it, neither changes the answer
    // nor emits again.
    if (m_answer)
        return;
    m_answer = std::move(ids);
    Q_EMIT finished();
}

QCoro::Task<std::optional<std::vector<std::string>>>
showRecorderEntitySetupSheet(QQmlEngine *sheetEngine, QQuickItem *hostItem,
                             RecorderEntitySetupTrigger trigger, bool dark)
{
    QPointer<QQuickItem> host = hostItem;
    // Without an engine from the caller, the one that created the host item is used; a null host
    // leaves both empty.
    QPointer<QQmlEngine> engine = sheetEngine ? sheetEngine : (host ? qmlEngine(host) : nullptr);
    if (!engine || !host) {
        sheetLog().warning("The team set-up sheet cannot show without a window");
        co_return std::nullopt;
    }
    auto model = std::make_unique<RecorderEntitySetupSheetModel>(std::move(trigger));
    QQmlComponent component(engine);
    component.setData("import Zavro.RecorderEntitySetup\nRecorderEntitySetupSheet {}\n", QUrl());
    // Qt 6.4 crashes in createWithInitialProperties on a component that did not load.
    if (!component.isReady()) {
        sheetLog().warning("The team set-up sheet did not load: " +
                           component.errorString().toStdString());
        co_return std::nullopt;
    }
    // Passed as initial properties so that the sheet's bindings find the model from their first
    // evaluation.
    QVariantMap properties{{QStringLiteral("dark"), dark},
                           {QStringLiteral("parent"), QVariant::fromValue<QObject *>(host)},
                           {QStringLiteral("model"), QVariant::fromValue(model.get())}};
    QPointer<QObject> popup = component.createWithInitialProperties(properties);
    if (!popup) {
        sheetLog().warning("The team set-up sheet did not load: " +
                           component.errorString().toStdString());
        co_return std::nullopt;
    }
    // Keeps the QML garbage collector from deleting the popup while it is shown.
    QQmlEngine::setObjectOwnership(popup, QQmlEngine::CppOwnership);
    EntitySheetClosedRelay relay;
    // With the relay as context, the connection ends together with this coroutine's frame, and the
    // guarded pointer covers a popup that is already gone.
    QObject::connect(model.get(), &RecorderEntitySetupSheetModel::finished, &relay, [popup] {
        if (popup)
            QMetaObject::invokeMethod(popup, "close");
    });
    // Connected by name, because the popup's class cannot be named here.
    QObject::connect(popup, SIGNAL(closed()), &relay, SIGNAL(closed()));
    // A popup destroyed without closing, for example along with its window, also ends the wait;
    // otherwise the coroutine would stay suspended.
    QObject::connect(popup, &QObject::destroyed, &relay, &EntitySheetClosedRelay::closed);
    // Opened only after the connections are made, so no close can be missed.
    QMetaObject::invokeMethod(popup, "open");
    co_await qCoro(&relay, &EntitySheetClosedRelay::closed);
    // Copied before the model is given up; still empty when the popup went away without "Apply" or
    // a dismissal.
    auto answer = model->answer();
    // The popup and its bindings go before the model they read.
    if (popup)
        popup->deleteLater();
    // Deferred as well, so that its deletion is queued behind the popup's.
    model.release()->deleteLater();
    co_return answer;
}

RecorderEntitySetupShell::RecorderEntitySetupShell(
    std::shared_ptr<RecorderEntitySetupCoordinator> coordinator, Show show)
    : m_coordinator(std::move(coordinator)), m_show(std::move(show))
{
    m_triggers = m_coordinator->triggers().listen(
        [this](const RecorderEntitySetupTrigger &t) { m_tasks.start(handle(t)); });
}

// Clearing the flag first means that a sheet answered after this point is no longer recorded.
RecorderEntitySetupShell::~RecorderEntitySetupShell()
{
    *m_alive = false;
    m_triggers.cancel();
    m_tasks.close();
}

QCoro::Task<> RecorderEntitySetupShell::handle(RecorderEntitySetupTrigger trigger)
{
    auto alive = m_alive;
    // This copy keeps the coordinator alive through the waits, so the closing report below works
    // even when the shell is gone.
    auto coordinator = m_coordinator;
    const std::string recorderId = trigger.recorderId;
    std::exception_ptr failure;
    try {
        std::optional<std::vector<std::string>> answer;
        // Without a show function there is no answer, yet the box is still released for later
        // offers.
        if (m_show) {
            auto showing = m_show(trigger);
            answer = co_await std::move(showing);
        }
        if (answer && *alive) {
            auto recording = coordinator->recordAnswer(trigger, *answer);
            co_await std::move(recording);
        }
    } catch (...) {
        // Held back so that the closing report runs first, then rethrown so that the task still
        // ends with the failure.
        failure = std::current_exception();
    }
    // Always, so a failed sheet never holds back later offers for the box.
    coordinator->sheetClosed(recorderId);
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace zavro

#include "moc_recorder_entity_setup_sheet.cpp"
#include "recorder_entity_setup_sheet.moc"
