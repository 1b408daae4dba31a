/*
 * Changes the start, the duration or both of a scene and writes the document once at the end. Each
 * given value is compared with the stored one first, and only a differing one draws a stamp. The
 * latest stamp also serves as the sign that something changed and as the update mark of the meta.
 */
#include "domain/features/sessions/use_cases/update_scene_time_use_case.h"

#include "core/time/iso_time.h"
#include "domain/crdt/document_repository.h"
#include "domain/documents/scene/scene_document.h"
#include "domain/features/sessions/use_cases/scene_edit.h"

#include "crdt/clock/hlc_clock.h"

namespace zavro {

namespace {

/// The stored start names the same instant: a text in another zone for the same moment counts as
/// unchanged. A missing, non-text or unreadable start never does.
bool sameInstant(const SceneDocument &scene, std::chrono::system_clock::time_point startTime)
{
    const auto stored = scene.timestamp();
    if (!stored || !stored.value())
        return false;
    // Compared as points in time, not as text: 12:00+02:00 and 10:00Z are equal.
    const auto parsed = parseIsoTime(*stored.value());
    return parsed && parsed->time == startTime;
}

} // namespace

UpdateSceneTimeUseCase::UpdateSceneTimeUseCase(DocumentRepository &documents, HlcClock &clock)
    : m_documents(documents), m_clock(clock)
{}

QCoro::Task<Result<void>> UpdateSceneTimeUseCase::call(UpdateSceneTimeRequest request)
{
    auto stored = co_await loadSceneForEdit(m_documents, request.sceneId);
    if (!stored)
        co_return stored.failure();
    auto scene = SceneDocument::fromDocument(std::move(stored).value());
    // Stays empty until a field is really changed; an absent value in the request leaves its field
    // alone.
    std::optional<Hlc> last;
    if (request.startTime && !sameInstant(scene, *request.startTime)) {
        last = m_clock.next();
        scene = scene.setTimestamp(formatIsoTimeUtc(*request.startTime), *last);
    }
    if (request.duration) {
        // The cast cuts off towards zero: 1,500,900 microseconds become 1500 ms, so a scene of
        // 1500 ms counts as unchanged.
        const auto millis =
            std::chrono::duration_cast<std::chrono::milliseconds>(*request.duration).count();
        if (scene.durationMs() != millis) {
            last = m_clock.next();
            scene = scene.setDurationMs(millis, *last);
        }
    }
    if (!last)
        co_return Result<void>{};
    CrdtDocument document = scene.document();
    // When both fields changed, `last` is the stamp of the duration, which was drawn after that of
    // the start.
    document.meta = document.meta.touch(*last);
    co_return co_await m_documents.upsertDocument(std::move(document));
}

} // namespace zavro
