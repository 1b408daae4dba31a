#pragma once

#include "core/result/result.h"
#include "core/stream/stream.h"
#include "domain/features/entities/entity_with_origin.h"

#include <QAbstractListModel>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zavro {

/// True once two entities carry different origins: a recorder counts by its id, an
/// organisation by its name; the inbox's missing origin does not count.
bool hasMultipleOrigins(const std::vector<EntityWithOrigin> &entities);
/// The entities by name compared in lower case; equal names keep their order.
std::vector<EntityWithOrigin> sortedByName(std::vector<EntityWithOrigin> entities);

/// The entity selector in a team page's header: the entity the page shows and, when the device
/// knows several, the menu of all of them sorted by name, each labelled with its origin when the
/// origins differ. Rows: the entities in menu order. Main thread only; owned by the page header.
class EntitySelectorModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the page header with the entity stream")
    Q_PROPERTY(bool shown READ isShown NOTIFY changed)
    Q_PROPERTY(bool hasMenu READ hasMenu NOTIFY changed)
    Q_PROPERTY(bool showsOrigins READ showsOrigins NOTIFY changed)
    Q_PROPERTY(bool hasSelection READ hasSelection NOTIFY changed)
    Q_PROPERTY(QString selectedName READ selectedName NOTIFY changed)
    Q_PROPERTY(zavro::EntitySelectorModel::OriginKind selectedOriginKind READ selectedOriginKind
                   NOTIFY changed)
    Q_PROPERTY(QString selectedOriginText READ selectedOriginText NOTIFY changed)
    /// The selected entity's row, or −1.
    Q_PROPERTY(int selectedRow READ selectedRow NOTIFY changed)
public:
    /// Where a team comes from, when the picker shows it.
    enum class OriginKind { NoOrigin, Organisation, Recorder };
    Q_ENUM(OriginKind)

    enum Role {
        EntityIdRole = Qt::UserRole + 1,
        NameRole,
        /// An `OriginKind`.
        OriginKindRole,
        OriginTextRole,
        SelectedRole,
        KeyRole,
    };

    /// `go` replaces the navigation stack with a location.
    EntitySelectorModel(Stream<Result<std::vector<EntityWithOrigin>>> entities,
                        std::optional<std::string> entityId,
                        std::function<void(const std::string &location)> go,
                        QObject *parent = nullptr);
    ~EntitySelectorModel() override;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    /// Something is listed: no value yet, an error or an empty list show nothing.
    bool isShown() const { return !m_entities.empty(); }
    /// Several entities: the trigger opens the menu. One alone is only a label.
    bool hasMenu() const { return m_entities.size() > 1; }
    bool showsOrigins() const { return m_showOrigins; }
    bool hasSelection() const { return selected() != nullptr; }
    QString selectedName() const;
    OriginKind selectedOriginKind() const;
    QString selectedOriginText() const;
    int selectedRow() const;
    const std::vector<EntityWithOrigin> &entities() const { return m_entities; }

    /// Marks the entity and opens its page.
    Q_INVOKABLE void choose(const QString &entityId);

Q_SIGNALS:
    void changed();

private:
    void apply(const Result<std::vector<EntityWithOrigin>> &entities);
    /// With one entity that one; else the first one whose id is the selected id.
    const EntityWithOrigin *selected() const;

    std::function<void(const std::string &)> m_go;
    std::optional<std::string> m_selectedId;
    /// In the order of the incoming list.
    std::vector<EntityWithOrigin> m_listed;
    /// In menu order.
    std::vector<EntityWithOrigin> m_entities;
    bool m_showOrigins = false;
    Subscription m_subscription;
};

} // namespace zavro
