#include "app/shared/theme/theme.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QtQml/qqml.h>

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
    Q_EMIT currentChanged();
}

} // namespace zavro

#include "moc_theme.cpp"
