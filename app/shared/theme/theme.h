#pragma once

#include "app/shared/theme/app_theme.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QtQmlIntegration/qqmlintegration.h>

namespace zavro {

/// The theme a view draws with, attached to any object: `Theme.current` is the `AppTheme` set on
/// the object itself, else the one of its nearest ancestor that has one. The ancestor of an
/// object is its QObject parent, or its parent item where it has none (a delegate, a page the
/// router shows), or before it has either the root of the QML file it was created from; up to
/// its window. A root view sets the theme once
/// (`Theme.current: AppTheme { dark: ... }`); a component reads `root.Theme.current` and follows
/// both a switch of the theme and a move to another parent; an item taken out of the tree keeps
/// the theme it had. Null where no ancestor sets one.
/// A root view that sets the theme (not a popup, which names its roles itself) also takes the
/// theme's colours as its `palette`, which Qt Quick hands on to its items and to the popups
/// declared in them: the style's own controls (tool tips, fields, switches, a dialog's frame) then
/// draw in the theme. A popup parented to the window's overlay inherits the window's palette
/// instead. Qt 6.4 has no public propagator of attached properties (6.5 brings one), hence the
/// walk up the parents. Main thread only.
class Theme : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Theme is attached: read Theme.current")
    // Spelt with its namespace: the type description names the attached type as written here,
    // and qmllint finds "zavro::Theme" where a bare "Theme" resolves to nothing.
    QML_ATTACHED(zavro::Theme)
    Q_PROPERTY(zavro::AppTheme *current READ current WRITE setCurrent RESET resetCurrent NOTIFY
                   currentChanged)
public:
    explicit Theme(QObject *owner);

    static Theme *qmlAttachedProperties(QObject *object);
    /// The theme attached to `object`, attached now when it has none yet.
    static Theme *of(QObject *object);

    AppTheme *current() const { return m_current; }
    /// Sets the theme of the owner and of everything below it that sets none of its own.
    void setCurrent(AppTheme *theme);
    /// Goes back to the theme of the nearest ancestor.
    void resetCurrent();

Q_SIGNALS:
    void currentChanged();

private:
    /// Links to the theme of the owner's ancestor as it is now.
    void followAncestor();
    /// Takes the set or inherited theme; tells the views when it differs from the last one.
    void refresh();
    /// Gives the root view that sets the theme that theme's palette.
    void paintPalette();

    QObject *m_owner = nullptr;
    QPointer<AppTheme> m_set;
    QMetaObject::Connection m_setGone;
    QPointer<Theme> m_inherited;
    QMetaObject::Connection m_inheritedChanges;
    QPointer<AppTheme> m_current;
    QMetaObject::Connection m_themeChanges;
    /// The theme last told to the views, compared only: a deleted theme has cleared `m_current`.
    const void *m_told = nullptr;
};

} // namespace zavro
