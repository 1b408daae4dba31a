#pragma once

#include "app/features/rescue/rescue_models.h"

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <string>

namespace zavro {

/// Where the rescue's file-system errors go; start-up's uncaught-error handler by default.
using RescueErrorSink = std::function<void(std::exception_ptr)>;
RescueErrorSink defaultRescueErrorSink();

/// Measures what the App keeps in its data directory, by the top-level names it knows. Protected
/// housekeeping files are never counted; unknown entries are not counted either. A measurement
/// never fails: errors go to the sink and the sums reached so far are the result.
class SplashRescueScanner
{
public:
    SplashRescueScanner(std::string dataDirectory, RescueErrorSink onError);

    /// Walks the directory on a worker thread; the sink is called on the caller's thread.
    QCoro::Task<StorageUsageReport> scan() const;
    /// The walk itself, on the calling thread; errors are collected into `errors`.
    static StorageUsageReport measure(const std::string &dataDirectory,
                                      std::vector<std::exception_ptr> &errors);

private:
    std::string m_dataDirectory;
    RescueErrorSink m_onError;
};

} // namespace zavro
