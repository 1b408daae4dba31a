#pragma once

#include "app/features/recorder_entity_setup/recorder_entity_setup_coordinator.h"
#include "core/async/task_set.h"
#include "core/stream/stream.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QtQmlIntegration/qqmlintegration.h>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class QQmlEngine;
class QQuickItem;

Q_MOC_INCLUDE("app/shared/views/lists/named_rows_model.h")

namespace zavro {

class NamedRowsModel;

/// What the team set-up sheet shows and the user's ticks: every offered team starts ticked.
/// Finishes once, with the ticked ids ("Apply") or with none ("Don't show"). Main thread only.
class RecorderEntitySetupSheetModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made for each offer by the App's team set-up shell")
    Q_PROPERTY(bool firstConnect READ firstConnect CONSTANT)
    /// The box name as reported, or the fallback name ("Box " and the id's end) when it is blank.
    Q_PROPERTY(QString boxName READ boxName CONSTANT)
    /// Rows "id", "name" and "selected" (ticked), in the box's order.
    Q_PROPERTY(zavro::NamedRowsModel *candidates READ candidateRows CONSTANT)
    Q_PROPERTY(int count READ count CONSTANT)
    Q_PROPERTY(QStringList selectedIds READ selectedIds NOTIFY selectionChanged)
public:
    explicit RecorderEntitySetupSheetModel(RecorderEntitySetupTrigger trigger,
                                           QObject *parent = nullptr);
    ~RecorderEntitySetupSheetModel() override;

    bool firstConnect() const;
    QString boxName() const;
    /// The rows of `candidates`.
    QVariantList candidates() const;
    NamedRowsModel *candidateRows() const { return m_candidates.get(); }
    int count() const { return static_cast<int>(m_trigger.entities.size()); }
    QStringList selectedIds() const;

    Q_INVOKABLE void setSelected(const QString &entityId, bool selected);
    Q_INVOKABLE void selectAll();
    Q_INVOKABLE void selectNone();
    /// Finishes with the ticked teams.
    Q_INVOKABLE void apply();
    /// Finishes with no team: every offered team is hidden.
    Q_INVOKABLE void dismiss();

    /// The answer once finished; none before.
    const std::optional<std::vector<std::string>> &answer() const { return m_answer; }

Q_SIGNALS:
    void selectionChanged();
    void finished();

private:
    void finish(std::vector<std::string> ids);

    RecorderEntitySetupTrigger m_trigger;
    std::unique_ptr<NamedRowsModel> m_candidates;
    std::set<std::string> m_selected;
    std::optional<std::vector<std::string>> m_answer;
};

/// Shows the set-up sheet of `engine` (else `host`'s) over `host`'s window until the user
/// answers; none when it could not show or was removed without an answer.
QCoro::Task<std::optional<std::vector<std::string>>>
showRecorderEntitySetupSheet(QQmlEngine *engine, QQuickItem *host,
                             RecorderEntitySetupTrigger trigger, bool dark);

/// The App's part: shows the sheet for every trigger of the coordinator, hands the answer
/// back and always reports the sheet closed, also when showing or recording failed.
class RecorderEntitySetupShell
{
public:
    using Show = std::function<QCoro::Task<std::optional<std::vector<std::string>>>(
        RecorderEntitySetupTrigger)>;

    RecorderEntitySetupShell(std::shared_ptr<RecorderEntitySetupCoordinator> coordinator,
                             Show show);
    ~RecorderEntitySetupShell();

private:
    QCoro::Task<> handle(RecorderEntitySetupTrigger trigger);

    std::shared_ptr<RecorderEntitySetupCoordinator> m_coordinator;
    Show m_show;
    Subscription m_triggers;
    TaskSet m_tasks;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace zavro
