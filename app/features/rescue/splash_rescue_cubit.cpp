/*
 * Drives the rescue screen by replacing one state value: methods copy state(), change the copy and
 * hand it to setState(), and the text getters derive their words from that state when they are
 * read. start() measures the storage; requestAction() opens a dialog, confirm() closes it and runs
 * the action, and runAction() ends by measuring again. The slow work sits in coroutines that may
 * resume after the object is gone or closed, so they check for that before touching a member. The
 * scanning, busy and confirming fields together keep a second action from being requested while
 * one is under way.
 */
#include "app/features/rescue/splash_rescue_cubit.h"

#include "app/shared/format/size_format.h"
#include "app/shared/l10n/language_change_watch.h"
#include "core/disk/boot_recovery_log.h"

#include <QPointer>

#include <algorithm>
#include <limits>

namespace zavro {

namespace {

// Guards the switch in runAction(), which has no default: an unlisted number let through would run
// no action and still publish a default result as the outcome.
bool isActionKind(RescueActionKind kind)
{
    switch (kind) {
    case RescueActionKind::DeleteDownloads:
    case RescueActionKind::ClearCache:
    case RescueActionKind::Reset: return true;
    }
    // QML hands in any number as an enumeration value.
    return false;
}

std::string databasePathIn(const std::string &dataDirectory)
{
    return dataDirectory + "/zavro_db.sqlite";
}

} // namespace

// The parameter is moved into m_setup first, so the other members are built from m_setup and not
// from the emptied parameter. This relies on m_setup being declared ahead of them in the class.
SplashRescueCubit::SplashRescueCubit(SplashRescueSetup setup, QObject *parent)
    : Cubit<SplashRescueState>(SplashRescueState{}, parent), m_setup(std::move(setup)),
      m_scanner(m_setup.dataDirectory, m_setup.onError),
      m_actions(m_setup.dataDirectory, m_setup.recoveryLog, m_setup.coordinate, m_setup.onError),
      m_counter(databasePathIn(m_setup.dataDirectory)),
      m_actionRows(std::make_unique<RescueActionModel>())
{
    showActionRows();
    // Every text property is read from the translator; a new language re-reads them all.
    m_languageWatch = std::make_unique<LanguageChangeWatch>([this] {
        // The rows come first: confirmationTitle() and confirmationText() take their words from
        // them, so signalling earlier would let the view fetch the old language.
        showActionRows();
        Q_EMIT stateChanged();
    });
}

// Defined here because the header only forward-declares LanguageChangeWatch, and unique_ptr needs
// the complete type to delete it.
SplashRescueCubit::~SplashRescueCubit() = default;

void SplashRescueCubit::showActionRows()
{
    m_actionRows->setRows({
        {RescueActionKind::DeleteDownloads, QStringLiteral("delete_downloads"),
         tr("Delete all videos"), tr("Removes all downloaded videos. Cloud copies remain intact."),
         false},
        {RescueActionKind::ClearCache, QStringLiteral("clear_cache"), tr("Clear cache"),
         tr("Deletes the app's logs, error reports not yet sent and temporary player data."),
         false},
        {RescueActionKind::Reset, QStringLiteral("reset"), tr("Reset app completely"),
         tr("You will lose all sessions and settings. Cloud data remains intact."), true},
    });
}

// A fresh state already has scanning set, so requestAction() refuses taps until this first
// measurement has ended.
void SplashRescueCubit::start()
{
    tasks().start(runScan());
}

void SplashRescueCubit::requestAction(RescueActionKind kind)
{
    const auto &current = state();
    if (current.busy || current.scanning || current.confirming || !isActionKind(kind))
        return;
    auto next = current;
    next.confirming = kind;
    next.unconfirmedChanges.reset();
    // Set in the same state change that opens the dialog, so canConfirm() is false from the first
    // moment. Set later, the reset could be confirmed before its count is known.
    if (kind == RescueActionKind::Reset)
        next.unconfirmedChanges = LoadableLoading<std::int64_t>{};
    setState(next);
    if (kind == RescueActionKind::Reset)
        tasks().start(countUnconfirmed());
}

void SplashRescueCubit::confirm()
{
    if (!canConfirm())
        return;
    const auto kind = *state().confirming;
    auto next = state();
    // The dialog closes and busy begins in one state change, so a second confirm() finds no open
    // dialog and stops at canConfirm().
    next.confirming.reset();
    next.unconfirmedChanges.reset();
    next.busy = true;
    setState(next);
    tasks().start(runAction(kind));
}

void SplashRescueCubit::dismiss()
{
    // After confirm() the field is already empty, so a dismiss() that follows changes nothing and
    // does not stop the running action.
    if (!state().confirming)
        return;
    auto next = state();
    next.confirming.reset();
    next.unconfirmedChanges.reset();
    setState(next);
}

QCoro::Task<> SplashRescueCubit::runScan()
{
    QPointer self(this);
    auto next = state();
    next.scanning = true;
    setState(next);
    const auto report = co_await m_scanner.scan();
    if (!self || isClosed())
        co_return;
    // Read again after the wait: the copy taken before it may be out of date, and writing that
    // back would undo changes made meanwhile.
    next = state();
    next.report = report;
    next.scanning = false;
    setState(next);
}

QCoro::Task<> SplashRescueCubit::countUnconfirmed()
{
    QPointer self(this);
    const auto counted = co_await m_counter.count();
    if (!self || isClosed())
        co_return;
    // The dialog may have been closed meanwhile; then the count is of no use.
    const auto &pending = state().unconfirmedChanges;
    // If the reset dialog was closed and opened again, two counts can be under way. The first to
    // finish fills the loading state; the later one finds it filled and stops here.
    if (state().confirming != RescueActionKind::Reset || !pending ||
        !std::holds_alternative<LoadableLoading<std::int64_t>>(*pending))
        co_return;
    auto next = state();
    if (counted)
        next.unconfirmedChanges = LoadableLoaded<std::int64_t>{counted.value()};
    else
        next.unconfirmedChanges = LoadableFailed<std::int64_t>{counted.failure()};
    setState(next);
}

QCoro::Task<> SplashRescueCubit::runAction(RescueActionKind kind)
{
    QPointer self(this);
    RescueActionResult result;
    switch (kind) {
    case RescueActionKind::DeleteDownloads: result = co_await m_actions.deleteDownloads(); break;
    case RescueActionKind::ClearCache: result = co_await m_actions.clearCache(); break;
    case RescueActionKind::Reset: result = co_await m_actions.nuke(); break;
    }
    if (!self || isClosed())
        co_return;
    auto next = state();
    // Clearing busy does not leave the tiles open during the new measurement, because runScan()
    // sets scanning before its first wait.
    next.busy = false;
    next.outcome = result;
    setState(next);
    co_await runScan();
}

// Shows the last finished measurement: runScan() replaces the report only at its end, so the old
// size stays visible while a new one is being taken.
QString SplashRescueCubit::videosText() const
{
    return QString::fromStdString(formatRoundedBytes(state().report.videos));
}

QString SplashRescueCubit::databaseText() const
{
    return QString::fromStdString(formatRoundedBytes(state().report.database));
}

QString SplashRescueCubit::cacheText() const
{
    return QString::fromStdString(formatRoundedBytes(state().report.cache));
}

QString SplashRescueCubit::logsText() const
{
    return QString::fromStdString(formatRoundedBytes(state().report.logs));
}

// The outcome is replaced when the next action ends and is not cleared when one begins, so the
// last message stays until then.
QString SplashRescueCubit::messageText() const
{
    const auto &outcome = state().outcome;
    if (!outcome)
        return {};
    if (!outcome->ok)
        return tr("Cleanup failed. Please try again.");
    return tr("%1 freed").arg(QString::fromStdString(formatRoundedBytes(outcome->freedBytes)));
}

// The title is looked up in the tile rows instead of being stored, so it follows a language change
// while the dialog is open.
QString SplashRescueCubit::confirmationTitle() const
{
    const auto &confirming = state().confirming;
    if (!confirming)
        return {};
    for (const auto &row : m_actionRows->rows())
        if (row.kind == *confirming)
            return row.title;
    return {};
}

QString SplashRescueCubit::confirmLabel() const
{
    const auto &confirming = state().confirming;
    if (!confirming)
        return {};
    switch (*confirming) {
    case RescueActionKind::DeleteDownloads: return tr("Delete videos");
    case RescueActionKind::ClearCache: return tr("Clear cache");
    case RescueActionKind::Reset: return tr("Reset app");
    }
    return {};
}

QString SplashRescueCubit::unconfirmedText() const
{
    const auto &pending = state().unconfirmedChanges;
    if (!pending)
        return {};
    return fold(
        *pending, [] { return tr("Counting changes not yet synced…"); },
        [](const std::int64_t &count, bool) {
            if (count == 0)
                return tr("All changes have been confirmed by the server.");
            // The plural form of tr() takes an int, so larger counts are capped: 3000000000
            // becomes 2147483647 instead of wrapping to a negative number.
            const int n = int(std::min<std::int64_t>(count, std::numeric_limits<int>::max()));
            return tr("%n change(s) have not been confirmed by the server yet and will be lost.",
                      nullptr, n);
        },
        [](const Failure &) {
            return tr("The number of changes the server has not confirmed yet could not be "
                      "determined. Changes not yet synced will be lost.");
        });
}

QString SplashRescueCubit::confirmationText() const
{
    const auto &confirming = state().confirming;
    if (!confirming)
        return {};
    QString explanation;
    for (const auto &row : m_actionRows->rows())
        if (row.kind == *confirming)
            explanation = row.explanation;
    if (*confirming != RescueActionKind::Reset)
        return explanation;
    return explanation + QStringLiteral("\n\n") + unconfirmedText();
}

// Only a count still loading blocks the button. A failed count does not, so the reset stays
// possible when the database cannot be read; unconfirmedText() then warns of the loss without a
// number.
bool SplashRescueCubit::canConfirm() const
{
    const auto &current = state();
    const bool counting =
        current.unconfirmedChanges &&
        std::holds_alternative<LoadableLoading<std::int64_t>>(*current.unconfirmedChanges);
    return current.confirming && !counting && !current.busy;
}

} // namespace zavro

#include "moc_splash_rescue_cubit.cpp"
