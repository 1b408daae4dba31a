/*
 * Keeps a list of borrowed live streams in step with the stored references. The service's watch
 * feeds the state, and each state change rebuilds the rows of the model that QML reads. Removal
 * goes the other way: a tile id is resolved to its reference and handed to the service, and the
 * state itself changes only through the watch.
 */
#include "app/features/sharing/guest_live_cubit.h"

#include "app/shared/views/lists/named_rows_model.h"
#include "core/stream/stream_guards.h"
#include "domain/features/sharing/guest_live_ref_service.h"

#include <QPointer>
#include <QUrl>
#include <QVariantMap>

namespace zavro {

GuestLiveCubit::GuestLiveCubit(std::shared_ptr<GuestLiveRefService> service,
                               std::string ownSessionId, QObject *parent)
    : Cubit<std::vector<GuestLiveRef>>({}, parent), m_service(std::move(service)),
      m_tiles(std::make_unique<NamedRowsModel>(QByteArrayList{"title"}))
{
    // Connected before the watch starts, so that the first list delivered already reaches the
    // rows. Without a service the constructor ends below and the list stays empty.
    connect(this, &StateContainerBase::stateChanged, this, [this] { m_tiles->setRows(tiles()); });
    if (!m_service)
        return;
    QPointer self(this);
    ListenSafeOptions options;
    options.log = logger();
    options.context = "guest-live watch";
    bag(listenSafe<std::vector<GuestLiveRef>>(
        m_service->watch(std::move(ownSessionId)),
        [self](const std::vector<GuestLiveRef> &refs) {
            // The callbacks hold a QPointer instead of a bare this, so a late event after the
            // cubit's destruction does nothing.
            if (self)
                self->setState(refs);
        },
        [self](const Failure &failure) {
            if (self)
                self->logger().warning("guest live watch failed: " + failure.toString());
        },
        std::move(options)));
}

GuestLiveCubit::~GuestLiveCubit() = default;

// Encoding turns a "/" inside either part into %2F, so the separator stays unambiguous: host
// "box:80" with session "a/b" gives "box%3A80/a%2Fb".
QString GuestLiveCubit::tileId(const GuestLiveRef &ref)
{
    return QString::fromUtf8(QUrl::toPercentEncoding(QString::fromStdString(ref.boxHost))) + '/' +
           QString::fromUtf8(QUrl::toPercentEncoding(QString::fromStdString(ref.boxSessionId)));
}

QVariantList GuestLiveCubit::tiles() const
{
    QVariantList tiles;
    for (const auto &ref : state())
        tiles.push_back(
            QVariantMap{{QStringLiteral("id"), tileId(ref)},
                        {QStringLiteral("title"), QString::fromStdString(ref.title.value_or(""))}});
    return tiles;
}

std::optional<GuestLiveRef> GuestLiveCubit::refOf(const QString &id) const
{
    // Ids are computed afresh for the comparison; if two references share host and session, the
    // first one is returned.
    for (const auto &ref : state())
        if (tileId(ref) == id)
            return ref;
    return std::nullopt;
}

QCoro::Task<> GuestLiveCubit::remove(GuestLiveRef ref)
{
    const auto service = m_service;
    if (!service)
        co_return;
    // Service and logger are local copies, so nothing after the await touches the cubit, which may
    // be gone by then.
    const auto logger = this->logger();
    auto removing = service->remove(std::move(ref));
    const auto removed = co_await std::move(removing);
    if (!removed)
        logger.warning("removing a guest live connection failed", removed.failure());
}

void GuestLiveCubit::removeTile(const QString &id)
{
    if (auto ref = refOf(id))
        tasks().start(remove(std::move(*ref)));
}

} // namespace zavro

#include "moc_guest_live_cubit.cpp"
