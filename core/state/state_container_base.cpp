/*
 * Shuts a state container down once, through close() or the destructor, and builds its logger on
 * first use.
 */
#include "core/state/state_container_base.h"

#include <QMetaObject>

#include <string_view>

namespace zavro {

StateContainerBase::StateContainerBase(QObject *parent) : QObject(parent) {}

StateContainerBase::~StateContainerBase()
{
    // The concrete container's close() cannot run any more; its own members are gone already.
    m_closed = true;
    m_bag.close();
    m_tasks.close();
}

void StateContainerBase::close()
{
    if (m_closed)
        return;
    // Set before the cancels, so a callback they trigger that calls close() again returns at once.
    m_closed = true;
    m_bag.close();
    m_tasks.close();
    finishClose();
}

const ZavroLogger &StateContainerBase::logger() const
{
    if (!m_logger) {
        // The virtual metaObject() gives the most derived Q_OBJECT class, but a first call during
        // base construction would cache the base name.
        std::string_view name = metaObject()->className();
        if (name.starts_with("zavro::"))
            name.remove_prefix(std::string_view("zavro::").size());
        m_logger.emplace(std::string(name));
    }
    return *m_logger;
}

} // namespace zavro

#include "moc_state_container_base.cpp"
