#pragma once

#include "app/features/session/session_page_state.h"

#include "core/log/zavro_logger.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <set>
#include <string>

namespace zavro {

class SessionPageHost;
class TaggingFocusRepository;

/// The tagging focus of the page's team: the categories offered for tagging, kept in the focus
/// store (optional: without it nothing is written).
/// - A change is written to the store and comes back through its watch (`stored`), never from
///   here; a focus on every category is written as no focus.
/// - The last category cannot be switched off; the user is told so.
/// - Any change ends a suppression of the focus; a failed write is logged and shown.
/// Main thread only.
class SessionTaggingFocus : public QObject
{
public:
    SessionTaggingFocus(SessionPageHost &host, TaggingFocusRepository *store, std::string entityId,
                        ZavroLogger log)
        : m_host(host), m_store(store), m_entityId(std::move(entityId)), m_log(std::move(log))
    {}

    /// The focus as the store last gave it.
    const std::set<std::string> &stored() const { return m_stored; }
    /// The store's new focus, applied to the page.
    void storedChanged(std::set<std::string> focus);

    QCoro::Task<> toggle(std::string categoryUuid);
    QCoro::Task<> solo(std::string categoryUuid);
    QCoro::Task<> clear();

private:
    void endSuppression();
    QCoro::Task<> write(std::set<std::string> next, std::size_t allCategories);

    SessionPageHost &m_host;
    TaggingFocusRepository *m_store;
    std::string m_entityId;
    ZavroLogger m_log;
    std::set<std::string> m_stored;
};

} // namespace zavro
