#pragma once

#include "app/bootstrap/startup_failure.h"
#include "core/state/cubit.h"

#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace zavro {

struct StartupFailureState
{
    /// Where the damaged database went, once moved aside.
    std::optional<std::string> movedTo;
    /// The move aside failed: the reason, redacted.
    std::optional<std::string> moveFailure;
    /// The details are on the clipboard.
    bool copied = false;
    bool operator==(const StartupFailureState &) const = default;
};

/// The clock that stamps the moved files, and where copied details go (the system clipboard when
/// empty); tests pass their own.
struct StartupFailureSeams
{
    std::function<std::chrono::system_clock::time_point()> now = [] {
        return std::chrono::system_clock::now();
    };
    std::function<void(const QString &)> copyToClipboard;
};

/// The failure window's state: what failed and where the profile lives, and its actions: move the
/// damaged database aside (renamed, never deleted, so the next start builds a fresh one), copy
/// the redacted details for support, quit. The texts are the view's. Main thread; created by the
/// host over start-up's failed end state.
class StartupFailureCubit : public Cubit<StartupFailureState>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the host with start-up's failure")
    Q_PROPERTY(Cause cause READ cause CONSTANT)
    Q_PROPERTY(QString profileDirectory READ profileDirectory CONSTANT)
    Q_PROPERTY(QString databasePath READ databasePath CONSTANT)
    Q_PROPERTY(QString details READ details CONSTANT)
    Q_PROPERTY(bool canMoveAside READ canMoveAside NOTIFY stateChanged)
    Q_PROPERTY(bool moved READ moved NOTIFY stateChanged)
    Q_PROPERTY(QString movedTo READ movedTo NOTIFY stateChanged)
    Q_PROPERTY(bool moveFailed READ moveFailed NOTIFY stateChanged)
    Q_PROPERTY(QString moveFailure READ moveFailure NOTIFY stateChanged)
    Q_PROPERTY(bool copied READ copied NOTIFY stateChanged)

public:
    enum class Cause {
        DatabaseUnreadable,
        DataFolderNotWritable,
        DatabaseNewer,
        ProfileInUse,
        ProfileLockInvalid,
        Other
    };
    Q_ENUM(Cause)

    using Seams = StartupFailureSeams;

    explicit StartupFailureCubit(StartupFailure failure, Seams seams = Seams{},
                                 QObject *parent = nullptr);

    /// "Move the damaged database aside and start fresh"; once only.
    Q_INVOKABLE void moveDatabaseAside();
    /// Puts the redacted details on the clipboard.
    Q_INVOKABLE void copyDetails();
    /// "Quit": the host ends the process.
    Q_INVOKABLE void quit();

    Cause cause() const;
    QString profileDirectory() const { return QString::fromStdString(m_failure.supportDirectory); }
    QString databasePath() const { return QString::fromStdString(m_failure.databasePath); }
    QString details() const { return QString::fromStdString(m_failure.details); }
    /// Only a database that cannot be read is moved aside, and only once.
    bool canMoveAside() const;
    bool moved() const { return state().movedTo.has_value(); }
    QString movedTo() const { return QString::fromStdString(state().movedTo.value_or("")); }
    bool moveFailed() const { return state().moveFailure.has_value(); }
    QString moveFailure() const { return QString::fromStdString(state().moveFailure.value_or("")); }
    bool copied() const { return state().copied; }

Q_SIGNALS:
    void quitRequested();

private:
    StartupFailure m_failure;
    Seams m_seams;
};

} // namespace zavro
