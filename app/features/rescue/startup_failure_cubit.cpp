/*
 * Holds the state behind the failure window and carries out its actions. The failure itself is
 * fixed at construction; moveDatabaseAside() and copyDetails() record their results in the state,
 * and canMoveAside() reads that state to decide whether a move is still on offer. The clock and
 * the clipboard are reached through m_seams.
 */
#include "app/features/rescue/startup_failure_cubit.h"

#include "app/features/rescue/database_move_aside.h"
#include "app/shared/services/system_clipboard.h"
#include "core/log/zavro_logger.h"

namespace zavro {

StartupFailureCubit::StartupFailureCubit(StartupFailure failure, Seams seams, QObject *parent)
    : Cubit<StartupFailureState>(StartupFailureState{}, parent), m_failure(std::move(failure)),
      m_seams(std::move(seams))
{
    if (!m_seams.copyToClipboard)
        m_seams.copyToClipboard = copyToSystemClipboard;
}

StartupFailureCubit::Cause StartupFailureCubit::cause() const
{
    switch (m_failure.cause) {
    case StartupFailureCause::DatabaseUnreadable: return Cause::DatabaseUnreadable;
    case StartupFailureCause::DataFolderNotWritable: return Cause::DataFolderNotWritable;
    case StartupFailureCause::DatabaseNewer: return Cause::DatabaseNewer;
    case StartupFailureCause::ProfileInUse: return Cause::ProfileInUse;
    case StartupFailureCause::ProfileLockInvalid: return Cause::ProfileLockInvalid;
    case StartupFailureCause::Other: return Cause::Other;
    }
    // Reached only by a value outside the listed causes.
    return Cause::Other;
}

// A failed move leaves movedTo empty, so the user may try again; a successful one ends the offer.
bool StartupFailureCubit::canMoveAside() const
{
    return m_failure.cause == StartupFailureCause::DatabaseUnreadable &&
           !m_failure.databasePath.empty() && !state().movedTo;
}

void StartupFailureCubit::moveDatabaseAside()
{
    if (!canMoveAside())
        return;
    auto next = state();
    // The qualifier is needed: inside the class, the member of the same name hides the free
    // function.
    const auto moved = zavro::moveDatabaseAside(m_failure.databasePath, m_seams.now());
    if (moved) {
        logger().warning("The unreadable database was moved aside to " + moved->string());
        next.movedTo = moved->string();
        // Drops the reason left by an earlier failed try, so moved and moveFailed are not both
        // true.
        next.moveFailure.reset();
    } else {
        logger().error("The unreadable database could not be moved aside", moved.failure());
        // A failure without a message stores an empty string, which still counts as a value, so
        // moveFailed() reports true.
        next.moveFailure = ZavroLogger::redact(moved.failure().message().value_or(""));
    }
    setState(std::move(next));
}

void StartupFailureCubit::copyDetails()
{
    m_seams.copyToClipboard(QString::fromStdString(m_failure.details));
    auto next = state();
    next.copied = true;
    setState(std::move(next));
}

void StartupFailureCubit::quit()
{
    Q_EMIT quitRequested();
}

} // namespace zavro

#include "moc_startup_failure_cubit.cpp"
