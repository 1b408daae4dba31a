#pragma once

#include "app/features/account/account_kinds.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zavro {

class AppLocalizations;
template <typename T> class SharedOutcome;

/// The two questions about a parked account's changes that never reached the cloud, drawn by
/// the root view from this object's properties: keep them or delete them to sign in with
/// another account, and the final confirmation of the deletion. One dialog at a time. Without
/// a catalogue (no root view) nothing is shown and the answer is false. Main thread only.
class ParkedAccountDialogs : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the account sheets")
    Q_PROPERTY(bool open READ isOpen NOTIFY changed)
    Q_PROPERTY(zavro::account_kinds::ParkedDialogKind kind READ kind NOTIFY changed)
    Q_PROPERTY(QString label READ label NOTIFY changed)
    Q_PROPERTY(QString body READ body NOTIFY changed)
public:
    using Catalogue = std::function<const AppLocalizations *()>;

    explicit ParkedAccountDialogs(Catalogue catalogue, QObject *parent = nullptr);
    ~ParkedAccountDialogs() override;

    /// True only when the user chose to delete and then confirmed it; false for keep, cancel,
    /// a dismissal of either dialog, or when this object goes away in between.
    QCoro::Task<bool> confirmAccountSwitch(std::string label, std::int64_t unsyncedChanges);
    /// True for "Delete for good", false for cancel or a dismissal.
    QCoro::Task<bool> confirmDiscard(std::string label, std::int64_t unsyncedChanges);

    bool isOpen() const { return m_pending != nullptr; }
    ParkedDialogKind kind() const { return m_kind; }
    QString label() const { return m_label; }
    QString body() const { return m_body; }

    /// A button: true for the delete buttons.
    Q_INVOKABLE void answer(bool value);
    /// A tap outside or Escape.
    Q_INVOKABLE void dismiss();

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<bool> ask(ParkedDialogKind kind, std::string label, QString body);
    void settle(bool value);

    Catalogue m_catalogue;
    std::shared_ptr<SharedOutcome<bool>> m_pending;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    ParkedDialogKind m_kind = ParkedDialogKind::SwitchAccount;
    QString m_label;
    QString m_body;
};

} // namespace zavro
