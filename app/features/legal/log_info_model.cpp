/*
 * Mirrors a log hub's records as list rows, bounded in number. The constructor takes over the
 * history and then subscribes; later records go through `append()`, which drops the oldest row
 * when the model is full. `data()` formats a record's fields when a view asks, so the stored
 * records stay unformatted. The destructor cancels the subscription, whose callback captures this
 * model.
 */
#include "app/features/legal/log_info_model.h"

#include "app/features/legal/legal_kinds.h"
#include "core/log/log_hub.h"

#include <QDateTime>

namespace zavro {

LogInfoModel::LogInfoModel(QObject *parent) : LogInfoModel(LogHub::instance(), parent) {}

LogInfoModel::LogInfoModel(LogHub &hub, QObject *parent) : QAbstractListModel(parent)
{
    // No row signals are needed, since no view can be attached while the model is being
    // constructed.
    for (auto &record : hub.history())
        m_records.push_back(std::move(record));
    m_subscription = hub.records().listen([this](const LogRecord &record) { append(record); });
}

LogInfoModel::~LogInfoModel()
{
    m_subscription.cancel();
}

void LogInfoModel::append(const LogRecord &record)
{
    // As many rows as the hub keeps: the oldest goes first.
    if (m_records.size() >= LogHub::defaultHistorySize) {
        // Removal and insertion are announced as two separate steps, so that a view's row numbers
        // hold after each. At a limit of N, row 0 goes, N - 1 rows remain, and the new record
        // becomes row N - 1.
        beginRemoveRows({}, 0, 0);
        m_records.pop_front();
        endRemoveRows();
    }
    const int row = static_cast<int>(m_records.size());
    beginInsertRows({}, row, row);
    m_records.push_back(record);
    endInsertRows();
    // Emitted even when a removal and an insertion together leave the count as it was.
    Q_EMIT countChanged();
}

int LogInfoModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: a valid parent is itself a row, and rows have no children.
    return parent.isValid() ? 0 : count();
}

namespace {
LogSeverity severityOf(LogLevel level)
{
    if (level == LogLevel::Error || level == LogLevel::Critical)
        return LogSeverity::ErrorRecord;
    return level == LogLevel::Warning ? LogSeverity::WarningRecord : LogSeverity::QuietRecord;
}
} // namespace

QVariant LogInfoModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= count())
        return {};
    const auto &record = m_records[static_cast<std::size_t>(index.row())];
    switch (role) {
    case TimeRole: {
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(record.time.time_since_epoch())
                .count();
        return QDateTime::fromMSecsSinceEpoch(ms).toLocalTime().toString(
            QStringLiteral("HH:mm:ss.zzz"));
    }
    case LevelRole: return QString::fromLatin1(logLevelName(record.level));
    case SeverityRole: return static_cast<int>(severityOf(record.level));
    case SourceRole:
        return QString::fromStdString(record.title.empty() ? record.key : record.title);
    case MessageRole: {
        // Message "Save failed" with an exception of type "IoError" and text "disk full" gives
        // "Save failed" and, on the next line, "IoError: disk full". Were the message "disk full"
        // too, only the second line would show.
        std::string text = record.message;
        if (const auto &error = record.exception) {
            // An uncaught error is its own message: name its type once rather than repeat it.
            const std::string described = error->typeName + ": " + error->text;
            text = error->text == record.message ? described : text + "\n" + described;
        }
        if (record.stackTrace)
            text += "\n" + *record.stackTrace;
        return QString::fromStdString(text);
    }
    default: return {};
    }
}

QHash<int, QByteArray> LogInfoModel::roleNames() const
{
    return {{TimeRole, "time"},
            {LevelRole, "level"},
            {SourceRole, "source"},
            {MessageRole, "message"},
            {SeverityRole, "severity"}};
}

} // namespace zavro
