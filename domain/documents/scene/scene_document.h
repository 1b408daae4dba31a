#pragma once

#include "domain/documents/typed_document.h"
#include "domain/models/scene/scene_v2.h"
#include "domain/models/scene_container/container_scene.h"
#include "domain/models/session/video_v2.h"

#include "crdt/fields/simple_or_set.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zavro {

class HlcClock;

/// The keys of a scene document, a child of its session.
struct SceneKeys
{
    static constexpr std::string_view type = "scene";
    /// The session's map that holds its scenes.
    static constexpr std::string_view parentMap = "scenes";
    static constexpr std::string_view timestamp = "timestamp";
    static constexpr std::string_view durationMs = "durationMs";
    static constexpr std::string_view visibility = "visibility";
    static constexpr std::string_view title = "title";
    static constexpr std::string_view notes = "notes";
    static constexpr std::string_view rating = "rating";
    static constexpr std::string_view tags = "tags";
    static constexpr std::string_view rosterSlotIds = "roster_slot_ids";
    static constexpr std::string_view favorite = "favorite";
};

/// The few fields of a scene document that the highlights list shows.
struct SceneDocView
{
    std::string id;
    /// As stored: none when the document names no entity.
    std::optional<std::string> entityId;
    /// None without a timestamp; the creation time when its text does not parse.
    std::optional<std::chrono::system_clock::time_point> time;
    std::vector<std::string> rosterSlotIds;
    std::string title;
    std::optional<std::string> notes;
    bool deleted = false;

    bool operator==(const SceneDocView &) const = default;
};

/// What a new scene holds.
struct NewScene
{
    std::string id;
    std::string ownerId;
    std::string sessionId;
    std::chrono::system_clock::time_point startTime;
    std::chrono::milliseconds duration{0};
    std::optional<std::string> title;
    std::vector<std::string> tags;
};

/// The schema of a scene document: its typed reads (static) and its typed writes. Setters return
/// a new view and leave the meta alone.
class SceneDocument : public TypedDocument
{
public:
    static SceneDocument fromDocument(CrdtDocument document)
    {
        return SceneDocument(std::move(document));
    }

    // Reading.

    /// The stored timestamp, else the creation time; a failure for a present text that does not
    /// parse or a value of another kind.
    static Result<std::chrono::system_clock::time_point> readTime(const CrdtDocument &document);
    static Result<SceneV2> read(const CrdtDocument &document);
    /// `video` is normally the first usable video of the scene's session; without one the start
    /// is 0.
    static Result<ContainerScene> readContainerScene(const CrdtDocument &document,
                                                     const std::string &sessionId,
                                                     const std::optional<VideoV2> &video);
    static Result<SceneDocView> readView(const CrdtDocument &document);
    static std::vector<std::string> tagIds(const CrdtDocument &document);
    static std::vector<std::string> rosterSlotIds(const CrdtDocument &document);
    /// A copy of the tag set, or a new empty one.
    static SimpleOrSet tagSet(const CrdtDocument &document);

    /// The timestamp as text; none when missing, a failure for another kind.
    Result<std::optional<std::string>> timestamp() const { return textField(SceneKeys::timestamp); }
    /// The duration: an integer as it is, a real truncated, a decimal text parsed; none for
    /// anything else.
    std::optional<std::int64_t> durationMs() const { return looseIntField(SceneKeys::durationMs); }

    // Writing.

    /// The new scene under its session: stamps drawn in a fixed order (creation, each tag, the
    /// timestamp, duration, visibility "public", the title when given, the tombstone flag false,
    /// which also stamps the update).
    static CrdtDocument create(const NewScene &scene, HlcClock &clock);

    SceneDocument setTimestamp(const std::string &text, const Hlc &hlc) const;
    SceneDocument setDurationMs(std::int64_t milliseconds, const Hlc &hlc) const;
    SceneDocument setTitle(const std::string &title, const Hlc &hlc) const;
    SceneDocument setFavorite(bool favorite, const Hlc &hlc) const;
    SceneDocument markDeleted(const Hlc &hlc) const;
    /// Adds, then removes, tag ids on the tag set, each with its own stamp; the last stamp drawn
    /// (one is drawn when nothing changes) moves the update stamp.
    SceneDocument withTagChanges(const std::vector<std::string> &added,
                                 const std::vector<std::string> &removed, HlcClock &clock) const;

private:
    using TypedDocument::TypedDocument;
};

} // namespace zavro
