#pragma once

#include "app/features/scene_container/scene_container_kinds.h"
#include "app/shared/l10n/view_localizations.h"
#include "app/shared/views/lists/named_rows_model.h"
#include "domain/features/sharing/imported_session.h"
#include "domain/models/scene_container/container_scene.h"

#include "core/async/task_set.h"
#include "core/stream/stream.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQmlIntegration/qqmlintegration.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zavro {

class AppLocalizations;
class ZavroVideoPlayerController;

/// One chip of the strip: a match event of the shared session where it lies in the video shown.
struct ImportedEventChip
{
    /// "75:03 · Goal · Home": the offset, then the event's description.
    std::string label;
    bool periodBoundary = false;
    std::chrono::milliseconds offset{0};
    bool operator==(const ImportedEventChip &) const = default;
};

/// What the strip below an imported session's player shows: the state of its share link when
/// the link no longer works, and the session's events inside the selected video.
struct ImportedEventStripContent
{
    /// Set only for a share that is no longer active.
    std::optional<ImportedShareStatus> linkState;
    /// By offset.
    std::vector<ImportedEventChip> chips;
    bool shown() const { return linkState.has_value() || !chips.empty(); }
    bool operator==(const ImportedEventStripContent &) const = default;
};

/// The strip's content: nothing without an imported session or its share token; chips only
/// for a selected scene of one of the session's own videos, each event mapped through that
/// video's timeline and left out before its start or past its known end.
ImportedEventStripContent importedEventStripContent(const std::optional<ImportedSession> &imported,
                                                    const ContainerScene *selected,
                                                    const AppLocalizations &l10n);

/// The strip under the plain player of a session imported into the local inbox: follows the
/// inbox's copy of the session and the page's selected scene; a chip seeks the player the
/// controls drive. Owned by the workspace page. Main thread.
class ImportedSessionEventStrip : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("built by the workspace page of an imported session")
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(zavro::scene_container_kinds::LinkState linkState READ linkState NOTIFY changed)
    /// label, boundary; by offset, a chip known by its place.
    Q_PROPERTY(zavro::NamedRowsModel *chips READ chips CONSTANT)
public:
    explicit ImportedSessionEventStrip(Stream<std::optional<ImportedSession>> imported,
                                       QObject *parent = nullptr);
    ~ImportedSessionEventStrip() override;

    void setSelectedScene(std::optional<ContainerScene> scene);
    /// The controller the plain controls drive (for a clamped one, offsets are positions in its
    /// window); none stops the chips from seeking.
    void setPlayer(ZavroVideoPlayerController *player);

    bool shown() const { return m_content.shown(); }
    LinkState linkState() const;
    /// Filled anew whenever the strip changes.
    NamedRowsModel *chips() const { return m_chips.get(); }
    const ImportedEventStripContent &content() const { return m_content; }

    /// A tap on chip `index`: the player goes to its event.
    Q_INVOKABLE void seek(int index);

Q_SIGNALS:
    void changed();

private:
    void recompute();
    QVariantList chipRows() const;

    std::optional<ImportedSession> m_imported;
    std::optional<ContainerScene> m_scene;
    ZavroVideoPlayerController *m_player = nullptr;
    ImportedEventStripContent m_content;
    std::unique_ptr<NamedRowsModel> m_chips =
        std::make_unique<NamedRowsModel>(QByteArrayList{"label", "boundary"});
    ViewLocalizations m_l10n;
    Subscription m_subscription;
    TaskSet m_tasks;
};

} // namespace zavro
