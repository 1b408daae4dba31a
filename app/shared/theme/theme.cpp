#include "app/shared/theme/theme.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QtQml/qqml.h>

#include <utility>

namespace zavro {

namespace {

/// The object whose theme `object` inherits: its QObject parent, else its parent item, else the
/// root of the QML file it was created from. A QML object's QObject parent is the object it is
/// declared in, so a popup's content and an item moved into the overlay keep the theme of where
/// they are written. A delegate gets its parent item only after its bindings first run; until
/// then the file that declares the delegate gives the theme.
QObject *ancestorOf(QObject *object)
{
    if (auto *parent = object->parent())
        return parent;
    if (auto *item = qobject_cast<QQuickItem *>(object); item && item->parentItem())
        return item->parentItem();
    constexpr int maxContexts = 64;
    auto *context = QQmlEngine::contextForObject(object);
    for (int i = 0; context && i < maxContexts; ++i, context = context->parentContext()) {
        auto *scope = context->contextObject();
        // A view's delegate context holds the row's model object, which is in no tree.
        if (scope && scope != object && !scope->inherits("QQmlDelegateModelItem"))
            return scope;
    }
    return nullptr;
}

/// The theme's colours for each role of the style's palette. Roles a Qt version lacks are
/// skipped; the disabled group is dimmed so a disabled control reads as one.
void paintPaletteOf(QObject *target, const AppTheme &theme)
{
    auto *palette = target->property("palette").value<QObject *>();
    if (!palette)
        return;
    const bool dark = theme.dark();
    const QColor white(Qt::white);
    const std::pair<const char *, QColor> roles[] = {
        {"window", theme.background()},
        {"windowText", theme.onSurface()},
        {"base", dark ? theme.surfaceVariant() : theme.surface()},
        {"alternateBase", theme.surfaceVariant()},
        {"text", theme.onSurface()},
        {"placeholderText", theme.onSurfaceVariant()},
        {"button", theme.surfaceVariant()},
        {"buttonText", theme.onSurface()},
        {"brightText", white},
        {"highlight", theme.primary()},
        {"highlightedText", white},
        {"link", theme.primary()},
        {"linkVisited", theme.primary()},
        // A tool tip stands out in the inverse of the surface, as on a dark and a light desktop.
        {"toolTipBase", dark ? theme.surfaceVariant() : theme.onSurface()},
        {"toolTipText", dark ? theme.onSurface() : theme.surface()},
        {"light", theme.surface()},
        {"midlight", theme.surfaceVariant()},
        {"mid", theme.outline()},
        {"dark", theme.outline()},
        {"shadow", theme.scrim()},
    };
    for (const auto &[role, color] : roles)
        palette->setProperty(role, color);
    if (auto *disabled = palette->property("disabled").value<QObject *>()) {
        QColor dimmed = theme.onSurfaceVariant();
        dimmed.setAlphaF(0.6);
        for (const char *role : {"windowText", "text", "buttonText", "placeholderText"})
            disabled->setProperty(role, dimmed);
    }
}

/// How many ancestors are being linked at once: bounds the walk up should a parent chain ever
/// loop back (an item whose parent item is its own QObject child).
int linkDepth = 0;
constexpr int maxLinkDepth = 512;

} // namespace

Theme::Theme(QObject *owner) : QObject(owner), m_owner(owner)
{
    // An item taken out of the tree (a view's delegate being removed, an item being deleted)
    // keeps its theme until it is put somewhere else: its bindings would otherwise read none on
    // the way out, and the objects around a deleted one may be gone already.
    if (auto *item = qobject_cast<QQuickItem *>(owner))
        connect(item, &QQuickItem::parentChanged, this, [this](QQuickItem *parent) {
            if (!parent)
                return;
            followAncestor();
            refresh();
        });
    followAncestor();
    refresh();
}

Theme *Theme::qmlAttachedProperties(QObject *object)
{
    return new Theme(object);
}

Theme *Theme::of(QObject *object)
{
    return qobject_cast<Theme *>(qmlAttachedPropertiesObject<Theme>(object, true));
}

void Theme::setCurrent(AppTheme *theme)
{
    if (theme == m_set)
        return;
    QObject::disconnect(m_setGone);
    m_set = theme;
    if (theme)
        m_setGone = connect(theme, &QObject::destroyed, this, &Theme::refresh);
    refresh();
}

void Theme::resetCurrent()
{
    setCurrent(nullptr);
}

void Theme::followAncestor()
{
    QObject::disconnect(m_inheritedChanges);
    m_inherited = nullptr;
    auto *ancestor = ancestorOf(m_owner);
    if (!ancestor || linkDepth >= maxLinkDepth)
        return;
    // An ancestor's theme is looked up before it is attached: an ancestor being deleted has
    // its own already, and gets no new one.
    m_inherited = qobject_cast<Theme *>(qmlAttachedPropertiesObject<Theme>(ancestor, false));
    if (!m_inherited) {
        ++linkDepth;
        m_inherited = of(ancestor);
        --linkDepth;
    }
    if (!m_inherited)
        return;
    // An ancestor deleted before this object keeps its theme here: what is deleted with it
    // reads no null theme on its way out.
    m_inheritedChanges = connect(m_inherited, &Theme::currentChanged, this, &Theme::refresh);
}

void Theme::refresh()
{
    AppTheme *next = m_set ? m_set.data() : m_inherited ? m_inherited->current() : nullptr;
    m_current = next;
    if (next == m_told)
        return;
    m_told = next;
    QObject::disconnect(m_themeChanges);
    // A sheet that sets its own theme is a popup and names the few roles it wants itself.
    if (next && m_set && !m_owner->inherits("QQuickPopup")) {
        m_themeChanges = connect(next, &AppTheme::stateChanged, this, &Theme::paintPalette);
        paintPalette();
    }
    Q_EMIT currentChanged();
}

void Theme::paintPalette()
{
    if (m_current)
        paintPaletteOf(m_owner, *m_current);
}

} // namespace zavro

#include "moc_theme.cpp"
