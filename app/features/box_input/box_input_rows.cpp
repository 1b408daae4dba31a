/*
 * Turns the box's input data into the rows the QML lists show, and into the small values for the
 * active scope and the open device. `BoxInputRows::update` rebuilds all five lists from scratch:
 * devices need only the data, the scope lists also a selected device, and the binding matrix a
 * shown scope as well. The helpers above it build plain variant rows, whose keys must agree with
 * the role names given to the models in the constructor. Texts are copied into the rows, so these
 * hold no pointers into the data.
 */
#include "app/features/box_input/box_input_rows.h"

#include "app/shared/views/lists/named_rows_model.h"

#include <QStringList>
#include <QVariantMap>

namespace zavro {

namespace {

// The order gives the matrix columns, from "single" in 0 to "hold" in 3. The same strings look up
// bindings and form part of the cell ids, so a changed spelling affects more than the display.
const char *const gestures[] = {"single", "double", "triple", "hold"};

/// The button's name, else the last "/"-separated part of its key.
std::string buttonLabel(const RecorderInputButton &button)
{
    if (button.name)
        return *button.name;
    const auto slash = button.buttonKey.rfind('/');
    // For example "remote/up" gives "up", and a key without a slash is shown whole.
    return slash == std::string::npos ? button.buttonKey : button.buttonKey.substr(slash + 1);
}

// A device whose profile is not found, or that has none, shows its own name as the model.
std::string modelName(const BoxInputData &data, const RecorderInputDevice &device)
{
    if (const auto *profile = data.profileById(device.profileId))
        return profile->name;
    return device.name;
}

QVariantList deviceRows(const BoxInputData &data)
{
    QVariantList rows;
    for (const auto &device : data.devices) {
        QStringList bound;
        // Bound scopes that the box does not list have no name here and are left out, so this list
        // can be shorter than the set of bound scopes.
        for (const auto &scope : data.boundScopesFor(device))
            if (const auto name = data.scopes.nameFor(scope))
                bound.push_back(QString::fromStdString(*name));
        // Sorted by the names shown, since the scopes come in an order of their own.
        bound.sort();
        const auto *candidate = data.adoptionCandidateFor(device);
        // An empty profile id counts as not set up, just like a missing one. Without an adoption
        // candidate the adopt fields hold empty texts and index 0, so `adoptKey` is what tells
        // whether there is one; index 0 alone does not.
        rows.push_back(QVariantMap{
            {"id", QString::fromStdString(device.deviceKey)},
            {"name", QString::fromStdString(device.name)},
            {"customName", QString::fromStdString(device.customName.value_or(""))},
            {"defaultIndex", data.defaultNameIndex(device)},
            {"online", device.online},
            {"setUp", device.profileId.has_value() && !device.profileId->empty()},
            {"modelName", QString::fromStdString(modelName(data, device))},
            {"boundScopes", bound},
            {"adoptKey", candidate ? QString::fromStdString(candidate->deviceKey) : QString()},
            {"adoptCustomName",
             candidate ? QString::fromStdString(candidate->customName.value_or("")) : QString()},
            {"adoptIndex", candidate ? data.defaultNameIndex(*candidate) : 0},
        });
    }
    return rows;
}

// A template because organisations and teams are separate lists; an element needs only `scope()`
// and `name`. When `shown` is empty it equals no scope, so no row is current.
template <typename Scopes>
QVariantList scopeRows(const Scopes &scopes, const std::set<std::string> &bound,
                       const std::optional<std::string> &shown)
{
    QVariantList rows;
    for (const auto &scope : scopes)
        rows.push_back(QVariantMap{{"id", QString::fromStdString(scope.scope())},
                                   {"name", QString::fromStdString(scope.name)},
                                   {"current", shown == scope.scope()},
                                   {"bound", bound.contains(scope.scope())}});
    return rows;
}

} // namespace

BoxInputActiveScope boxInputActiveScopeOf(const BoxInputData *data)
{
    BoxInputActiveScope shown;
    // Without data or an active scope the result stays default-constructed, and `shown` is not
    // set.
    if (!data || !data->activeScope)
        return shown;
    const auto &active = *data->activeScope;
    // A box that sends no name for the active scope still lists the scope with its name; only a
    // scope it does not list shows as the box wrote it.
    const auto name = active.name ? active.name : data->scopes.nameFor(active.scope);
    using Source = box_input_kinds::ScopeSource;
    shown.shown = true;
    shown.name = QString::fromStdString(name.value_or(active.scope));
    // Any source other than "recording" or "live", including one not known here, counts as last
    // used.
    shown.source = active.source == "recording" ? Source::Recording
                   : active.source == "live"    ? Source::Live
                                                : Source::LastUsed;
    return shown;
}

BoxInputDeviceDetail boxInputDetailOf(const BoxInputData &data, const RecorderInputDevice &device)
{
    BoxInputDeviceDetail detail;
    detail.key = QString::fromStdString(device.deviceKey);
    detail.name = QString::fromStdString(device.name);
    detail.customName = QString::fromStdString(device.customName.value_or(""));
    detail.defaultIndex = data.defaultNameIndex(device);
    detail.modelName = QString::fromStdString(modelName(data, device));
    return detail;
}

// The role names repeat the keys written by the row builders, so a key added or renamed there must
// change here too. "id" is in each row but is not listed as a role here.
BoxInputRows::BoxInputRows()
    : m_devices(std::make_unique<NamedRowsModel>(
          QByteArrayList{"name", "customName", "defaultIndex", "online", "setUp", "modelName",
                         "boundScopes", "adoptKey", "adoptCustomName", "adoptIndex"})),
      m_scopeOrgs(std::make_unique<NamedRowsModel>(QByteArrayList{"name", "current", "bound"})),
      m_scopeTeams(std::make_unique<NamedRowsModel>(QByteArrayList{"name", "current", "bound"})),
      m_matrixButtons(std::make_unique<NamedRowsModel>(QByteArrayList{"label"})),
      m_matrixCells(std::make_unique<NamedRowsModel>(
          QByteArrayList{"buttonKey", "gesture", "text", "bound", "disabled", "line", "column"}))
{}

// Defined here, where `NamedRowsModel` is a complete type, as `std::unique_ptr` needs in order to
// delete the models.
BoxInputRows::~BoxInputRows() = default;

// Null `data` or `selected` and an empty `shown` are normal input: the lists that depend on them
// become empty. `selected` and `shown` should belong to the same `data`, since bindings found on
// the device are named through its actions.
void BoxInputRows::update(const BoxInputData *data, const RecorderInputDevice *selected,
                          const std::optional<std::string> &shown, const std::string &language)
{
    m_devices->setRows(data ? deviceRows(*data) : QVariantList());
    QVariantList orgs;
    QVariantList teams;
    QVariantList buttons;
    QVariantList cells;
    if (data && selected) {
        const auto bound = data->boundScopesFor(*selected);
        orgs = scopeRows(data->scopes.orgs, bound, shown);
        teams = scopeRows(data->scopes.entities, bound, shown);
    }
    // The matrix shows the bindings of one scope, so without a shown scope there are no buttons or
    // cells, though the scope lists are filled.
    if (data && selected && shown) {
        int line = 0;
        for (const auto &button : selected->buttons) {
            const auto key = QString::fromStdString(button.buttonKey);
            buttons.push_back(
                QVariantMap{{"id", key}, {"label", QString::fromStdString(buttonLabel(button))}});
            int column = 0;
            for (const char *gesture : gestures) {
                // Only the "hold" cell can be disabled. Its binding is still looked up, so a
                // disabled cell can also be bound and show its action.
                const bool disabled =
                    std::string_view(gesture) == "hold" && button.supportsHold == false;
                const auto *binding = button.bindingFor(gesture, *shown);
                QString text = QStringLiteral("—");
                if (binding) {
                    // An action the data does not know shows its raw id, so the cell does not look
                    // unbound.
                    const auto *action = data->actionById(binding->actionId);
                    text = QString::fromStdString(action ? action->label(language)
                                                         : binding->actionId);
                }
                cells.push_back(QVariantMap{{"id", QStringLiteral("%1/%2").arg(line).arg(gesture)},
                                            {"buttonKey", key},
                                            {"gesture", QString::fromLatin1(gesture)},
                                            {"text", text},
                                            {"bound", binding != nullptr},
                                            {"disabled", disabled},
                                            {"line", line},
                                            {"column", column}});
                ++column;
            }
            ++line;
        }
    }
    // Set on each call, even when empty, so closing the detail or losing the data clears the rows
    // of the previous device.
    m_scopeOrgs->setRows(orgs);
    m_scopeTeams->setRows(teams);
    m_matrixButtons->setRows(buttons);
    m_matrixCells->setRows(cells);
}

} // namespace zavro
