#pragma once

#include "domain/features/changelog/changelog_entry.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <memory>
#include <string>

namespace zavro {

class WhatsNewDialogModel;
class WhatsNewPresenter;

/// Where the release notes dialog stands over the root view: attached to the presenter while
/// the App runs, it builds a dialog for each showing and holds it until the dialog is closed.
/// One dialog at a time: notes that come while one is open are not shown. `dispose` ends an open
/// dialog unseen (its showing answers false) and shows nothing more. Main thread only; owned
/// by the App.
class WhatsNewDialogSlot : public QObject
{
    Q_OBJECT
public:
    explicit WhatsNewDialogSlot(std::shared_ptr<WhatsNewPresenter> presenter);
    ~WhatsNewDialogSlot() override;

    /// The dialog while it is open; null otherwise.
    WhatsNewDialogModel *dialog() const { return m_dialog.get(); }
    void dispose();

Q_SIGNALS:
    /// A dialog opened or went.
    void dialogChanged();

private:
    static QCoro::Task<bool> show(QPointer<WhatsNewDialogSlot> slot, ChangelogEntry entry,
                                  std::string version);

    std::shared_ptr<WhatsNewPresenter> m_presenter;
    std::shared_ptr<WhatsNewDialogModel> m_dialog;
    bool m_disposed = false;
};

} // namespace zavro
