/*
 * Holds the state of the new-session dialog and the rules for its starting values. The constructor
 * prepares the type and template rows and picks the defaults, the setters accept valid changes and
 * emit `changed`, and `canSave` decides whether the input is complete. `save` and `cancel` close
 * the dialog through `finished`, which carries just a yes or no, so the receiver reads the input
 * itself from `result`.
 */
#include "app/features/entity/view/widgets/new_session_dialog.h"

#include "app/shared/l10n/app_localizations.h"

#include <algorithm>
#include <cmath>

namespace zavro {

// Rounds to the nearest quarter of an hour, which can lie in the past: 10:07 gives 10:00 and 10:08
// gives 10:15.
ProposedStart proposedStartAt(const QDateTime &now)
{
    ProposedStart start{now.date(), now.time().hour(), 0};
    const int quarters = int(std::lround(double(now.time().minute()) / 15.0));
    start.minute = quarters * 15;
    // Minutes from 53 on round to four quarters, so 10:53 first becomes 10:60 and is carried over
    // to 11:00 here. The hour check has to come after this one, since the carry can produce hour
    // 24.
    if (start.minute == 60) {
        start.minute = 0;
        ++start.hour;
    }
    if (start.hour == 24) {
        // 23:53 proposes tomorrow at midnight, not today's midnight that has passed.
        start.hour = 0;
        start.date = start.date.addDays(1);
    }
    return start;
}

// Types whose configuration has `canFilter` off are not offered, so the list can end up empty.
std::vector<std::pair<std::string, EntitySceneContainerConfig>>
newSessionTypes(const std::vector<std::pair<std::string, EntitySceneContainerConfig>> &configs)
{
    std::vector<std::pair<std::string, EntitySceneContainerConfig>> types;
    for (const auto &entry : configs)
        if (entry.second.canFilter)
            types.push_back(entry);
    // The team's configurations arrive sorted by key, which would put the analysis first: the
    // three known types keep the order every producer declares them in (a game is the common
    // case and the first tile), other types follow in their own order.
    const auto rank = [](const std::string &key) {
        if (key == "game")
            return 0;
        if (key == "training")
            return 1;
        if (key == "analysis")
            return 2;
        return 3;
    };
    // The sort must be stable, because all unknown types share rank 3 and would otherwise lose
    // their order. For example, analysis, game, scouting, training becomes game, training,
    // analysis, scouting.
    std::stable_sort(types.begin(), types.end(), [&rank](const auto &a, const auto &b) {
        return rank(a.first) < rank(b.first);
    });
    return types;
}

// The first template marked as default wins, even if several are marked. Without one it is the
// first in the list, and an empty list gives no id.
std::optional<std::string> initialModeId(const std::vector<SportTemplateOption> &templates)
{
    for (const auto &option : templates)
        if (option.isDefault)
            return option.id;
    if (templates.empty())
        return std::nullopt;
    return templates.front().id;
}

// The three known types take their label from the translations and ignore the configured name;
// `displayName` shows for other types only.
QString newSessionTypeLabel(const AppLocalizations &texts, const std::string &typeKey,
                            const std::string &displayName)
{
    if (typeKey == "game")
        return texts.translate("NewSessionDialog", "Game");
    if (typeKey == "training")
        return texts.translate("NewSessionDialog", "Training");
    if (typeKey == "analysis")
        return texts.translate("NewSessionDialog", "Analysis");
    return QString::fromStdString(displayName);
}

SessionDrawing sessionDrawingOf(const std::string &typeKey)
{
    if (typeKey == "game")
        return SessionDrawing::Game;
    if (typeKey == "training")
        return SessionDrawing::Training;
    if (typeKey == "analysis")
        return SessionDrawing::Analysis;
    return SessionDrawing::NoDrawing;
}

// The labels are translated once, here, and `texts` is not kept, so an open dialog does not follow
// a change of language. The defaults are written straight to the fields, without `changed`.
NewSessionDialogModel::NewSessionDialogModel(
    std::vector<std::pair<std::string, EntitySceneContainerConfig>> types, bool initialDownload,
    std::vector<SportTemplateOption> templates, const AppLocalizations &texts, const QDateTime &now,
    QObject *parent)
    : QObject(parent), m_types(std::move(types)), m_templates(std::move(templates)),
      m_languageCode(texts.localeName()), m_enableDownload(initialDownload)
{
    QVariantList typeRows;
    for (const auto &[key, config] : m_types)
        typeRows.push_back(QVariantMap{
            {QStringLiteral("key"), QString::fromStdString(key)},
            {QStringLiteral("label"), newSessionTypeLabel(texts, key, config.displayName)},
            {QStringLiteral("drawing"), int(sessionDrawingOf(key))}});
    m_typeRows->setRows(NamedRowsModel::numbered(typeRows));
    QVariantList templateRows;
    for (const auto &option : m_templates)
        templateRows.push_back(QVariantMap{
            {QStringLiteral("templateId"), QString::fromStdString(option.id)},
            {QStringLiteral("label"), QString::fromStdString(option.displayName(m_languageCode))}});
    m_templateRows->setRows(NamedRowsModel::numbered(templateRows));
    // With no types on offer there is no first entry to read, and the selection keeps its initial
    // value.
    if (!m_types.empty())
        m_selectedType = m_types.front().first;
    m_templateId = initialModeId(m_templates);
    const auto start = proposedStartAt(now);
    m_date = start.date;
    m_hour = start.hour;
    m_minute = start.minute;
}

NewSessionDialogModel::~NewSessionDialogModel() = default;

// A key that is not among the offered types is ignored, so the selection cannot leave the list.
void NewSessionDialogModel::setSelectedType(const QString &type)
{
    const auto key = type.toStdString();
    if (key == m_selectedType)
        return;
    for (const auto &entry : m_types)
        if (entry.first == key) {
            m_selectedType = key;
            Q_EMIT changed();
            return;
        }
}

QString NewSessionDialogModel::selectedTemplateId() const
{
    return m_templateId ? QString::fromStdString(*m_templateId) : QString();
}

void NewSessionDialogModel::setSelectedTemplateId(const QString &id)
{
    const auto wanted = id.toStdString();
    // Tapping the selected chip keeps it selected; an unknown id changes nothing.
    for (const auto &option : m_templates)
        if (option.id == wanted && m_templateId != wanted) {
            m_templateId = wanted;
            Q_EMIT changed();
            return;
        }
}

// The text is kept as typed, spaces included. Trimming waits for `canSave` and `result`, so that
// the field is not altered under the user's cursor.
void NewSessionDialogModel::setName(const QString &name)
{
    if (name == m_name)
        return;
    m_name = name;
    Q_EMIT changed();
}

void NewSessionDialogModel::setAnalyzedTeam(const QString &team)
{
    if (team == m_analyzedTeam)
        return;
    m_analyzedTeam = team;
    Q_EMIT changed();
}

void NewSessionDialogModel::setOpponent(const QString &opponent)
{
    if (opponent == m_opponent)
        return;
    m_opponent = opponent;
    Q_EMIT changed();
}

void NewSessionDialogModel::setDate(const QDate &date)
{
    if (!date.isValid() || date == m_date)
        return;
    // A date outside the allowed range is moved to its nearest end rather than refused.
    m_date = std::clamp(date, firstDate(), lastDate());
    Q_EMIT changed();
}

void NewSessionDialogModel::pickDate(const QString &isoDate)
{
    // Text that is not an ISO date parses to an invalid date, which `setDate` ignores.
    setDate(QDate::fromString(isoDate, Qt::ISODate));
}

QString NewSessionDialogModel::dateText() const
{
    return m_date.toString(QStringLiteral("dd.MM.yyyy"));
}

void NewSessionDialogModel::setHour(int hour)
{
    if (hour < 0 || hour > 23 || hour == m_hour)
        return;
    m_hour = hour;
    Q_EMIT changed();
}

void NewSessionDialogModel::setMinute(int minute)
{
    // Only the quarters that `proposedStartAt` can produce are accepted; 20, for example, leaves
    // the minute as it was.
    if ((minute != 0 && minute != 15 && minute != 30 && minute != 45) || minute == m_minute)
        return;
    m_minute = minute;
    Q_EMIT changed();
}

void NewSessionDialogModel::setEnableDownload(bool enable)
{
    if (enable == m_enableDownload)
        return;
    m_enableDownload = enable;
    Q_EMIT changed();
}

// An analysis needs both team names and ignores the session name; other types need just the name.
// Input made up of spaces counts as empty.
bool NewSessionDialogModel::canSave() const
{
    if (isAnalysis())
        return !m_analyzedTeam.trimmed().isEmpty() && !m_opponent.trimmed().isEmpty();
    return !m_name.trimmed().isEmpty();
}

std::optional<NewSessionDialogResult> NewSessionDialogModel::result() const
{
    if (!canSave())
        return std::nullopt;
    NewSessionDialogResult result;
    result.type = m_selectedType;
    // The chosen date and time are read in the device's time zone.
    result.startTime = QDateTime(m_date, QTime(m_hour, m_minute, 0), Qt::LocalTime);
    result.enableDownload = m_enableDownload;
    result.sportModeId = m_templateId;
    if (isAnalysis()) {
        const auto team = m_analyzedTeam.trimmed().toStdString();
        const auto opponent = m_opponent.trimmed().toStdString();
        // The name of an analysis is put together from the trimmed teams: " Reds" and "Blues "
        // give "Reds – Blues".
        result.name = team + " – " + opponent;
        result.analyzedTeamName = team;
        result.opponentName = opponent;
    } else {
        result.name = m_name.trimmed().toStdString();
    }
    return result;
}

void NewSessionDialogModel::save()
{
    if (m_done || !canSave())
        return;
    // Set before the signal, so a slot that calls `save` or `cancel` in response finds the dialog
    // already done, and `finished` is emitted at most once.
    m_done = true;
    Q_EMIT finished(true);
}

void NewSessionDialogModel::cancel()
{
    if (m_done)
        return;
    m_done = true;
    Q_EMIT finished(false);
}

} // namespace zavro

#include "moc_new_session_dialog.cpp"
