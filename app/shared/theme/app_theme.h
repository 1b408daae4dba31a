/*
 * Exposes the theme's colours to QML as properties of one object. Most getters convert a
 * 0xAARRGGBB value from one of two tables, m_colors or m_scheme, and the notice and cockpit
 * colours are literals that ignore the theme. setDark() is the one way to change the state: it
 * swaps both tables and then emits stateChanged(), the notify signal shared by the theme-dependent
 * properties, so bindings read their colours again. A new themed colour needs a table field with a
 * value for both brightnesses, a getter and a Q_PROPERTY line.
 */
#pragma once

#include "app/shared/theme/app_color_scheme.h"
#include "app/shared/theme/app_theme_extension.h"

#include <QColor>
#include <QObject>
#include <QtQmlIntegration/qqmlintegration.h>

namespace zavro {

/// The current theme's named colours for the views, light or dark. One per root view; views
/// animate the change between the two over `themeChangeDurationMs`.
class AppTheme : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY stateChanged)
    Q_PROPERTY(int changeDuration READ changeDuration CONSTANT)
    Q_PROPERTY(QColor primary READ primary NOTIFY stateChanged)
    Q_PROPERTY(QColor secondary READ secondary NOTIFY stateChanged)
    Q_PROPERTY(QColor tertiary READ tertiary NOTIFY stateChanged)
    Q_PROPERTY(QColor idleIndicator READ idleIndicator NOTIFY stateChanged)
    Q_PROPERTY(QColor recordingIndicator READ recordingIndicator NOTIFY stateChanged)
    Q_PROPERTY(QColor liveBanner READ liveBanner NOTIFY stateChanged)
    Q_PROPERTY(QColor divider READ divider NOTIFY stateChanged)
    Q_PROPERTY(QColor cardBorder READ cardBorder NOTIFY stateChanged)
    Q_PROPERTY(QColor selectedCardBackground READ selectedCardBackground NOTIFY stateChanged)
    Q_PROPERTY(QColor eventCardBackground READ eventCardBackground NOTIFY stateChanged)
    Q_PROPERTY(QColor activeEventCardBackground READ activeEventCardBackground NOTIFY stateChanged)
    Q_PROPERTY(QColor periodMarkerBackground READ periodMarkerBackground NOTIFY stateChanged)
    Q_PROPERTY(QColor mutedIcon READ mutedIcon NOTIFY stateChanged)
    Q_PROPERTY(QColor vignetteInner READ vignetteInner NOTIFY stateChanged)
    Q_PROPERTY(QColor vignetteOuter READ vignetteOuter NOTIFY stateChanged)
    Q_PROPERTY(QColor vignetteInk READ vignetteInk NOTIFY stateChanged)
    Q_PROPERTY(QColor ringTrack READ ringTrack NOTIFY stateChanged)
    Q_PROPERTY(QColor onVideo READ onVideo NOTIFY stateChanged)
    Q_PROPERTY(QColor videoShade READ videoShade NOTIFY stateChanged)
    Q_PROPERTY(QColor shadow READ shadow NOTIFY stateChanged)
    Q_PROPERTY(QColor indicatorRim READ indicatorRim NOTIFY stateChanged)
    Q_PROPERTY(QColor darkTagRim READ darkTagRim NOTIFY stateChanged)
    Q_PROPERTY(QColor barTrack READ barTrack NOTIFY stateChanged)
    Q_PROPERTY(QColor transferWaiting READ transferWaiting NOTIFY stateChanged)
    Q_PROPERTY(QColor liveMarker READ liveMarker NOTIFY stateChanged)
    Q_PROPERTY(QColor cameraDisrupted READ cameraDisrupted NOTIFY stateChanged)
    Q_PROPERTY(QColor durationLonger READ durationLonger NOTIFY stateChanged)
    Q_PROPERTY(QColor durationShorter READ durationShorter NOTIFY stateChanged)
    Q_PROPERTY(QColor pttIdleGlow READ pttIdleGlow NOTIFY stateChanged)
    Q_PROPERTY(QColor pttIdleTop READ pttIdleTop NOTIFY stateChanged)
    Q_PROPERTY(QColor pttIdleBottom READ pttIdleBottom NOTIFY stateChanged)
    Q_PROPERTY(QColor pttTalkingGlow READ pttTalkingGlow NOTIFY stateChanged)
    Q_PROPERTY(QColor pttTalkingTop READ pttTalkingTop NOTIFY stateChanged)
    Q_PROPERTY(QColor pttTalkingBottom READ pttTalkingBottom NOTIFY stateChanged)
    Q_PROPERTY(QColor logMuted READ logMuted NOTIFY stateChanged)
    Q_PROPERTY(QColor logError READ logError NOTIFY stateChanged)
    Q_PROPERTY(QColor logWarning READ logWarning NOTIFY stateChanged)
    Q_PROPERTY(QColor logSource READ logSource NOTIFY stateChanged)
    Q_PROPERTY(QColor background READ background NOTIFY stateChanged)
    Q_PROPERTY(QColor surface READ surface NOTIFY stateChanged)
    Q_PROPERTY(QColor surfaceVariant READ surfaceVariant NOTIFY stateChanged)
    Q_PROPERTY(QColor outline READ outline NOTIFY stateChanged)
    Q_PROPERTY(QColor onSurface READ onSurface NOTIFY stateChanged)
    Q_PROPERTY(QColor onSurfaceVariant READ onSurfaceVariant NOTIFY stateChanged)
    Q_PROPERTY(QColor error READ error NOTIFY stateChanged)
    Q_PROPERTY(QColor onError READ onError NOTIFY stateChanged)
    Q_PROPERTY(QColor errorContainer READ errorContainer NOTIFY stateChanged)
    Q_PROPERTY(QColor onErrorContainer READ onErrorContainer NOTIFY stateChanged)
    Q_PROPERTY(QColor errorIcon READ errorIcon NOTIFY stateChanged)
    Q_PROPERTY(QColor warning READ warning NOTIFY stateChanged)
    Q_PROPERTY(QColor successContainer READ successContainer NOTIFY stateChanged)
    Q_PROPERTY(QColor successOutline READ successOutline NOTIFY stateChanged)
    Q_PROPERTY(QColor onSuccessContainer READ onSuccessContainer NOTIFY stateChanged)
    Q_PROPERTY(QColor scrim READ scrim NOTIFY stateChanged)
    Q_PROPERTY(QColor splash READ splash NOTIFY stateChanged)
    Q_PROPERTY(QColor noticeSuccess READ noticeSuccess CONSTANT)
    Q_PROPERTY(QColor noticeWarning READ noticeWarning CONSTANT)
    Q_PROPERTY(QColor cockpitBackground READ cockpitBackground CONSTANT)
    Q_PROPERTY(QColor cockpitPanel READ cockpitPanel CONSTANT)
    Q_PROPERTY(QColor cockpitCard READ cockpitCard CONSTANT)
    Q_PROPERTY(QColor cockpitOpponentCard READ cockpitOpponentCard CONSTANT)
    Q_PROPERTY(QColor cockpitGold READ cockpitGold CONSTANT)
    Q_PROPERTY(QColor cockpitHome READ cockpitHome CONSTANT)
    Q_PROPERTY(QColor cockpitAway READ cockpitAway CONSTANT)
    Q_PROPERTY(QColor cockpitBall READ cockpitBall CONSTANT)
    Q_PROPERTY(QColor cockpitAlert READ cockpitAlert CONSTANT)
    Q_PROPERTY(QColor cockpitInk READ cockpitInk CONSTANT)
    Q_PROPERTY(QColor cockpitOnDark READ cockpitOnDark CONSTANT)
    Q_PROPERTY(QColor cockpitShade READ cockpitShade CONSTANT)
