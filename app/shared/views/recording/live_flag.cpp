/*
 * Holds the last value of a stream of flags and signals only real changes, following one stream at
 * a time.
 */
#include "app/shared/views/recording/live_flag.h"

namespace zavro {

LiveFlag::LiveFlag(Stream<bool> flags, bool initial, std::string source, QObject *parent)
    : QObject(parent), m_source(std::move(source)), m_live(initial)
{
    m_subscription = flags.listen([this](bool live) { onFlag(live); });
}

LiveFlag::~LiveFlag() = default;

void LiveFlag::setFlags(Stream<bool> flags, std::string source)
{
    if (source == m_source)
        return;
    // The old subscription ends before the new one starts, so that two streams don't write m_live
    // in turn.
    m_subscription.cancel();
    m_source = std::move(source);
    m_subscription = flags.listen([this](bool live) { onFlag(live); });
}

void LiveFlag::onFlag(bool live)
{
    // The ribbon redraws only when the answer changes.
    if (live == m_live)
        return;
    m_live = live;
    Q_EMIT changed();
}

} // namespace zavro

#include "moc_live_flag.cpp"
