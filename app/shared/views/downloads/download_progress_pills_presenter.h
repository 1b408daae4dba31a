#pragma once

#include "domain/features/downloads/session_download_progress.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

#include <chrono>
#include <memory>
#include <optional>

namespace zavro {

class AppLocalizations;
class LanguageChangeWatch;

/// What the download pills show for a session's progress: the bytes text (empty while nothing is
/// downloaded), the duration text and the palette, the disabled one while downloads are off or
/// without progress. Main thread only; owned by the view's owner.
class DownloadProgressPillsPresenter : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the view's owner with the download progress")
    Q_PROPERTY(QString bytesText READ bytesText NOTIFY changed)
    Q_PROPERTY(QString durationText READ durationText NOTIFY changed)
    Q_PROPERTY(QColor background READ background NOTIFY changed)
    Q_PROPERTY(QColor foreground READ foreground NOTIFY changed)
    Q_PROPERTY(QColor dot READ dot NOTIFY changed)
public:
    /// `localizations` gives the catalogue of the moment (its language may change).
    DownloadProgressPillsPresenter(std::function<const AppLocalizations &()> localizations,
                                   QColor disabledColor, QObject *parent = nullptr);
    ~DownloadProgressPillsPresenter() override;

    void setProgress(std::optional<SessionDownloadProgress> progress);
    void setFallbackTotal(std::chrono::microseconds total);
    void setDisabled(bool disabled);

    QString bytesText() const;
    QString durationText() const;
    QColor background() const;
    QColor foreground() const;
    QColor dot() const;

Q_SIGNALS:
    void changed();

private:
    std::function<const AppLocalizations &()> m_localizations;
    QColor m_disabledColor;
    std::optional<SessionDownloadProgress> m_progress;
    std::chrono::microseconds m_fallbackTotal{0};
    bool m_disabled = false;
    std::unique_ptr<LanguageChangeWatch> m_languageWatch;
};

} // namespace zavro
