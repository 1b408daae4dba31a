#pragma once

#include "app/features/scene_container/view/menu/scene_menu_services.h"

#include <QVariantList>

#include <memory>
#include <string>

namespace zavro {

class KeyedRowsModel;
class SessionPageLoaded;

/// The scene menu's two tag boards: the filter panel's, whose taps change the session page's tag
/// filter, and the properties panel's, whose taps change the edited scene's tags. Each board's
/// rows are keyed by category and change only at `refresh`. A tap on a tag or category the
/// session does not offer does nothing. Main thread only; owned by the scene menu controller,
/// whose services outlive it.
class SceneMenuTagBoards
{
public:
    explicit SceneMenuTagBoards(const SceneMenuServices &services);
    ~SceneMenuTagBoards();
    SceneMenuTagBoards(const SceneMenuTagBoards &) = delete;
    SceneMenuTagBoards &operator=(const SceneMenuTagBoards &) = delete;

    KeyedRowsModel *filterRows() const { return m_filterRows.get(); }
    KeyedRowsModel *editRows() const { return m_editRows.get(); }

    /// The filter board over the session's scene tags, the filter's own chosen; none without a
    /// page.
    static QVariantList filterSections(const SessionPageLoaded *loaded);
    /// The properties board over the session's scene tags, the scene's own chosen; none without
    /// an edited scene.
    static QVariantList editSections(const SessionPageLoaded *loaded, const Scene *edited);
    void refresh(const SessionPageLoaded *loaded, const Scene *edited);

    void toggleFilterTag(const SessionPageLoaded &loaded, const std::string &tagUuid) const;
    void toggleFilterCategory(const SessionPageLoaded &loaded,
                              const std::string &categoryUuid) const;
    /// Without somewhere to send scene edits the properties board changes nothing.
    void toggleEditTag(const SessionPageLoaded &loaded, const Scene &edited,
                       const std::string &tagUuid) const;
    void toggleEditCategory(const SessionPageLoaded &loaded, const Scene &edited,
                            const std::string &categoryUuid) const;

private:
    const SceneMenuServices &m_services;
    std::unique_ptr<KeyedRowsModel> m_filterRows;
    std::unique_ptr<KeyedRowsModel> m_editRows;
};

} // namespace zavro
