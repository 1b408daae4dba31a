/*
 * Turns the states a session's download container emits into values a dialog can bind to, and runs
 * the user's toggle, delete and export as tasks. `onState()` stores an arriving state, feeds the
 * pills presenter when it is a loaded one, and emits a single `changed()`; the getters then derive
 * their answers afresh from that stored state, mostly through `view()`, which is null unless the
 * session is loaded. A language change emits the same signal, so translated texts are read again.
 * `close()` ends the subscription, the tasks and the container together, at the latest from the
 * destructor.
 */
#include "app/shared/views/downloads/session_download_dialog_model.h"

#include "app/shared/failures/failure_texts.h"
#include "app/shared/format/download_format.h"
#include "app/shared/l10n/language_change_watch.h"
#include "app/shared/views/downloads/download_progress_pills_presenter.h"
#include "app/shared/views/downloads/toggle_session_download.h"
#include "domain/features/downloads/storage_full_sheet.h"

#include <QPointer>

namespace zavro {

// The pills are built from the member `m_localizations` because the parameter has already been
// moved from; this relies on the header declaring `m_localizations` before `m_pills`.
SessionDownloadDialogModel::SessionDownloadDialogModel(
    std::unique_ptr<SessionDownloadContainer> container, std::shared_ptr<StorageFullSheet> sheet,
    std::function<const AppLocalizations &()> localizations, QColor disabledColor, QObject *parent)
    : QObject(parent), m_container(std::move(container)), m_sheet(std::move(sheet)),
      m_localizations(std::move(localizations)), m_disabledColor(disabledColor),
      m_pills(std::make_unique<DownloadProgressPillsPresenter>(m_localizations, disabledColor)),
      m_languageWatch(std::make_unique<LanguageChangeWatch>([this] { Q_EMIT changed(); })),
      m_state(m_container->state())
{
    // Applied by hand so that the pills are filled without waiting for the stream's first event.
    onState(m_state);
    m_subscription =
        m_container->watch().listen([this](const SessionDownloadState &state) { onState(state); });
}

SessionDownloadDialogModel::~SessionDownloadDialogModel()
{
    close();
}

void SessionDownloadDialogModel::close()
{
    if (m_closed)
        return;
    // Set first, so that whatever the next three calls trigger already finds the model closed. The
    // subscription goes before the container, which keeps states emitted during its closing away
    // from `onState()`.
    m_closed = true;
    m_subscription.cancel();
    m_tasks.close();
    m_container->close();
}

void SessionDownloadDialogModel::onState(const SessionDownloadState &state)
{
    m_state = state;
    // In the loading and failed states the pills keep their last values.
    if (const auto *loaded = view()) {
        m_pills->setProgress(loaded->progress);
        m_pills->setFallbackTotal(loaded->totalDuration);
        m_pills->setDisabled(!loaded->downloadEnabled || loaded->deleting);
    }
    Q_EMIT changed();
}

const SessionDownloadView *SessionDownloadDialogModel::view() const
{
    // The pointer leads into `m_state` and is good only until the next `onState()`; fetch it again
    // after a `co_await` rather than keeping it.
    return std::get_if<SessionDownloadView>(&m_state);
}

void SessionDownloadDialogModel::toggleDownload()
{
    if (m_closed || !view() || view()->deleting)
        return;
    m_tasks.start(runToggle());
}

QCoro::Task<> SessionDownloadDialogModel::runToggle()
{
    // The model can be deleted while the toggle is awaited. `self` turns null then, and the
    // predicate built on it lets the toggle ask whether the dialog is still there.
    QPointer self(this);
    auto toggling = toggleSessionDownload(m_container.get(), m_sheet,
                                          [self] { return self && !self->m_closed; });
    const auto outcome = co_await std::move(toggling);
    // `self` has to be tested before `m_closed`, which is a member of the object that may be gone.
    if (!self || m_closed || outcome.result)
        co_return;
    // A mobile-data refusal needs no word of its own: the view shows the mobile-data warning.
    if (outcome.result.failure().kind() != FailureKind::MobileDataDownloadBlocked)
        m_log.warning("toggling the session download failed", outcome.result.failure());
}

void SessionDownloadDialogModel::deleteFiles()
{
    // `showDeleteButton()` is true only with a loaded view, so `view()` can be dereferenced after
    // it.
    if (m_closed || !showDeleteButton() || view()->deleting)
        return;
    m_tasks.start(m_container->deleteFiles());
}

SessionDownloadDialogModel::Phase SessionDownloadDialogModel::phase() const
{
    if (std::holds_alternative<SessionDownloadLoading>(m_state))
        return Phase::Loading;
    if (std::holds_alternative<SessionDownloadFailed>(m_state))
        return Phase::Failed;
    return Phase::Loaded;
}

QString SessionDownloadDialogModel::title() const
{
    return view() ? QString::fromStdString(view()->sessionName) : QString();
}

QString SessionDownloadDialogModel::errorMessage() const
{
    const auto *failed = std::get_if<SessionDownloadFailed>(&m_state);
    if (failed && failed->failure.message())
        return QString::fromStdString(*failed->failure.message());
    // Also the answer when the state is no failure at all, unlike `failureText()`, which is empty
    // then.
    return tr("An unknown error occurred");
}

QString SessionDownloadDialogModel::failureText() const
{
    const auto *failed = std::get_if<SessionDownloadFailed>(&m_state);
    return failed ? QString::fromStdString(failureMessage(failed->failure, m_localizations()))
                  : QString();
}

bool SessionDownloadDialogModel::failureMuted() const
{
    const auto *failed = std::get_if<SessionDownloadFailed>(&m_state);
    return failed && failed->failure.kind() == FailureKind::DownloadSourceNotReady;
}

bool SessionDownloadDialogModel::mobileBlocked() const
{
    return view() && view()->availability.mobileBlocked;
}

void SessionDownloadDialogModel::shareDiagnostics()
{
    if (m_closed || !view() || view()->deleting)
        return;
    m_tasks.start(runExport());
}

QCoro::Task<> SessionDownloadDialogModel::runExport()
{
    QPointer self(this);
    auto exporting = m_container->exportDiagnostics();
    const auto exported = co_await std::move(exporting);
    if (!self || m_closed)
        co_return;
    // A handler receives failures as well as successes, and a failure is then not logged here.
    if (m_onDiagnostics)
        m_onDiagnostics(exported);
    else if (!exported)
        m_log.warning("The download diagnostics could not be exported", exported.failure());
}

bool SessionDownloadDialogModel::downloadEnabled() const
{
    return view() && view()->downloadEnabled;
}

bool SessionDownloadDialogModel::deleting() const
{
    return view() && view()->deleting;
}

bool SessionDownloadDialogModel::showConnectivityWarning() const
{
    // Having one of the required sources within reach is enough to keep the warning away.
    return view() && view()->downloadEnabled && !view()->isAnyRequiredSourceReachable();
}

QString SessionDownloadDialogModel::connectivityWarning() const
{
    if (!view())
        return {};
    const auto &required = view()->requiredSources;
    const auto &available = view()->availability;
    // A source counts as down only when this session requires it: with the recorder required and
    // both disconnected, the text names the recorder alone.
    const bool serverDown = required.server && !available.serverConnected;
    const bool recorderDown = required.recorder && !available.recorderConnected;
    if (serverDown && recorderDown)
        return tr("Server and recorder not connected");
    if (serverDown)
        return tr("Server not connected");
    // Also reached when neither source is down, so the text has a meaning only while
    // `showConnectivityWarning()` is true.
    return tr("Recorder not connected");
}

QString SessionDownloadDialogModel::statusText() const
{
    if (!view())
        return {};
    // A running deletion takes precedence over whatever status the progress still carries.
    if (view()->deleting)
        return tr("Deleting...");
    if (!view()->progress)
        return tr("Idle");
    switch (view()->progress->status) {
    case DownloadStatus::Reconciling: return tr("Checking local files…");
    case DownloadStatus::Pending: return tr("Pending");
    case DownloadStatus::Idle: return tr("Idle");
    case DownloadStatus::Downloading: return tr("Downloading...");
    case DownloadStatus::Paused: return tr("Paused — source unavailable");
    case DownloadStatus::Completed:
        return view()->progress->manifestIsFinal()
                   ? tr("Completed")
                   : tr("Complete up to the current recording state");
    case DownloadStatus::Failed: return tr("Failed");
    case DownloadStatus::Cancelled: return tr("Cancelled");
    }
    // Reached only by a value outside the enumerators above. With no `default` in the switch,
    // compilers can warn when a new status is left unhandled.
    return tr("Idle");
}

double SessionDownloadDialogModel::fraction() const
{
    return view() && view()->progress ? view()->progress->progress() : 0.0;
}

QString SessionDownloadDialogModel::percentText() const
{
    // One decimal, always with a point whatever the locale: a fraction of 0.4567 becomes 45.67 and
    // shows as "45.7%".
    return QString::number(fraction() * 100.0, 'f', 1) + QLatin1Char('%');
}

bool SessionDownloadDialogModel::dimmed() const
{
    // Also true while loading or failed, because `downloadEnabled()` is false without a view.
    return !downloadEnabled() || deleting();
}

QColor SessionDownloadDialogModel::barColor() const
{
    if (deleting())
        return m_disabledColor;
    // Without progress the download colour of an idle download is the grey of a disabled bar.
    const SessionDownloadProgress idle;
    if (!downloadEnabled())
        return downloadColor(idle);
    // `downloadEnabled()` was true, so there is a view here; its progress may still be missing,
    // and the idle one stands in for it.
    return downloadColor(view()->progress.value_or(idle));
}

bool SessionDownloadDialogModel::showDeleteButton() const
{
    // One downloaded byte is enough. `deleteFiles()` uses the same test, so the button and the
    // action agree.
    return view() && view()->progress && view()->progress->bytesDownloaded() >= 1;
}

} // namespace zavro

#include "moc_session_download_dialog_model.cpp"