public:
    // Starts out light whatever the system uses; a dark start needs a call to setDark(true).
    explicit AppTheme(QObject *parent = nullptr);

    bool dark() const { return m_dark; }
    // Setting the present value again does nothing and emits nothing, so a binding may write it
    // repeatedly. Otherwise the flag and both tables are replaced before the signal, and a slot
    // that reads several colours never sees a mix of the two themes.
    void setDark(bool dark);
    // The reference is to a member that setDark() overwrites in place: held across a change it
    // shows the new theme's colours. Copy the struct to keep the old ones.
    const AppThemeExtension &appColors() const { return m_colors; }
    // Only a number for the views. The getters jump to the new colours at once and return no
    // in-between values, so the animation is entirely the view's work.
    int changeDuration() const { return themeChangeDurationMs; }

    // fromRgba() is needed here and below because it keeps the alpha byte. The QColor constructor
    // that takes a QRgb ignores it, which would turn a translucent colour such as the scrim into
    // solid black.
    QColor primary() const { return QColor::fromRgba(m_scheme.primary); }
    QColor secondary() const { return QColor::fromRgba(m_scheme.secondary); }
    QColor tertiary() const { return QColor::fromRgba(m_scheme.tertiary); }
    // From here to logSource() the getters read m_colors, and each has the name of the field it
    // returns.
    QColor idleIndicator() const { return QColor::fromRgba(m_colors.idleIndicator); }
    QColor recordingIndicator() const { return QColor::fromRgba(m_colors.recordingIndicator); }
    QColor liveBanner() const { return QColor::fromRgba(m_colors.liveBanner); }
    QColor divider() const { return QColor::fromRgba(m_colors.divider); }
    QColor cardBorder() const { return QColor::fromRgba(m_colors.cardBorder); }
    QColor selectedCardBackground() const
    {
        return QColor::fromRgba(m_colors.selectedCardBackground);
    }
    QColor eventCardBackground() const { return QColor::fromRgba(m_colors.eventCardBackground); }
    QColor activeEventCardBackground() const
    {
        return QColor::fromRgba(m_colors.activeEventCardBackground);
    }
    QColor periodMarkerBackground() const
    {
        return QColor::fromRgba(m_colors.periodMarkerBackground);
    }
    QColor mutedIcon() const { return QColor::fromRgba(m_colors.mutedIcon); }
    QColor vignetteInner() const { return QColor::fromRgba(m_colors.vignetteInner); }
    QColor vignetteOuter() const { return QColor::fromRgba(m_colors.vignetteOuter); }
    QColor vignetteInk() const { return QColor::fromRgba(m_colors.vignetteInk); }
    QColor ringTrack() const { return QColor::fromRgba(m_colors.ringTrack); }
    QColor onVideo() const { return QColor::fromRgba(m_colors.onVideo); }
    QColor videoShade() const { return QColor::fromRgba(m_colors.videoShade); }
    QColor shadow() const { return QColor::fromRgba(m_colors.shadow); }
    QColor indicatorRim() const { return QColor::fromRgba(m_colors.indicatorRim); }
    QColor darkTagRim() const { return QColor::fromRgba(m_colors.darkTagRim); }
    QColor barTrack() const { return QColor::fromRgba(m_colors.barTrack); }
    QColor transferWaiting() const { return QColor::fromRgba(m_colors.transferWaiting); }
    QColor liveMarker() const { return QColor::fromRgba(m_colors.liveMarker); }
    QColor cameraDisrupted() const { return QColor::fromRgba(m_colors.cameraDisrupted); }
    QColor durationLonger() const { return QColor::fromRgba(m_colors.durationLonger); }
    QColor durationShorter() const { return QColor::fromRgba(m_colors.durationShorter); }
    // Two matching sets of glow, top and bottom, one for idle and one for talking. This class does
    // not know which state holds: the view picks the set, and stateChanged() reports a change of
    // theme, not of talking.
    QColor pttIdleGlow() const { return QColor::fromRgba(m_colors.pttIdleGlow); }
    QColor pttIdleTop() const { return QColor::fromRgba(m_colors.pttIdleTop); }
    QColor pttIdleBottom() const { return QColor::fromRgba(m_colors.pttIdleBottom); }
    QColor pttTalkingGlow() const { return QColor::fromRgba(m_colors.pttTalkingGlow); }
    QColor pttTalkingTop() const { return QColor::fromRgba(m_colors.pttTalkingTop); }
    QColor pttTalkingBottom() const { return QColor::fromRgba(m_colors.pttTalkingBottom); }
    QColor logMuted() const { return QColor::fromRgba(m_colors.logMuted); }
    QColor logError() const { return QColor::fromRgba(m_colors.logError); }
    QColor logWarning() const { return QColor::fromRgba(m_colors.logWarning); }
    QColor logSource() const { return QColor::fromRgba(m_colors.logSource); }
    /// The avatar colour of member `index`, taken in turn (any index, negative too, picks one).
    Q_INVOKABLE QColor avatarColor(int index) const;
    // Gives C++ code the whole scheme at once. As with appColors(), the referenced struct changes
    // when the theme does.
    const AppColorScheme &scheme() const { return m_scheme; }
    // These getters read m_scheme. The surface and text colours up to onSurfaceVariant() come from
    // the seeds, so a new primary seed tints them all, while the status colours from error() on
    // stay as they are.
    QColor background() const { return QColor::fromRgba(m_scheme.background); }
    QColor surface() const { return QColor::fromRgba(m_scheme.surface); }
    QColor surfaceVariant() const { return QColor::fromRgba(m_scheme.surfaceVariant); }
    QColor outline() const { return QColor::fromRgba(m_scheme.outline); }
    QColor onSurface() const { return QColor::fromRgba(m_scheme.onSurface); }
    QColor onSurfaceVariant() const { return QColor::fromRgba(m_scheme.onSurfaceVariant); }
    // The same red in both schemes, as is onError(), so the button keeps its look when the theme
    // changes; the container colours and the icon do change.
    QColor error() const { return QColor::fromRgba(m_scheme.error); }
    QColor onError() const { return QColor::fromRgba(m_scheme.onError); }
    QColor errorContainer() const { return QColor::fromRgba(m_scheme.errorContainer); }
    QColor onErrorContainer() const { return QColor::fromRgba(m_scheme.onErrorContainer); }
    // Equal to error() in the light scheme but a brighter red of its own in the dark one, so the
    // two cannot replace each other.
    QColor errorIcon() const { return QColor::fromRgba(m_scheme.errorIcon); }
    // Follows the theme, unlike noticeWarning(), which is the fixed background of a card.
    QColor warning() const { return QColor::fromRgba(m_scheme.warning); }
    QColor successContainer() const { return QColor::fromRgba(m_scheme.successContainer); }
    QColor successOutline() const { return QColor::fromRgba(m_scheme.successOutline); }
    QColor onSuccessContainer() const { return QColor::fromRgba(m_scheme.onSuccessContainer); }
    // Black in both schemes; just the alpha differs, so the view can lay it over a screen without
    // adding an opacity of its own.
    QColor scrim() const { return QColor::fromRgba(m_scheme.scrim); }
    /// The notice cards of success and warning keep their colours in both themes, with white
    /// text on them.
    QColor noticeSuccess() const { return QColor::fromRgba(0xFF065F46); }
    // Declared CONSTANT like noticeSuccess() and the cockpit colours: QML bindings do not listen
    // for changes of such a property. If one of these were to depend on the theme, its Q_PROPERTY
    // would need NOTIFY stateChanged, or views would keep the old colour.
    QColor noticeWarning() const { return QColor::fromRgba(0xFFB45309); }
    /// The handball cockpit keeps its console colours in both themes: near-black ground,
    /// light-grey panels framed in gold, blue for the own team, grey for the opponent, an
    /// orange ball and red for warnings.
    QColor cockpitBackground() const { return QColor::fromRgba(0xFF0E1013); }
    // The light part of an otherwise dark set, which is why it has a text colour of its own in
    // cockpitInk() while the dark parts use cockpitOnDark().
    QColor cockpitPanel() const { return QColor::fromRgba(0xFFE6E8EB); }
    // The dark tones go up in steps: the ground is 0E1013, the opponent's card 15181D and this
    // card 1D2229, so it stands out most from the ground.
    QColor cockpitCard() const { return QColor::fromRgba(0xFF1D2229); }
    // The same value as cockpitInk(), but a separate getter, so either can change without the
    // other.
    QColor cockpitOpponentCard() const { return QColor::fromRgba(0xFF15181D); }
    QColor cockpitGold() const { return QColor::fromRgba(0xFFC9A23A); }
    // Read as alpha, red, green, blue: FF is opaque, and 30 61 CC is 48, 97, 204, a clear blue.
    // cockpitAway() is 91, 100, 114, nearly even and therefore grey.
    QColor cockpitHome() const { return QColor::fromRgba(0xFF3061CC); }
    QColor cockpitAway() const { return QColor::fromRgba(0xFF5B6472); }
    QColor cockpitBall() const { return QColor::fromRgba(0xFFF28C28); }
    QColor cockpitAlert() const { return QColor::fromRgba(0xFFE5484D); }
    /// The text on the cockpit's light panels.
    QColor cockpitInk() const { return QColor::fromRgba(0xFF15181D); }
    /// The text and lines on the cockpit's dark ground and sheets, and the shade under and on
    /// its parts; the views pick the alpha.
    QColor cockpitOnDark() const { return QColor::fromRgba(0xFFFFFFFF); }
    // Fully opaque as returned, so a view that uses it without lowering the alpha paints solid
    // black.
    QColor cockpitShade() const { return QColor::fromRgba(0xFF000000); }
    // Has the same value in both schemes, yet it is read from m_scheme and notifies like the other
    // scheme colours, so the two may differ later without a change here.
    QColor splash() const { return QColor::fromRgba(m_scheme.splash); }

Q_SIGNALS:
    // One signal for the whole theme, emitted after all the state is in place. avatarColor() is a
    // call and not a property, so a binding that uses it is evaluated again only if it also reads
    // a property with this signal, such as dark.
    void stateChanged();

private:
    // Must agree with the two tables below. setDark(false) on a new object returns early because
    // the flag is already false, so it would not correct tables that started out dark.
    bool m_dark = false;
    // Held by value, as is m_scheme: a theme change builds a new table and assigns it over the old
    // one.
    AppThemeExtension m_colors = AppThemeExtension::light();
    AppColorScheme m_scheme = AppColorScheme::light();
};

} // namespace zavro
