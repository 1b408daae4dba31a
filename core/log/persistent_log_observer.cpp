#include "core/log/persistent_log_observer.h"

#include "core/log/log_hub.h"
#include "core/log/persistent_log_writer.h"

#include <memory>

namespace zavro {

void PersistentLogObserver::onRecord(const LogRecord &record)
{
    auto *writer = PersistentLogWriter::instance();
    if (!writer)
        return;
    try {
        const std::string level = record.isErrorRecord ? "error" : logLevelName(record.level);
        std::optional<std::string> exception;
        if (record.exception)
            exception = record.exception->typeName + ": " + record.exception->text;
        writer->log(level, record.title, record.message, nullptr, exception, record.stackTrace);
    } catch (const std::exception &error) {
        writer->log("warning", "PersistentLogObserver",
                    "Could not serialize a diagnostic event (" + ErrorInfo(error).typeName + ")");
    } catch (...) {
        writer->log("warning", "PersistentLogObserver",
                    "Could not serialize a diagnostic event (unknown)");
    }
}

void initLogging()
{
    static bool initialised = false;
    if (initialised)
        return;
    initialised = true;
    auto &hub = LogHub::instance();
    hub.setEnabled(true);
    hub.setConsoleEnabled(true);
    // Feeds the persistent log once start-up has published a writer; until then it does nothing.
    hub.setObserver(std::make_shared<PersistentLogObserver>());
}

} // namespace zavro
