/*
 * Preferences are kept in one QSettings object over an INI file. Opening makes the directory,
 * loads the file and turns a bad state into a failure before anyone gets the store. Reads are
 * answered from that object; writes and removals change it and then go through one shared flush,
 * which decides the result.
 */
#include "core/platform/qsettings_key_value_store.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QString>
#include <QVariant>

namespace zavro {

namespace {

QString toQString(const std::filesystem::path &path)
{
    return QString::fromStdString(path.string());
}

} // namespace

Result<std::shared_ptr<QSettingsKeyValueStore>>
QSettingsKeyValueStore::open(const std::filesystem::path &directory)
{
    if (!QDir().mkpath(toQString(directory)))
        return Failure::notAvailable("key-value store", "Cannot create " + directory.string());
    const auto file = directory / fileName;
    // The constructor is private, so std::make_shared could not reach it.
    std::shared_ptr<QSettingsKeyValueStore> store(new QSettingsKeyValueStore(file));
    const QFileInfo info(toQString(file));
    if (info.exists() && !info.isReadable())
        return Failure::notAvailable("key-value store", "Cannot read " + file.string());
    // A file with broken syntax is a decoding failure; the other error states are reported as a
    // store that is not available.
    if (store->m_settings->status() == QSettings::FormatError)
        return Failure::decoding("The key-value store " + file.string() + " cannot be parsed");
    if (store->m_settings->status() != QSettings::NoError)
        return Failure::notAvailable("key-value store", "Cannot read " + file.string());
    return store;
}

QSettingsKeyValueStore::QSettingsKeyValueStore(std::filesystem::path file)
    : m_file(std::move(file)),
      m_settings(std::make_unique<QSettings>(toQString(m_file), QSettings::IniFormat))
{}

// Defined here because the header only forward-declares QSettings, and unique_ptr needs the full
// type to delete it.
QSettingsKeyValueStore::~QSettingsKeyValueStore() = default;

std::optional<std::string> QSettingsKeyValueStore::getString(std::string_view key) const
{
    // The length is passed along because a string_view need not end in NUL.
    const auto value = m_settings->value(QString::fromUtf8(key.data(), qsizetype(key.size())));
    // A hand-edited file can hold a list ("a, b") where a text belongs; that is no text.
    if (!value.isValid() || value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString().toStdString();
}

QCoro::Task<Result<void>> QSettingsKeyValueStore::setString(std::string key, std::string value)
{
    m_settings->setValue(QString::fromStdString(key), QString::fromStdString(value));
    co_return flush("write", key);
}

QCoro::Task<Result<void>> QSettingsKeyValueStore::remove(std::string key)
{
    m_settings->remove(QString::fromStdString(key));
    co_return flush("remove", key);
}

Result<void> QSettingsKeyValueStore::flush(const std::string &action, const std::string &key)
{
    // setValue and remove change only the object in memory; sync writes the file and brings the
    // status up to date, so the status is read after it.
    m_settings->sync();
    if (m_settings->status() == QSettings::NoError)
        return {};
    // QSettings keeps the first error for good; a fresh object lets the next write try again.
    m_settings = std::make_unique<QSettings>(toQString(m_file), QSettings::IniFormat);
    return Failure::notAvailable("key-value store",
                                 "Cannot " + action + " " + key + " in " + m_file.string());
}

} // namespace zavro
