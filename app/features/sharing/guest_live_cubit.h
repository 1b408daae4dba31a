#pragma once

#include "core/state/cubit.h"
#include "domain/features/box/guest_box_resolver.h"

#include <QObject>
#include <QVariantList>
#include <QtQmlIntegration/qqmlintegration.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zavro {

class GuestLiveRefService;
class NamedRowsModel;

/// The borrowed live streams of one own session, following the stored references. Main thread
/// only; one per tile list.
class GuestLiveCubit : public Cubit<std::vector<GuestLiveRef>>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the share content")
    /// One row per reference: "rowId" and "title" (empty when the code named none).
    Q_PROPERTY(zavro::NamedRowsModel *tiles READ tileRows CONSTANT)
    Q_MOC_INCLUDE("app/shared/views/lists/named_rows_model.h")
public:
    GuestLiveCubit(std::shared_ptr<GuestLiveRefService> service, std::string ownSessionId,
                   QObject *parent = nullptr);
    ~GuestLiveCubit() override;

    /// One map per reference: "id" and "title".
    QVariantList tiles() const;
    NamedRowsModel *tileRows() const { return m_tiles.get(); }
    /// The reference of a tile id; none when it went meanwhile.
    std::optional<GuestLiveRef> refOf(const QString &id) const;
    QCoro::Task<> remove(GuestLiveRef ref);
    Q_INVOKABLE void removeTile(const QString &id);

    /// A tile's id: box and box session, each percent-encoded, joined by "/".
    static QString tileId(const GuestLiveRef &ref);

private:
    std::shared_ptr<GuestLiveRefService> m_service;
    std::unique_ptr<NamedRowsModel> m_tiles;
};

} // namespace zavro
