#include "app/features/rescue/splash_rescue_cubit.h"

#include "core/disk/boot_recovery_log.h"

#include <QPointer>
#include <QVariantMap>

#include <array>

namespace zavro {

namespace {

struct ActionTexts
{
    const char *titleDe;
    const char *titleEn;
    const char *explanationDe;
    const char *explanationEn;
    const char *confirmDe;
    const char *confirmEn;
    bool destructive;
};

constexpr std::array<ActionTexts, 3> actionTexts{{
    {"Alle Videos löschen", "Delete all videos",
     "Entfernt alle heruntergeladenen Videos. Cloud-Kopien bleiben erhalten.",
     "Removes all downloaded videos. Cloud copies remain intact.", "Videos löschen",
     "Delete videos", false},
    {"Cache leeren", "Clear cache",
     "Löscht die Logs der App, noch nicht gesendete Fehlerberichte und temporäre Player-Daten.",
     "Deletes the app's logs, error reports not yet sent and temporary player data.",
     "Cache leeren", "Clear cache", false},
    {"App vollständig zurücksetzen", "Reset app completely",
     "Du wirst alle Sessions und Einstellungen verlieren. Cloud-Daten bleiben erhalten.",
     "You will lose all sessions and settings. Cloud data remains intact.", "App zurücksetzen",
     "Reset app", true},
}};

bool isActionKind(int kind)
{
    return kind >= 0 && kind < int(actionTexts.size());
}

std::string databasePathIn(const std::string &dataDirectory)
{
    return dataDirectory + "/zavro_db.sqlite";
}

} // namespace

SplashRescueCubit::SplashRescueCubit(SplashRescueSetup setup, QObject *parent)
    : Cubit<SplashRescueState>(SplashRescueState{.english = setup.language == "en"}, parent),
      m_setup(std::move(setup)), m_scanner(m_setup.dataDirectory, m_setup.onError),
      m_actions(m_setup.dataDirectory, m_setup.recoveryLog, m_setup.coordinate, m_setup.onError),
      m_counter(databasePathIn(m_setup.dataDirectory))
{}

void SplashRescueCubit::start()
{
    tasks().start(runScan());
}

void SplashRescueCubit::requestAction(int kind)
{
    const auto &current = state();
    if (current.busy || current.scanning || current.confirming || !isActionKind(kind))
        return;
    auto next = current;
    next.confirming = RescueActionKind(kind);
    next.unconfirmedChanges.reset();
    next.unconfirmedCountFailed = false;
    next.countingUnconfirmed = next.confirming == RescueActionKind::Reset;
    setState(next);
    if (next.countingUnconfirmed)
        tasks().start(countUnconfirmed());
}

void SplashRescueCubit::confirm()
{
    if (!canConfirm())
        return;
    const auto kind = *state().confirming;
    auto next = state();
    next.confirming.reset();
    next.unconfirmedChanges.reset();
    next.unconfirmedCountFailed = false;
    next.busy = true;
    setState(next);
    tasks().start(runAction(kind));
}

void SplashRescueCubit::dismiss()
{
    if (!state().confirming)
        return;
    auto next = state();
    next.confirming.reset();
    next.countingUnconfirmed = false;
    next.unconfirmedChanges.reset();
    next.unconfirmedCountFailed = false;
    setState(next);
}

void SplashRescueCubit::setLanguage(const QString &language)
{
    auto next = state();
    next.english = language == QStringLiteral("en");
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
    if (state().confirming != RescueActionKind::Reset || !state().countingUnconfirmed)
        co_return;
    auto next = state();
    next.countingUnconfirmed = false;
    if (counted)
        next.unconfirmedChanges = counted.value();
    else
        next.unconfirmedCountFailed = true;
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
    next.busy = false;
    next.outcome = result;
    setState(next);
    co_await runScan();
}

std::string SplashRescueCubit::text(std::string_view german, std::string_view english) const
{
    return std::string(state().english ? english : german);
}

QString SplashRescueCubit::actionExplanation(RescueActionKind kind) const
{
    const auto &texts = actionTexts[std::size_t(kind)];
    return QString::fromUtf8(text(texts.explanationDe, texts.explanationEn));
}

QVariantList SplashRescueCubit::actions() const
{
    QVariantList list;
    for (const auto &texts : actionTexts) {
        list.append(QVariantMap{
            {QStringLiteral("title"), QString::fromUtf8(text(texts.titleDe, texts.titleEn))},
            {QStringLiteral("explanation"),
             QString::fromUtf8(text(texts.explanationDe, texts.explanationEn))},
            {QStringLiteral("confirmLabel"),
             QString::fromUtf8(text(texts.confirmDe, texts.confirmEn))},
            {QStringLiteral("destructive"), texts.destructive},
        });
    }
    return list;
}

QString SplashRescueCubit::videosText() const
{
    return QString::fromStdString(formatRescueBytes(state().report.videos));
}

QString SplashRescueCubit::databaseText() const
{
    return QString::fromStdString(formatRescueBytes(state().report.database));
}

QString SplashRescueCubit::cacheText() const
{
    return QString::fromStdString(formatRescueBytes(state().report.cache));
}

QString SplashRescueCubit::logsText() const
{
    return QString::fromStdString(formatRescueBytes(state().report.logs));
}

QString SplashRescueCubit::messageText() const
{
    const auto &outcome = state().outcome;
    if (!outcome)
        return {};
    if (!outcome->ok)
        return QString::fromUtf8(text("Aufräumen fehlgeschlagen. Versuche es erneut.",
                                      "Cleanup failed. Please try again."));
    return QString::fromStdString(formatRescueBytes(outcome->freedBytes) +
                                  text(" freigeräumt", " freed"));
}

int SplashRescueCubit::confirmingAction() const
{
    return state().confirming ? int(*state().confirming) : -1;
}

QString SplashRescueCubit::confirmationText() const
{
    const auto &current = state();
    if (!current.confirming)
        return {};
    const auto explanation = actionExplanation(*current.confirming);
    if (*current.confirming != RescueActionKind::Reset)
        return explanation;
    std::string lost;
    if (current.countingUnconfirmed) {
        lost = text("Nicht synchronisierte Änderungen werden gezählt…",
                    "Counting changes not yet synced…");
    } else if (current.unconfirmedCountFailed) {
        lost = text("Wie viele Änderungen der Server noch nicht bestätigt hat, ließ sich nicht "
                    "ermitteln. Nicht synchronisierte Änderungen gehen verloren.",
                    "The number of changes the server has not confirmed yet could not be "
                    "determined. Changes not yet synced will be lost.");
    } else if (const auto count = current.unconfirmedChanges.value_or(0); count == 0) {
        lost = text("Alle Änderungen sind vom Server bestätigt.",
                    "All changes have been confirmed by the server.");
    } else if (count == 1) {
        lost = text("1 Änderung ist noch nicht vom Server bestätigt und geht verloren.",
                    "1 change has not been confirmed by the server yet and will be lost.");
    } else {
        const auto number = std::to_string(count);
        lost = text(number + " Änderungen sind noch nicht vom Server bestätigt und gehen verloren.",
                    number + " changes have not been confirmed by the server yet and will be "
                             "lost.");
    }
    return explanation + QStringLiteral("\n\n") + QString::fromStdString(lost);
}

bool SplashRescueCubit::canConfirm() const
{
    return state().confirming && !state().countingUnconfirmed && !state().busy;
}

} // namespace zavro

#include "moc_splash_rescue_cubit.cpp"
