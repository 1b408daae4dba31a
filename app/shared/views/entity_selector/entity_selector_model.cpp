/*
 * Turns a stream of entity lists into menu rows and a summary of the current entity. Each delivery
 * replaces two lists: one in incoming order, from which the current entity is looked up, and a
 * name-sorted one that backs the rows. Whether origins are visible is decided once per delivery
 * and then applied to the rows and the summary alike. The selected id lives apart from the lists,
 * so it survives a delivery and changes only when an entity is chosen.
 */
#include "app/shared/views/entity_selector/entity_selector_model.h"

#include "app/routing/app_route.h"
#include "app/shared/keys/view_keys.h"

#include <algorithm>
#include <optional>

namespace zavro {

namespace {

// The prefix keeps the two kinds apart: a recorder with id "a" gives "recorder:a" and an
// organisation named "a" gives "org:a", which count as different origins. An origin of neither
// kind has no key.
std::optional<std::string> originKey(const EntityOrigin &origin)
{
    if (const auto *recorder = std::get_if<RecorderOrigin>(&origin))
        return "recorder:" + recorder->recorderId;
    if (const auto *org = std::get_if<OrgOrigin>(&origin))
        return "org:" + org->orgName;
    return std::nullopt;
}

EntitySelectorModel::OriginKind originKind(const EntityOrigin &origin)
{
    if (std::holds_alternative<RecorderOrigin>(origin))
        return EntitySelectorModel::OriginKind::Recorder;
    if (std::holds_alternative<OrgOrigin>(origin))
        return EntitySelectorModel::OriginKind::Organisation;
    return EntitySelectorModel::OriginKind::NoOrigin;
}

QString originText(const EntityOrigin &origin)
{
    if (const auto *recorder = std::get_if<RecorderOrigin>(&origin))
        return QString::fromStdString(recorder->recorderName);
    if (const auto *org = std::get_if<OrgOrigin>(&origin))
        return QString::fromStdString(org->orgName);
    return {};
}

} // namespace

bool hasMultipleOrigins(const std::vector<EntityWithOrigin> &entities)
{
    // Comparing against the first key alone is enough, since any differing pair includes a key
    // that differs from the first. Keys org:A, none, org:A give false; a later org:B gives true.
    std::optional<std::string> first;
    for (const auto &entity : entities) {
        const auto key = originKey(entity.origin);
        if (!key)
            continue;
        if (!first)
            first = key;
        else if (*first != *key)
            return true;
    }
    return false;
}

std::vector<EntityWithOrigin> sortedByName(std::vector<EntityWithOrigin> entities)
{
    // Each lower-cased name is computed once and kept beside its entity, rather than again in
    // every comparison. The stable sort compares only that key: "beta", "Alpha", "alpha" become
    // "Alpha", "alpha", "beta".
    std::vector<std::pair<QString, EntityWithOrigin>> keyed;
    keyed.reserve(entities.size());
    for (auto &entity : entities)
        keyed.emplace_back(QString::fromStdString(entity.entity.name).toLower(), std::move(entity));
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    std::vector<EntityWithOrigin> sorted;
    sorted.reserve(keyed.size());
    for (auto &[name, entity] : keyed)
        sorted.push_back(std::move(entity));
    return sorted;
}

EntitySelectorModel::EntitySelectorModel(Stream<Result<std::vector<EntityWithOrigin>>> entities,
                                         std::optional<std::string> entityId,
                                         std::function<void(const std::string &)> go,
                                         QObject *parent)
    : QAbstractListModel(parent), m_go(std::move(go)), m_selectedId(std::move(entityId))
{
    // Listening starts after the other members are set up, because the callback writes to them.
    // The subscription is the last member declared, so it is destroyed before the lists.
    m_subscription = entities.listen(
        [this](const Result<std::vector<EntityWithOrigin>> &value) { apply(value); });
}

EntitySelectorModel::~EntitySelectorModel() = default;

void EntitySelectorModel::apply(const Result<std::vector<EntityWithOrigin>> &entities)
{
    beginResetModel();
    // An error shows nothing, like a list that has not arrived.
    m_listed = entities ? *entities : std::vector<EntityWithOrigin>{};
    m_showOrigins = hasMultipleOrigins(m_listed);
    // The sort works on a copy, as selected() still needs the incoming order. Pointers that
    // selected() returned earlier point into m_listed and must not be kept across this update.
    m_entities = sortedByName(m_listed);
    endResetModel();
    Q_EMIT changed();
}

int EntitySelectorModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent has no children, as a flat list model must report.
    return parent.isValid() ? 0 : static_cast<int>(m_entities.size());
}

