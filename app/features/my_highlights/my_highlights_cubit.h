#pragma once

#include "app/features/my_highlights/highlight_list.h"

#include "core/state/cubit.h"
#include "core/stream/stream.h"

#include <QString>
#include <QVariantList>
#include <QtQmlIntegration/qqmlintegration.h>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace zavro {

class DocumentRepository;
class MyProfileApi;
class NamedRowsModel;

struct MyHighlightsLoading
{
    bool operator==(const MyHighlightsLoading &) const = default;
};
struct MyHighlightsLoaded
{
    std::vector<HighlightItem> highlights;
    /// How many approved slot ids the user has.
    int slotCount = 0;
    bool operator==(const MyHighlightsLoaded &) const = default;
};
using MyHighlightsState = std::variant<MyHighlightsLoading, MyHighlightsLoaded>;

/// The scenes the user is tagged in, newest first: the user's approved roster slots, fetched
/// once per `load()`, against the scene, team and session documents of the device, recomputed on
/// every change of them. Main thread only; owned by the highlights page.
class MyHighlightsCubit : public Cubit<MyHighlightsState>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("built with the highlights page by the page factory")
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(int count READ count NOTIFY stateChanged)
    /// Roles "sceneId", "title", "entityName", "time" (a date) and "number".
    Q_PROPERTY(zavro::NamedRowsModel *items READ items CONSTANT)
    Q_MOC_INCLUDE("app/shared/views/lists/named_rows_model.h")
public:
    /// `personalEntityIds` replays the current value (none while unknown or signed out).
    MyHighlightsCubit(std::shared_ptr<MyProfileApi> profile,
                      std::shared_ptr<DocumentRepository> documents,
                      Stream<std::optional<std::string>> personalEntityIds,
                      QObject *parent = nullptr);
    ~MyHighlightsCubit() override;

    QCoro::Task<> load();
    /// Starts `load()`.
    Q_INVOKABLE void reload();

    bool loading() const { return std::holds_alternative<MyHighlightsLoading>(state()); }
    int count() const;
    /// The highlights as maps; "id" and "sceneId" are both the scene's id.
    QVariantList itemRows() const;
    NamedRowsModel *items() const { return m_items.get(); }

private:
    void subscribe(MyRosterSnapshot snapshot);

    std::shared_ptr<MyProfileApi> m_profile;
    std::shared_ptr<DocumentRepository> m_documents;
    Stream<std::optional<std::string>> m_personalEntityIds;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    std::unique_ptr<NamedRowsModel> m_items;
};

/// The personal entity of the signed-in session as the highlights read it: the current value
/// first (none when signed out), then each new known value once.
Stream<std::optional<std::string>> personalEntityIdsOf(std::optional<std::string> current,
                                                       Stream<std::optional<std::string>> later);

} // namespace zavro
