#pragma once

#include "app/features/entity/entity_kinds.h"
#include "app/shared/views/lists/named_rows_model.h"
#include "domain/models/entity/entity.h"
#include "domain/models/entity/sport_template_option.h"

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zavro {

class AppLocalizations;

/// What the new-session dialog returns on save.
struct NewSessionDialogResult
{
    std::string name;
    std::string type;
    /// Local date and time.
    QDateTime startTime;
    bool enableDownload = false;
    std::optional<std::string> analyzedTeamName;
    std::optional<std::string> opponentName;
    std::optional<std::string> sportModeId;
    bool operator==(const NewSessionDialogResult &) const = default;
};

/// The start the dialog proposes: today at the current time rounded to the nearest quarter hour.
struct ProposedStart
{
    QDate date;
    int hour = 0;
    int minute = 0;
    bool operator==(const ProposedStart &) const = default;
};

/// The quarter hour nearest to `now` (a minute up to 7 gives 0, from 8 to 22 gives 15, ...). A
/// rounding to 60 moves to the next hour, and a rounding to 24:00 to 00:00 of the next day, so
/// the proposal never lies in the past.
ProposedStart proposedStartAt(const QDateTime &now);

/// The session types the dialog offers: the team's filterable types, in the team's order.
std::vector<std::pair<std::string, EntitySceneContainerConfig>>
newSessionTypes(const std::vector<std::pair<std::string, EntitySceneContainerConfig>> &configs);

/// The drawing the dialog shows for a session type's key.
SessionDrawing sessionDrawingOf(const std::string &typeKey);

/// The first template flagged as default, else the first; none without templates.
std::optional<std::string> initialModeId(const std::vector<SportTemplateOption> &templates);

/// The state of one open new-session dialog: the selected type, the typed names, the date,
/// hour and minute, the download switch and the template, and whether it may be saved. Main
/// thread only; one per opened dialog.
class NewSessionDialogModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the add-session card")
    /// Each: "key", "label", "drawing" (a `SessionDrawing`).
    Q_PROPERTY(zavro::NamedRowsModel *types READ types CONSTANT)
    /// Each: "templateId", "label".
    Q_PROPERTY(zavro::NamedRowsModel *templates READ templates CONSTANT)
    Q_PROPERTY(QString selectedType READ selectedType WRITE setSelectedType NOTIFY changed)
    Q_PROPERTY(QString selectedTemplateId READ selectedTemplateId WRITE setSelectedTemplateId NOTIFY
                   changed)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(QString analyzedTeam READ analyzedTeam WRITE setAnalyzedTeam NOTIFY changed)
    Q_PROPERTY(QString opponent READ opponent WRITE setOpponent NOTIFY changed)
    Q_PROPERTY(QDate date READ date WRITE setDate NOTIFY changed)
    Q_PROPERTY(QString dateText READ dateText NOTIFY changed)
    /// "yyyy-MM-dd", as the date picker takes it.
    Q_PROPERTY(QString isoDate READ isoDate NOTIFY changed)
    Q_PROPERTY(int hour READ hour WRITE setHour NOTIFY changed)
    Q_PROPERTY(int minute READ minute WRITE setMinute NOTIFY changed)
    Q_PROPERTY(bool enableDownload READ enableDownload WRITE setEnableDownload NOTIFY changed)
    Q_PROPERTY(bool isAnalysis READ isAnalysis NOTIFY changed)
    Q_PROPERTY(bool showTemplatePicker READ showTemplatePicker CONSTANT)
    Q_PROPERTY(bool canSave READ canSave NOTIFY changed)
    /// The date picker's range.
    Q_PROPERTY(QDate firstDate READ firstDate CONSTANT)
    Q_PROPERTY(QDate lastDate READ lastDate CONSTANT)
public:
    /// `types` must not be empty; `languageCode` names the templates ("de", "en").
    NewSessionDialogModel(std::vector<std::pair<std::string, EntitySceneContainerConfig>> types,
                          bool initialDownload, std::vector<SportTemplateOption> templates,
                          const AppLocalizations &texts, const QDateTime &now,
                          QObject *parent = nullptr);
    ~NewSessionDialogModel() override;

    NamedRowsModel *types() const { return m_typeRows.get(); }
    NamedRowsModel *templates() const { return m_templateRows.get(); }
    QString selectedType() const { return QString::fromStdString(m_selectedType); }
    void setSelectedType(const QString &type);
    QString selectedTemplateId() const;
    void setSelectedTemplateId(const QString &id);
    QString name() const { return m_name; }
    void setName(const QString &name);
    QString analyzedTeam() const { return m_analyzedTeam; }
    void setAnalyzedTeam(const QString &team);
    QString opponent() const { return m_opponent; }
    void setOpponent(const QString &opponent);
    QDate date() const { return m_date; }
    void setDate(const QDate &date);
    /// "05.03.2025".
    QString dateText() const;
    QString isoDate() const { return m_date.toString(Qt::ISODate); }
    /// A day picked in the date picker ("yyyy-MM-dd"); anything else changes nothing.
    Q_INVOKABLE void pickDate(const QString &isoDate);
    int hour() const { return m_hour; }
    void setHour(int hour);
    int minute() const { return m_minute; }
    void setMinute(int minute);
    bool enableDownload() const { return m_enableDownload; }
    void setEnableDownload(bool enable);
    bool isAnalysis() const { return m_selectedType == "analysis"; }
    bool showTemplatePicker() const { return m_templates.size() > 1; }
    bool canSave() const;
    QDate firstDate() const { return QDate(2020, 1, 1); }
    QDate lastDate() const { return QDate(2030, 1, 1); }

    /// The result of saving now; none while it may not be saved.
    std::optional<NewSessionDialogResult> result() const;

    /// The dialog was saved (the result is ready) or closed without a result.
    Q_INVOKABLE void save();
    Q_INVOKABLE void cancel();

Q_SIGNALS:
    void changed();
    void finished(bool saved);

private:
    std::vector<std::pair<std::string, EntitySceneContainerConfig>> m_types;
    std::unique_ptr<NamedRowsModel> m_typeRows =
        std::make_unique<NamedRowsModel>(QByteArrayList{"key", "label", "drawing"});
    std::unique_ptr<NamedRowsModel> m_templateRows =
        std::make_unique<NamedRowsModel>(QByteArrayList{"templateId", "label"});
    std::vector<SportTemplateOption> m_templates;
    std::string m_languageCode;
    std::string m_selectedType;
    std::optional<std::string> m_templateId;
    QString m_name;
    QString m_analyzedTeam;
    QString m_opponent;
    QDate m_date;
    int m_hour = 0;
    int m_minute = 0;
    bool m_enableDownload = false;
    bool m_done = false;
};

/// The label of a type tile: "Game", "Training", "Analysis", else the configured display name.
QString newSessionTypeLabel(const AppLocalizations &texts, const std::string &typeKey,
                            const std::string &displayName);

} // namespace zavro