QVariant EntitySelectorModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount())
        return {};
    const auto &row = m_entities[static_cast<std::size_t>(index.row())];
    const bool isSelected = m_selectedId && row.entity.id == *m_selectedId;
    switch (role) {
    case EntityIdRole: return QString::fromStdString(row.entity.id);
    case NameRole: return QString::fromStdString(row.entity.name);
    // With origins hidden, a row reports NoOrigin and an empty text even when its entity has an
    // origin.
    case OriginKindRole: return int(m_showOrigins ? originKind(row.origin) : OriginKind::NoOrigin);
    case OriginTextRole: return m_showOrigins ? originText(row.origin) : QString();
    case SelectedRole: return isSelected;
    case KeyRole:
        // The selected item is the one the menu scrolls to.
        return isSelected
                   ? QStringLiteral("shared.entity_selector.selected_item")
                   : QString::fromStdString(SharedViewKeys::entitySelectorItem(row.entity.id));
    default: return {};
    }
}

QHash<int, QByteArray> EntitySelectorModel::roleNames() const
{
    return {{EntityIdRole, "entityId"},     {NameRole, "name"},
            {OriginKindRole, "originKind"}, {OriginTextRole, "originText"},
            {SelectedRole, "isSelected"},   {KeyRole, "key"}};
}

// The pointer refers to an element of m_listed, or is null when no id is set or none matches. A
// single listed entity wins over the id: with only "a" listed and "b" selected, "a" is returned.
const EntityWithOrigin *EntitySelectorModel::selected() const
{
    // One entity is shown whichever id the page passed.
    if (m_listed.size() == 1)
        return &m_listed.front();
    if (!m_selectedId)
        return nullptr;
    const auto it = std::find_if(m_listed.begin(), m_listed.end(), [this](const auto &entity) {
        return entity.entity.id == *m_selectedId;
    });
    return it == m_listed.end() ? nullptr : &*it;
}

QString EntitySelectorModel::selectedName() const
{
    const auto *entity = selected();
    return entity ? QString::fromStdString(entity->entity.name) : QString();
}

EntitySelectorModel::OriginKind EntitySelectorModel::selectedOriginKind() const
{
    const auto *entity = selected();
    return entity && m_showOrigins ? originKind(entity->origin) : OriginKind::NoOrigin;
}

QString EntitySelectorModel::selectedOriginText() const
{
    const auto *entity = selected();
    return entity && m_showOrigins ? originText(entity->origin) : QString();
}

int EntitySelectorModel::selectedRow() const
{
    // The search runs over m_entities because the result is a row in menu order, which can differ
    // from the place in m_listed.
    if (!m_selectedId)
        return -1;
    for (std::size_t row = 0; row < m_entities.size(); ++row) {
        if (m_entities[row].entity.id == *m_selectedId)
            return static_cast<int>(row);
    }
    return -1;
}

void EntitySelectorModel::choose(const QString &entityId)
{
    const auto id = entityId.toStdString();
    // Choosing the entity already selected emits nothing but still navigates below.
    if (m_selectedId != id) {
        m_selectedId = id;
        // Both the old and the new row change their mark and their key, so the whole range is
        // announced for those two roles. The guard avoids building an index range from an empty
        // list.
        if (!m_entities.empty())
            Q_EMIT dataChanged(index(0), index(rowCount() - 1), {SelectedRole, KeyRole});
        Q_EMIT changed();
    }
    if (m_go)
        m_go(EntityRoute{id}.location());
}

} // namespace zavro

#include "moc_entity_selector_model.cpp"
