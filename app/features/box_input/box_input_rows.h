#pragma once

#include "app/features/box_input/box_input_data.h"
#include "app/features/box_input/box_input_kinds.h"

#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

#include <memory>
#include <optional>
#include <string>

namespace zavro {

class NamedRowsModel;

/// The scope whose bindings the box applies now, as the device list's banner shows it; not
/// `shown` while the box names none.
class BoxInputActiveScope
{
    Q_GADGET
    QML_VALUE_TYPE(boxInputActiveScope)
    Q_PROPERTY(bool shown MEMBER shown)
    Q_PROPERTY(QString name MEMBER name)
    /// A `ScopeSource`, as its number: compiled bindings (Qt 6.4) refuse a value
    /// type's member typed as an enum, so QML compares it against the enum's values.
    Q_PROPERTY(int source READ sourceNumber)
public:
    int sourceNumber() const { return int(source); }
    bool shown = false;
    /// The scope's name, else its text as the box wrote it.
    QString name;
    box_input_kinds::ScopeSource source = box_input_kinds::ScopeSource::LastUsed;
    bool operator==(const BoxInputActiveScope &) const = default;
};

/// The remote whose detail is open; empty while none is.
class BoxInputDeviceDetail
{
    Q_GADGET
    QML_VALUE_TYPE(boxInputDeviceDetail)
    Q_PROPERTY(QString key MEMBER key)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString customName MEMBER customName)
    Q_PROPERTY(int defaultIndex MEMBER defaultIndex)
    Q_PROPERTY(QString modelName MEMBER modelName)
public:
    QString key;
    QString name;
    QString customName;
    int defaultIndex = 0;
    QString modelName;
    bool operator==(const BoxInputDeviceDetail &) const = default;
};

BoxInputActiveScope boxInputActiveScopeOf(const BoxInputData *data);
BoxInputDeviceDetail boxInputDetailOf(const BoxInputData &data, const RecorderInputDevice &device);

/// The lists of the remote-control page, each keyed so that a change leaves the other rows'
/// delegates in place:
/// - `devices`: per remote, keyed by device key: "name", "customName", "defaultIndex", "online",
///   "setUp", "modelName", "boundScopes" (sorted names), "adoptKey" (empty without an adoption
///   candidate), "adoptCustomName", "adoptIndex";
/// - `scopeOrgs` and `scopeTeams`: keyed by scope text: "name", "current", "bound";
/// - `matrixButtons`: the open remote's buttons, keyed by button key: "label";
/// - `matrixCells`: four per button (single, double, triple, hold): "buttonKey", "gesture",
///   "text", "bound", "disabled", and the cell's "line" and "column" in the matrix.
/// Main thread only; owned by the page model.
class BoxInputRows
{
public:
    BoxInputRows();
    ~BoxInputRows();

    /// `selected` is the open remote of `data`, `shown` its scope.
    void update(const BoxInputData *data, const RecorderInputDevice *selected,
                const std::optional<std::string> &shown, const std::string &language);

    NamedRowsModel *devices() const { return m_devices.get(); }
    NamedRowsModel *scopeOrgs() const { return m_scopeOrgs.get(); }
    NamedRowsModel *scopeTeams() const { return m_scopeTeams.get(); }
    NamedRowsModel *matrixButtons() const { return m_matrixButtons.get(); }
    NamedRowsModel *matrixCells() const { return m_matrixCells.get(); }

private:
    std::unique_ptr<NamedRowsModel> m_devices;
    std::unique_ptr<NamedRowsModel> m_scopeOrgs;
    std::unique_ptr<NamedRowsModel> m_scopeTeams;
    std::unique_ptr<NamedRowsModel> m_matrixButtons;
    std::unique_ptr<NamedRowsModel> m_matrixCells;
};

} // namespace zavro
