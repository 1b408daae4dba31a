#pragma once

#include "core/log/log_record.h"
#include "core/stream/stream.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

#include <deque>

namespace zavro {

class LogHub;

/// The log info page's rows: what the log hub holds for this run, newest last, and every record
/// after it as it comes. The texts are the hub's, which are redacted. Roles "time" (local,
/// "HH:mm:ss.zzz"), "level" (its name), "severity" (a LogSeverity), "source" (the record's title,
/// else its key), "message" (with the error and stack trace of an error record). Main thread only.
class LogInfoModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("built with the log info page by the page factory")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role { TimeRole = Qt::UserRole + 1, LevelRole, SourceRole, MessageRole, SeverityRole };

    /// Over the process's hub.
    explicit LogInfoModel(QObject *parent = nullptr);
    LogInfoModel(LogHub &hub, QObject *parent = nullptr);
    ~LogInfoModel() override;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return static_cast<int>(m_records.size()); }

Q_SIGNALS:
    void countChanged();

private:
    void append(const LogRecord &record);

    std::deque<LogRecord> m_records;
    Subscription m_subscription;
};

} // namespace zavro
