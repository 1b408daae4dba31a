/*
 * Holds a download's progress, a fallback total and a disabled flag, and works out the pills'
 * texts and colours anew at each read. Every setter emits the change signal, even for an equal
 * value, and so does a change of language; the view then reads again.
 */
#include "app/shared/views/downloads/download_progress_pills_presenter.h"

#include "app/shared/format/download_format.h"
#include "app/shared/l10n/language_change_watch.h"

namespace zavro {

namespace {

DownloadPillPalette paletteOf(const std::optional<SessionDownloadProgress> &progress, bool disabled,
                              const QColor &disabledColor)
{
    // Disabled wins over progress, and missing progress looks the same as disabled.
    if (disabled || !progress)
        return DownloadPillPalette::disabled(disabledColor);
    return pillPalette(*progress);
}

} // namespace

// The texts come through a function called at each read, not a stored reference, so a read after a
// language change asks for the localizations again.
DownloadProgressPillsPresenter::DownloadProgressPillsPresenter(
    std::function<const AppLocalizations &()> localizations, QColor disabledColor, QObject *parent)
    : QObject(parent), m_localizations(std::move(localizations)), m_disabledColor(disabledColor),
      m_languageWatch(std::make_unique<LanguageChangeWatch>([this] { Q_EMIT changed(); }))
{}

DownloadProgressPillsPresenter::~DownloadProgressPillsPresenter() = default;

void DownloadProgressPillsPresenter::setProgress(std::optional<SessionDownloadProgress> progress)
{
    m_progress = std::move(progress);
    Q_EMIT changed();
}

void DownloadProgressPillsPresenter::setFallbackTotal(std::chrono::microseconds total)
{
    m_fallbackTotal = total;
    Q_EMIT changed();
}

void DownloadProgressPillsPresenter::setDisabled(bool disabled)
{
    m_disabled = disabled;
    Q_EMIT changed();
}

QString DownloadProgressPillsPresenter::bytesText() const
{
    const auto parts = formatDownloadProgressParts(m_localizations(), m_progress, m_fallbackTotal);
    // The byte part may be absent, and the text is then empty; the duration part is always there.
    return parts.bytes ? QString::fromStdString(*parts.bytes) : QString();
}

QString DownloadProgressPillsPresenter::durationText() const
{
    return QString::fromStdString(
        formatDownloadProgressParts(m_localizations(), m_progress, m_fallbackTotal).duration);
}

QColor DownloadProgressPillsPresenter::background() const
{
    // Background, foreground and dot all go through paletteOf with the same state, so they belong
    // to one palette between two changes.
    return paletteOf(m_progress, m_disabled, m_disabledColor).background;
}

QColor DownloadProgressPillsPresenter::foreground() const
{
    return paletteOf(m_progress, m_disabled, m_disabledColor).text;
}

QColor DownloadProgressPillsPresenter::dot() const
{
    return paletteOf(m_progress, m_disabled, m_disabledColor).dot;
}

} // namespace zavro

#include "moc_download_progress_pills_presenter.cpp"
