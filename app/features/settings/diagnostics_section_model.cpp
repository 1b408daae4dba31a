/*
 * Turns the diagnostics service's answers into plain values that QML binds to, all announced by
 * the one `changed` signal. The invokable entry points hand their coroutines to the task set; a
 * coroutine awaits the service, makes sure the model still exists, writes the fields and only then
 * emits. A save ends by running the status read again, so the shown size and dates follow it.
 */
#include "app/features/settings/diagnostics_section_model.h"

#include "app/shared/services/desktop_diagnostics.h"
#include "core/async/task_set.h"

#include <nlohmann/json.hpp>

#include <QPointer>

namespace zavro {

namespace {

// A missing key and a value that is not a string both give an empty string, so callers need one
// test for either case.
QString textMember(const nlohmann::ordered_json &status, const char *key)
{
    const auto it = status.find(key);
    return it != status.end() && it->is_string() ? QString::fromStdString(it->get<std::string>())
                                                 : QString();
}

} // namespace

DiagnosticsSectionModel::DiagnosticsSectionModel(std::shared_ptr<DesktopDiagnostics> diagnostics,
                                                 QObject *parent)
    : QObject(parent), m_diagnostics(std::move(diagnostics)), m_tasks(std::make_unique<TaskSet>())
{}

DiagnosticsSectionModel::~DiagnosticsSectionModel()
{
    // Closed before the members go, since the tasks started here work on them.
    m_tasks->close();
}

QString DiagnosticsSectionModel::directory() const
{
    return m_diagnostics ? QString::fromStdString(m_diagnostics->directory()) : QString();
}

QCoro::Task<> DiagnosticsSectionModel::readStatus()
{
    // The model can be destroyed while the read is suspended; the pointer is then null and no
    // member may be touched after the await.
    QPointer self(this);
    if (!m_diagnostics) {
        m_statusKind = LogStatus::LogsFailed;
        Q_EMIT changed();
        co_return;
    }
    auto reading = m_diagnostics->status();
    const auto status = co_await std::move(reading);
    if (!self)
        co_return;
    // Cleared on every outcome, so a failed or empty read never leaves the figures of an earlier
    // one on show.
    m_megabytes.clear();
    m_from.clear();
    m_to.clear();
    if (!status.ok() || !status.value() || !status.value()->is_object()) {
        m_statusKind = LogStatus::LogsFailed;
    } else {
        const auto &map = *status.value();
        const auto writeError = map.find("writeError");
        const auto bytes = map.find("bytes");
        // A write error wins over everything else: even with readable dates the logs count as
        // failed.
        if (writeError != map.end() && !writeError->is_null()) {
            m_statusKind = LogStatus::LogsFailed;
        } else if (textMember(map, "from").isEmpty()) {
            m_statusKind = LogStatus::NoLogs;
        } else {
            m_statusKind = LogStatus::LogsReady;
            const double total =
                bytes != map.end() && bytes->is_number() ? bytes->get<double>() : 0;
            // Decimal megabytes, not mebibytes: 12345678 bytes give "12.3".
            m_megabytes = QString::number(total / 1000000.0, 'f', 1);
            m_from = textMember(map, "from");
            m_to = textMember(map, "to");
        }
    }
    Q_EMIT changed();
}

QCoro::Task<> DiagnosticsSectionModel::save()
{
    // No await lies between this test and setting the flag, so on one thread two saves cannot both
    // pass.
    if (m_busy || !m_diagnostics)
        co_return;
    QPointer self(this);
    m_busy = true;
    m_messageKind = SaveMessage::NoSaveMessage;
    m_savedPath.clear();
    Q_EMIT changed();
    auto saving = m_diagnostics->save();
    const auto saved = co_await std::move(saving);
    if (!self)
        co_return;
    // A successful result without a path matches neither branch and leaves NoSaveMessage, so no
    // note appears.
    if (!saved.ok()) {
        m_messageKind = SaveMessage::SaveFailed;
    } else if (saved.value()) {
        m_messageKind = SaveMessage::Saved;
        m_savedPath = QString::fromStdString(*saved.value());
    }
    // Released before the status is read again, so the next save need not wait for that read.
    m_busy = false;
    Q_EMIT changed();
    auto reading = readStatus();
    co_await std::move(reading);
}

QCoro::Task<> DiagnosticsSectionModel::openFolder()
{
    const bool opened = m_diagnostics && m_diagnostics->openDirectory().ok();
    if (!opened) {
        m_messageKind = SaveMessage::SaveFailed;
        m_savedPath.clear();
        Q_EMIT changed();
    }
    co_return;
}

void DiagnosticsSectionModel::refresh()
{
    m_tasks->start(readStatus());
}

void DiagnosticsSectionModel::startSave()
{
    m_tasks->start(save());
}

void DiagnosticsSectionModel::startOpenFolder()
{
    m_tasks->start(openFolder());
}

} // namespace zavro

#include "moc_diagnostics_section_model.cpp"
