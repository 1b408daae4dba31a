/*
 * Reduces a list of sessions to the games against one opponent and builds a display row for each
 * of their scenes that is not deleted. Collecting and sorting work on pointers into the caller's
 * sessions; texts are copied when the rows are filled, so the result does not depend on the input
 * afterwards. Nothing is kept between calls.
 */
#include "app/features/opponent/opponent_page_model.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace zavro {

namespace {

constexpr std::size_t shownTags = 3;

bool isAgainst(const SessionV2 &session, const std::string &opponentId)
{
    return session.sessionType == SessionType::Game &&
           (session.homeEntityId == opponentId || session.awayEntityId == opponentId);
}

} // namespace

std::string storedTimeOfDay(std::chrono::system_clock::time_point at)
{
    using namespace std::chrono;
    // floor rounds to the earlier midnight even before 1970, so the rest is not negative. For
    // 13:05:59 it holds 785 whole minutes; 785 % 60 is 5, which gives "13:05".
    const auto sinceMidnight = at - floor<days>(at);
    const auto hour = duration_cast<hours>(sinceMidnight).count();
    const auto minute = duration_cast<minutes>(sinceMidnight).count() % 60;
    char text[8];
    std::snprintf(text, sizeof text, "%02d:%02d", static_cast<int>(hour), static_cast<int>(minute));
    return text;
}

OpponentPageContent opponentPageContentOf(const std::vector<SessionV2> &sessions,
                                          const std::string &opponentId)
{
    OpponentPageContent content;
    std::map<std::string, const SessionV2 *> games;
    std::vector<const SceneV2 *> scenes;
    for (const auto &session : sessions) {
        if (!isAgainst(session, opponentId))
            continue;
        ++content.gameCount;
        // For a repeated id emplace keeps the first session, while gameCount counts both.
        games.emplace(session.id, &session);
        for (const auto &scene : session.scenes)
            if (!scene.deleted)
                scenes.push_back(&scene);
    }
    if (content.gameCount == 0)
        return content;
    if (scenes.empty()) {
        content.body = OpponentPageContent::Body::NoScenes;
        return content;
    }
    content.body = OpponentPageContent::Body::Scenes;
    // Scenes with equal timestamps keep the order of the sessions. The comparison must stay
    // strict, as the sort requires.
    std::stable_sort(scenes.begin(), scenes.end(), [](const SceneV2 *a, const SceneV2 *b) {
        return a->timestamp > b->timestamp;
    });
    content.scenes.reserve(scenes.size());
    for (const auto *scene : scenes) {
        OpponentSceneRow row;
        row.sceneId = scene->id;
        row.title = scene->title && !scene->title->empty() ? *scene->title
                                                           : storedTimeOfDay(scene->timestamp);
        std::vector<std::string> parts;
        // A scene names its session through the entity id of its document.
        if (const auto game = games.find(scene->entityId); game != games.end())
            parts.push_back(game->second->title);
        // The cast cuts off fractions: 12.9 s becomes "12s".
        if (scene->duration)
            parts.push_back(
                std::to_string(
                    std::chrono::duration_cast<std::chrono::seconds>(*scene->duration).count()) +
                "s");
        for (std::size_t i = 0; i < parts.size(); ++i)
            row.subtitle += (i ? " · " : "") + parts[i];
        // Keeps the end iterator inside the list: two tags give two chips, five give three.
        const auto tags = std::min(scene->tagIds.size(), shownTags);
        row.chips.assign(scene->tagIds.begin(), scene->tagIds.begin() + tags);
        content.scenes.push_back(std::move(row));
    }
    return content;
}

} // namespace zavro
