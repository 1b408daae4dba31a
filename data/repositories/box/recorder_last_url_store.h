#pragma once

#include "core/result/result.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <string>

namespace zavro {

class ZavroDb;

/// The base URL at which the box last answered, one row of `user_settings`, so that discovery
/// can probe it first after a restart. Not a secret. Main thread only.
class RecorderLastUrlStore
{
public:
    static constexpr const char *key = "recorder_last_url_v1";

    explicit RecorderLastUrlStore(ZavroDb &db);

    /// Nothing when the row is missing or holds the empty text.
    QCoro::Task<Result<std::optional<std::string>>> read();
    QCoro::Task<Result<void>> write(std::string url);
    QCoro::Task<Result<void>> clear();

private:
    ZavroDb &m_db;
};

} // namespace zavro
