#pragma once

#include "core/stream/stream.h"
#include "domain/features/sync/sync_bootstrap_progress.h"

#include <QObject>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

#include <memory>

namespace zavro {

class LanguageChangeWatch;

/// The sentence both sync views show for a bootstrap progress, in the installed language.
QString syncBootstrapProgressText(const SyncBootstrapProgress &progress);

/// The first sync as the header indicator and the first-sync screen show it: whether anything
/// is to be shown, the fraction (negative while unknown) and the sentence. Main thread only;
/// owned by the view's owner.
class SyncProgressIndicator : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the view's owner with the sync state")
    Q_PROPERTY(bool shown READ isShown NOTIFY changed)
    Q_PROPERTY(double fraction READ fraction NOTIFY changed)
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(QString tooltip READ tooltip NOTIFY changed)
public:
    SyncProgressIndicator(std::shared_ptr<WatchSyncProgressUseCase> sync,
                          QObject *parent = nullptr);
    ~SyncProgressIndicator() override;

    bool isShown() const { return m_state.firstSyncRunning || m_state.bootstrap.has_value(); }
    /// −1 while indeterminate.
    double fraction() const;
    /// The progress sentence; empty without a bootstrap progress.
    QString text() const;
    /// The sentence, or "Loading teams …" while only the first sync runs.
    QString tooltip() const;
    const SyncProgressState &state() const { return m_state; }

Q_SIGNALS:
    void changed();

private:
    std::shared_ptr<WatchSyncProgressUseCase> m_sync;
    Subscription m_subscription;
    SyncProgressState m_state;
    std::unique_ptr<LanguageChangeWatch> m_languageWatch;
};

} // namespace zavro
