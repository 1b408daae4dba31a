/*
 * Stores each side-bar width as text in the key-value store and parses it back. Reading is
 * immediate, while writing starts a coroutine and returns before the result is known, so a failure
 * shows up only in the log.
 */
#include "app/shared/side_bars/side_bar_width_preferences.h"

#include "core/platform/key_value_store.h"

#include <QString>

#include <cmath>

namespace zavro {

namespace {

// The parameters are taken by value because the coroutine can still be running after write() and
// its temporaries are gone.
QCoro::Task<> store(std::shared_ptr<KeyValueStore> store, std::string key, std::string value,
                    ZavroLogger log)
{
    const auto written = co_await store->setString(key, value);
    if (!written.ok())
        log.warning("storing " + key + " failed: " + written.failure().toString());
}

} // namespace

SideBarWidthPreferences::SideBarWidthPreferences(std::shared_ptr<KeyValueStore> store)
    : m_store(std::move(store))
{}

std::string SideBarWidthPreferences::keyOf(const std::string &itemId)
{
    return "SideBarWidth(" + itemId + ")";
}

std::optional<double> SideBarWidthPreferences::read(const std::string &itemId) const
{
    if (!m_store)
        return std::nullopt;
    const auto text = m_store->getString(keyOf(itemId));
    if (!text)
        return std::nullopt;
    // The preferences file can be edited by hand: anything but a finite number counts as none.
    bool ok = false;
    const double width = QString::fromStdString(*text).toDouble(&ok);
    if (!ok || !std::isfinite(width))
        return std::nullopt;
    return width;
}

void SideBarWidthPreferences::write(const std::string &itemId, double width)
{
    if (!m_store || !std::isfinite(width))
        return;
    m_tasks.start(store(m_store, keyOf(itemId), QString::number(width).toStdString(), m_log));
}

} // namespace zavro
