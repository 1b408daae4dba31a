/*
 * Connects the remote-control page to a BoxInputCubit. attach() runs resolve(), which looks up the
 * box's address and token and then creates and starts the cubit. The cubit's state changes are
 * passed on as changed(), and the getters compute from the current state on each read, while the
 * selected device key and scope are held here. Actions that owe the view an answer run as
 * coroutines in m_tasks, await the cubit and emit a signal ending in Done. They check m_alive
 * after waiting, because the page may be gone by then.
 */
#include "app/features/box_input/box_input_page_model.h"

#include "app/features/box_input/box_input_params.h"
#include "app/shared/l10n/app_translator.h"
#include "app/shared/notices/app_notice_center.h"
#include "app/shared/notices/app_notice_messenger.h"
#include "app/shared/views/lists/named_rows_model.h"
#include "core/async/task_set.h"
#include "core/json/bounded_json.h"
#include "core/locator/service_locator.h"
#include "data/repositories/box/recorder_admin_token_store.h"
#include "domain/features/box/watch_box_discovery_status_use_case.h"
#include "domain/features/recorder_setup/recorder_local_api.h"

#include <QJSValue>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QQmlEngine>

#include <algorithm>

namespace zavro {

namespace {

using Json = nlohmann::ordered_json;

QString q(const std::string &text)
{
    return QString::fromStdString(text);
}

// No code means the change was accepted. The cubit's own "failed" has no branch and becomes
// OtherError, like any other unlisted code.
box_input_kinds::WriteError writeErrorOf(const std::optional<std::string> &code)
{
    using K = box_input_kinds::WriteError;
    if (!code)
        return K::NoError;
    if (*code == "hold_unsupported")
        return K::HoldUnsupported;
    if (*code == "unknown_action")
        return K::UnknownAction;
    if (*code == "device_online")
        return K::DeviceOnline;
    return K::OtherError;
}

Json jsonOf(const QVariant &given)
{
    // A JavaScript object from the view arrives wrapped as a QJSValue.
    const QVariant value =
        given.canConvert<QJSValue>() ? given.value<QJSValue>().toVariant() : given;
    // A QJsonDocument holds only an array or an object at its top, so the value travels inside a
    // one-element array: 5 becomes "[5]" and comes out as 5 again. Text that does not parse gives
    // null.
    const QJsonArray wrapped{QJsonValue::fromVariant(value)};
    const auto text = QJsonDocument(wrapped).toJson(QJsonDocument::Compact).toStdString();
    const auto parsed = BoundedJson::parse(text);
    return parsed && parsed->is_array() && !parsed->empty() ? parsed->front() : Json();
}

QVariant variantOf(const Json &value)
{
    const auto text = QByteArray::fromStdString("[" + BoundedJson::dump(value) + "]");
    const auto document = QJsonDocument::fromJson(text);
    return document.isArray() && !document.array().isEmpty() ? document.array().at(0).toVariant()
                                                             : QVariant();
}

QVariantList optionRows(const std::vector<std::string> &values,
                        const std::function<std::string(const std::string &)> &label)
{
    QVariantList rows;
    for (const auto &value : values)
        rows.push_back(QVariantMap{{"value", q(value)}, {"label", q(label(value))}});
    return rows;
}

// The parameters are taken by value, so they live in the coroutine frame while the token is being
// read. Needs a connected box with a base URL and a stored token; anything less gives none.
QCoro::Task<std::optional<BoxInputCredentials>>
credentialsOf(Stream<BoxDiscoveryStatus> status, std::shared_ptr<RecorderAdminTokenStore> tokens)
{
    // The status stream replays the current value to a new listener at once.
    std::optional<BoxDiscoveryConnected> connected;
    {
        // The subscription goes out of scope before the first co_await, so the rest works with the
        // status as it was at the call, and later changes are not followed.
        auto subscription = status.listen([&connected](const BoxDiscoveryStatus &current) {
            if (const auto *box = std::get_if<BoxDiscoveryConnected>(&current))
                connected = *box;
            else
                connected.reset();
        });
    }
    if (!connected || !tokens || connected->recorderBaseUrl.empty())
        co_return std::nullopt;
    auto reading = tokens->getToken(connected->recorderId);
    const auto token = co_await std::move(reading);
    // There are three ways to have no token: the read gave nothing, it found none, or the text is
    // empty.
    if (!token || !*token || (*token)->empty())
        co_return std::nullopt;
    co_return BoxInputCredentials{connected->recorderBaseUrl, **token};
}

} // namespace

// The lambda holds copies of the status stream and the token store, so the locator is needed only
// during this call. The credentials are looked up anew each time the lambda runs.
BoxInputPageServices BoxInputPageModel::servicesFrom(ServiceLocator &locator,
                                                     std::shared_ptr<TimerSource> timers)
{
    BoxInputPageServices services;
    services.api = locator.get<RecorderLocalApi>();
    auto status = locator.get<WatchBoxDiscoveryStatusUseCase>()->call();
    auto tokens = locator.get<RecorderAdminTokenStore>();
    services.credentials = [status, tokens] { return credentialsOf(status, tokens); };
    services.timers = std::move(timers);
    services.notices = locator.get<AppNoticeCenter>();
    return services;
}

BoxInputPageModel::BoxInputPageModel(BoxInputPageServices services, QObject *parent)
    : QObject(parent), m_tasks(std::make_unique<TaskSet>())
{
    // The lists follow every change before the view hears of it.
    connect(this, &BoxInputPageModel::changed, this,
            [this] { m_rows.update(data(), selectedDevice(), shownScope(), language()); });
    // Has to follow the connection above: resolve() runs up to its first co_await at once and
    // emits changed() on the way.
    attach(std::move(services));
}

// Clearing the flag first makes a coroutine that resumes later return without touching the model.
// Closing the cubit stops its timers before the members are destroyed.
BoxInputPageModel::~BoxInputPageModel()
{
    *m_alive = false;
    m_tasks->close();
    if (m_cubit)
        m_cubit->close();
}

void BoxInputPageModel::attach(BoxInputPageServices services)
{
    m_attached = true;
    m_services = std::move(services);
    m_tasks->start(resolve());
}

// With credentials a cubit is created and started; without them none is, and after a first run
// phase() turns to Disconnected. Missing services count as no credentials.
QCoro::Task<> BoxInputPageModel::resolve()
{
    auto alive = m_alive;
    m_resolving = true;
    Q_EMIT changed();
    std::optional<BoxInputCredentials> credentials;
    if (m_services.credentials && m_services.api) {
        auto resolving = m_services.credentials();
        try {
            credentials = co_await std::move(resolving);
        } catch (const std::exception &) {
            // An exception counts as no credentials. Let through, it would leave m_resolving set
            // and the page waiting.
            credentials.reset();
        }
    }
    if (!*alive)
        co_return;
    m_resolving = false;
    if (credentials) {
        m_cubit = std::make_unique<BoxInputCubit>(credentials->baseUrl, m_services.api,
                                                  credentials->token, m_services.timers);
        connect(m_cubit.get(), &StateContainerBase::stateChanged, this,
                &BoxInputPageModel::changed);
        m_tasks->start(m_cubit->start());
    }
    Q_EMIT changed();
}

const BoxInputData *BoxInputPageModel::data() const
{
    if (!m_cubit)
        return nullptr;
    const auto *loaded = std::get_if<LoadableLoaded<BoxInputData>>(&m_cubit->state());
    return loaded ? &loaded->data : nullptr;
}

// Looked up by key at each call, because each successful poll replaces the device list. A device
// that drops out of the list closes the detail, but its key stays, so the detail returns with the
// device.
const RecorderInputDevice *BoxInputPageModel::selectedDevice() const
{
    const auto *current = data();
    if (!current || !m_selectedDeviceKey)
        return nullptr;
    return current->deviceByKey(*m_selectedDeviceKey);
}

std::string BoxInputPageModel::language() const
{
    // Also a model made in C++ reaches the engine once QML has read it.
    if (auto *engine = qobject_cast<QQmlEngine *>(qjsEngine(this)))
        return AppTranslator::of(*engine).language();
    return "de";
}

// The order counts: while the credentials are first looked up there is no cubit either, and
// testing for it first would show Disconnected too early.
BoxInputPageModel::Phase BoxInputPageModel::phase() const
{
    if (m_resolving || !m_attached)
        return Phase::Waiting;
    if (!m_cubit)
        return Phase::Disconnected;
    const auto &state = m_cubit->state();
    if (std::holds_alternative<LoadableFailed<BoxInputData>>(state))
        return Phase::Failed;
    if (std::holds_alternative<LoadableLoaded<BoxInputData>>(state))
        return Phase::Loaded;
    return Phase::Loading;
}

bool BoxInputPageModel::identifying() const
{
    const auto *current = data();
    return current && current->identifyingProfileId.has_value();
}

QString BoxInputPageModel::identifyingProfileName() const
{
    const auto *current = data();
    if (!current)
        return {};
    const auto *profile = current->profileById(current->identifyingProfileId);
    return profile ? q(profile->name) : QString();
}

bool BoxInputPageModel::assignmentFailed() const
{
    const auto *current = data();
    return current && current->profileAssignmentError.has_value();
}

bool BoxInputPageModel::detailShown() const
{
    return selectedDevice() != nullptr;
}

BoxInputDeviceDetail BoxInputPageModel::detail() const
{
    const auto *device = selectedDevice();
    return device ? boxInputDetailOf(*data(), *device) : BoxInputDeviceDetail{};
}

// The stored choice wins. The fallback serves a selection made when no scope could be found, and
// is worked out anew at each call until one can.
std::optional<std::string> BoxInputPageModel::shownScope() const
{
    const auto *device = selectedDevice();
    if (!device)
        return std::nullopt;
    if (m_selectedScope)
        return m_selectedScope;
    return initialInputScopeFor(*data(), *device);
}

QString BoxInputPageModel::scope() const
{
    return q(shownScope().value_or(""));
}

QString BoxInputPageModel::scopeName() const
{
    const auto shown = shownScope();
    if (!shown)
        return {};
    return q(data()->scopes.nameFor(*shown).value_or(*shown));
}

bool BoxInputPageModel::scopesEmpty() const
{
    const auto *current = data();
    return !current || current->scopes.isEmpty();
}

// Runs the cubit's start() again, which reloads and arms the poll if it is not running yet.
// Without a cubit nothing happens, since the credentials are looked up only through attach().
void BoxInputPageModel::retry()
{
    if (m_cubit)
        m_tasks->start(m_cubit->start());
}

void BoxInputPageModel::selectDevice(const QString &deviceKey)
{
    const auto *current = data();
    const auto *device = current ? current->deviceByKey(deviceKey.toStdString()) : nullptr;
    if (!device)
        return;
    m_selectedDeviceKey = device->deviceKey;
    // Fixed at the moment of opening, so a later poll that brings another active scope does not
    // move the open detail to it.
    m_selectedScope = initialInputScopeFor(*current, *device);
    Q_EMIT changed();
}

void BoxInputPageModel::back()
{
    m_selectedDeviceKey.reset();
    m_selectedScope.reset();
    Q_EMIT changed();
}

void BoxInputPageModel::chooseScope(const QString &scope)
{
    if (scope.isEmpty())
        return;
    m_selectedScope = scope.toStdString();
    Q_EMIT changed();
}

void BoxInputPageModel::rename(const QString &deviceKey, const QString &name,
                               const QString &currentName)
{
    const auto clean = name.trimmed();
    // Compared after trimming: " Sofa " with the current name "Sofa" sends nothing.
    if (!m_cubit || clean.isEmpty() || clean == currentName)
        return;
    m_tasks->start(m_cubit->rename(deviceKey.toStdString(), clean.toStdString()));
}

QVariantList BoxInputPageModel::profilesFor(const QString &deviceKey) const
{
    QVariantList rows;
    const auto *current = data();
    const auto *device = current ? current->deviceByKey(deviceKey.toStdString()) : nullptr;
    if (!device)
        return rows;
    for (const auto &profile : current->profilesFor(*device))
        rows.push_back(QVariantMap{{"id", q(profile.profileId)},
                                   {"name", q(profile.name)},
                                   {"current", device->profileId == profile.profileId}});
    return rows;
}

void BoxInputPageModel::chooseProfile(const QString &deviceKey, const QString &profileId,
                                      const QString &name, const QString &openedName)
{
    m_tasks->start(runSetUp(deviceKey.toStdString(), profileId.toStdString(),
                            name.trimmed().toStdString(), openedName.toStdString()));
}

// There are two ways to give a remote its model. When the model fits at least two online devices,
// learn mode starts and the next press picks the device, so `deviceKey` goes unused; otherwise the
// model is assigned to `deviceKey` directly. The second argument of setUpDone tells the view which
// way was taken: true stands for the press.
QCoro::Task<> BoxInputPageModel::runSetUp(std::string deviceKey, std::string profileId,
                                          std::string name, std::string openedName)
{
    auto alive = m_alive;
    // Both pointers lead into the current state, so they are used only before the first co_await;
    // a reload would replace what they point to.
    const auto *current = data();
    const auto *profile = current ? current->profileById(profileId) : nullptr;
    if (!m_cubit || !profile) {
        // The sheet waits for an answer: a model that is gone by now is one that failed.
        Q_EMIT setUpDone(box_input_kinds::WriteError::OtherError, false);
        co_return;
    }
    const bool nameChanged = !name.empty() && name != openedName;
    // The chosen device counts as well when it is online: with one more of its model plugged in,
    // `twins` is 2.
    const auto twins = std::count_if(
        current->devices.begin(), current->devices.end(),
        [&](const RecorderInputDevice &d) { return d.online && profile->supports(d); });
    if (twins >= 2) {
        // The box cannot tell two plugged remotes of one model apart: the next press decides.
        auto starting = m_cubit->startProfileIdentification(
            profileId, nameChanged ? std::optional(name) : std::nullopt);
        co_await std::move(starting);
        if (*alive)
            Q_EMIT setUpDone(box_input_kinds::WriteError::NoError, true);
        co_return;
    }
    auto assigning = m_cubit->assignProfile(deviceKey, profileId);
    const auto error = co_await std::move(assigning);
    if (!*alive)
        co_return;
    // The name follows only once the model is accepted, so a refusal leaves the old name in place.
    if (!error && nameChanged) {
        auto naming = m_cubit->rename(deviceKey, name);
        co_await std::move(naming);
        if (!*alive)
            co_return;
    }
    Q_EMIT setUpDone(writeErrorOf(error), false);
}

void BoxInputPageModel::stopLearnMode()
{
    if (m_cubit)
        m_tasks->start(m_cubit->stopLearnMode());
}

void BoxInputPageModel::adopt(const QString &deviceKey, const QString &sourceDeviceKey)
{
    m_tasks->start(runAdopt(deviceKey.toStdString(), sourceDeviceKey.toStdString()));
}

// The cubit reloads before it answers an accepted adoption, so the view has the new state by the
// time adoptDone is emitted.
QCoro::Task<> BoxInputPageModel::runAdopt(std::string deviceKey, std::string source)
{
    auto alive = m_alive;
    if (!m_cubit)
        co_return;
    auto adopting = m_cubit->adopt(deviceKey, source);
    const auto error = co_await std::move(adopting);
    if (*alive)
        Q_EMIT adoptDone(writeErrorOf(error));
}

void BoxInputPageModel::forget(const QString &deviceKey)
{
    m_tasks->start(runForget(deviceKey.toStdString()));
}

QCoro::Task<> BoxInputPageModel::runForget(std::string deviceKey)
{
    auto alive = m_alive;
    if (!m_cubit)
        co_return;
    auto forgetting = m_cubit->forget(deviceKey);
    const auto error = co_await std::move(forgetting);
    if (*alive)
        Q_EMIT forgetDone(writeErrorOf(error));
}

// Builds the action list for one button and gesture within the shown scope, or an empty map when
// the device, scope or button is not there. Actions are listed in the box's order whether bound or
// not; without a binding no row is checked.
QVariantMap BoxInputPageModel::picker(const QString &buttonKey, const QString &gesture) const
{
    const auto *device = selectedDevice();
    const auto shown = shownScope();
    if (!device || !shown)
        return {};
    const RecorderInputButton *button = nullptr;
    for (const auto &candidate : device->buttons)
        if (candidate.buttonKey == buttonKey.toStdString())
            button = &candidate;
    if (!button)
        return {};
    const auto *binding = button->bindingFor(gesture.toStdString(), *shown);
    const auto lang = language();
    QVariantList rows;
    for (const auto &action : data()->actions)
        rows.push_back(QVariantMap{{"id", q(action.id)},
                                   {"label", q(action.label(lang))},
                                   {"description", q(action.description(lang))},
                                   {"checked", binding && binding->actionId == action.id},
                                   {"destructive", action.confirmHint == "destructive"},
                                   {"hasParams", !action.params.empty()}});
    return {{"buttonName", q(button->name.value_or(button->buttonKey))},
            {"scopeLabel", scopeName()},
            {"rows", rows},
            {"hasBinding", binding != nullptr}};
}

// Describes each parameter of an action as a field for the view to draw, with the start values
// beside them. An empty map means that the action, device or scope is not there. `binding` stays
// null when the button has none for this gesture and scope, and the start values then come from
// the action alone.
QVariantMap BoxInputPageModel::editor(const QString &actionId, const QString &buttonKey,
                                      const QString &gesture) const
{
    const auto *current = data();
    const auto *action = current ? current->actionById(actionId.toStdString()) : nullptr;
    const auto *device = selectedDevice();
    const auto shown = shownScope();
    if (!action || !device || !shown)
        return {};
    const RecorderInputBinding *binding = nullptr;
    for (const auto &button : device->buttons)
        if (button.buttonKey == buttonKey.toStdString())
            binding = button.bindingFor(gesture.toStdString(), *shown);
    const auto initial = initialBindingParams(*action, binding);
    const auto entityIds = current->entityIdsForScope(*shown);
    QVariantList fields;
    for (const auto &param : action->params) {
        QVariantMap field{{"key", q(param.key)},
                          {"multi", param.multi},
                          {"required", param.required},
                          {"min", param.min ? QVariant(*param.min) : QVariant()},
                          {"max", param.max ? QVariant(*param.max) : QVariant()}};
        const auto label = [&param](const std::string &value) {
            return param.labelForValue(value);
        };
        // Tested first, because a parameter that splits by team takes the team form whatever its
        // type or value list says.
        if (const auto teams = scopedParamEntities(param, entityIds)) {
            QVariantList teamRows;
            for (const auto &team : *teams) {
                const auto teamLabel = [&team](const std::string &value) {
                    const auto found = team.valueLabels.find(value);
                    return found == team.valueLabels.end() ? value : found->second;
                };
                teamRows.push_back(QVariantMap{{"id", q(team.id)},
                                               {"name", q(team.name)},
                                               {"orgName", q(team.orgName.value_or(""))},
                                               {"options", optionRows(team.values, teamLabel)}});
            }
            field["kind"] = static_cast<int>(box_input_kinds::FieldKind::TeamsField);
            field["teams"] = teamRows;
        } else if (!param.values && param.type == "int") {
            // A slider needs both ends and room between them: 0 to 10 gives a slider, while 5 to 5
            // or a lone minimum gives a number field.
            field["kind"] = static_cast<int>(param.min && param.max && *param.max > *param.min
                                                 ? box_input_kinds::FieldKind::SliderField
                                                 : box_input_kinds::FieldKind::NumberField);
        } else if (!param.values && param.type == "bool") {
            field["kind"] = static_cast<int>(box_input_kinds::FieldKind::SwitchField);
        } else if (!param.values) {
            // No value list means free input, whereas a list that is present but empty means there
            // is nothing to choose, hence the separate branch below.
            field["kind"] = static_cast<int>(box_input_kinds::FieldKind::TextField);
        } else if (param.values->empty()) {
            field["kind"] = static_cast<int>(box_input_kinds::FieldKind::EmptyField);
        } else {
            field["kind"] = static_cast<int>(box_input_kinds::FieldKind::ChipsField);
            field["options"] = optionRows(*param.values, label);
            field["hasValueLabels"] = param.valueLabels.has_value();
        }
        fields.push_back(field);
    }
    return {{"label", q(action->label(language()))},
            {"values", variantOf(initial)},
            {"fields", fields}};
}

// Works out the value after one option is switched on or off and returns it; nothing is stored or
// sent here. With a team id the helper gets the whole stored object, without one only the value
// under `key`.
QVariant BoxInputPageModel::toggledValue(const QString &actionId, const QString &key,
                                         const QVariant &values, const QString &teamId,
                                         const QString &value, bool selected) const
{
    const auto *current = data();
    const auto *action = current ? current->actionById(actionId.toStdString()) : nullptr;
    const auto shown = shownScope();
    if (!action)
        return {};
    const auto stored = jsonOf(values);
    for (const auto &param : action->params) {
        if (param.key != key.toStdString())
            continue;
        if (!teamId.isEmpty()) {
            const auto entityIds = shown ? current->entityIdsForScope(*shown) : std::nullopt;
            return variantOf(toggledTeamParam(param, entityIds, stored, teamId.toStdString(),
                                              value.toStdString(), selected));
        }
        const auto found = stored.is_object() ? stored.find(param.key) : stored.end();
        const Json before = stored.is_object() && found != stored.end() ? *found : Json();
        return variantOf(toggledMultiParam(param, before, value.toStdString(), selected));
    }
    return {};
}

void BoxInputPageModel::bind(const QString &actionId, const QString &buttonKey,
                             const QString &gesture, const QVariant &values)
{
    const auto *current = data();
    const auto *action = current ? current->actionById(actionId.toStdString()) : nullptr;
    const auto shown = shownScope();
    if (!action || !shown)
        return;
    // An action without parameters sends {} whatever the view passed. Otherwise the values go
    // through sanitizedParamValues() together with the teams of the shown scope.
    const auto params =
        action->params.empty()
            ? Json::object()
            : sanitizedParamValues(*action, jsonOf(values), current->entityIdsForScope(*shown));
    m_tasks->start(
        runBind(actionId.toStdString(), buttonKey.toStdString(), gesture.toStdString(), params));
}

QCoro::Task<> BoxInputPageModel::runBind(std::string actionId, std::string buttonKey,
                                         std::string gesture, Json params)
{
    auto alive = m_alive;
    // Read in the same call as bind(), before the first co_await, so it is the scope the values
    // were prepared for.
    const auto shown = shownScope();
    if (!m_cubit || !shown)
        co_return;
    auto binding = m_cubit->bind(actionId, buttonKey, gesture, std::move(params), *shown);
    const auto error = co_await std::move(binding);
    if (*alive)
        Q_EMIT bindDone(writeErrorOf(error));
}

// The scope is read now and travels with the request, so choosing another one while it is out
// changes nothing.
void BoxInputPageModel::unbind(const QString &buttonKey, const QString &gesture)
{
    const auto shown = shownScope();
    if (!shown)
        return;
    m_tasks->start(runUnbind(buttonKey.toStdString(), gesture.toStdString(), *shown));
}

QCoro::Task<> BoxInputPageModel::runUnbind(std::string buttonKey, std::string gesture,
                                           std::string scope)
{
    auto alive = m_alive;
    if (!m_cubit)
        co_return;
    auto removing = m_cubit->unbind(buttonKey, gesture, scope);
    const bool removed = co_await std::move(removing);
    if (*alive)
        Q_EMIT unbindDone(removed);
}

// The text is stored before the signal, so a slot of noticeShown can read it. Without a notice
// center the signal still comes.
void BoxInputPageModel::showNotice(const QString &text)
{
    m_lastNotice = text;
    if (m_services.notices)
        AppNoticeMessenger(m_services.notices.get()).showSnackBar(text.toStdString());
    Q_EMIT noticeShown();
}

} // namespace zavro

#include "moc_box_input_page_model.cpp"
