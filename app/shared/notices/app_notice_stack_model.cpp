/*
 * Copies the centre's visible notices into list rows and computes where the stack sits in the
 * window. The two run apart: a change in the centre leads to reload, which resets the rows, while
 * a change of the registry, width or safe area leads to place. Card buttons go the other way, by
 * notice id, to the centre; the rows themselves are only ever replaced by a fresh copy from it.
 */
#include "app/shared/notices/app_notice_stack_model.h"

#include "app/shared/notices/app_notice_center.h"
#include "app/shared/notices/app_notice_inset_registry.h"

#include <QGuiApplication>

namespace zavro {

namespace {

// Absent text becomes a null QString, so the view gets an empty string and not an undefined value.
QString noticeQt(const std::optional<std::string> &text)
{
    return text ? QString::fromStdString(*text) : QString{};
}

} // namespace

AppNoticeStackModel::AppNoticeStackModel(AppNoticeCenter *centre, AppNoticeInsetRegistry *registry,
                                         AppNoticeRouteObserver *routes, QObject *parent)
    : QAbstractListModel(parent), m_centre(centre), m_registry(registry), m_routes(routes)
{
    if (m_centre) {
        connect(m_centre, &AppNoticeCenter::changed, this, &AppNoticeStackModel::reload);
        // Filled without reset signals, since no view can be attached during construction.
        m_rows = m_centre->visible();
    }
    if (m_registry)
        connect(m_registry, &AppNoticeInsetRegistry::changed, this, &AppNoticeStackModel::place);
    // Run once even without a registry, so the placement comes from placeNoticeStack and not from
    // its default values.
    place();
    // A process without a GUI application (a unit test) keeps its direction.
    if (auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        connect(gui, &QGuiApplication::layoutDirectionChanged, this,
                &AppNoticeStackModel::mirroredChanged);
}

AppNoticeStackModel::~AppNoticeStackModel() = default;

bool AppNoticeStackModel::mirrored() const
{
    return QGuiApplication::layoutDirection() == Qt::RightToLeft;
}

AppNoticeInsetRegistry *AppNoticeStackModel::insetRegistry() const
{
    return m_registry;
}

int AppNoticeStackModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: a valid parent is itself a row and has no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant AppNoticeStackModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= int(m_rows.size()))
        return {};
    const auto &spec = m_rows[std::size_t(index.row())];
    switch (role) {
    case NoticeIdRole: return QString::fromStdString(spec.id);
    case TitleRole: return noticeQt(spec.title);
    case MessageRole: return QString::fromStdString(spec.message);
    case VariantRole: return int(spec.variant);
    case IconRole: return int(spec.icon);
    case ActionLabelRole: return noticeQt(spec.actionLabel);
    case HasActionRole: return spec.hasAction();
    case ActionKeyRole: return noticeQt(spec.actionKey);
    case TappableRole: return bool(spec.onTap);
    default: return {};
    }
}

QHash<int, QByteArray> AppNoticeStackModel::roleNames() const
{
    // The view binds to these names; a new role needs its enum value, a case in data and an entry
    // here.
    return {{NoticeIdRole, "noticeId"},   {TitleRole, "title"},
            {MessageRole, "message"},     {VariantRole, "variant"},
            {IconRole, "icon"},           {ActionLabelRole, "actionLabel"},
            {HasActionRole, "hasAction"}, {ActionKeyRole, "actionKey"},
            {TappableRole, "tappable"}};
}

void AppNoticeStackModel::setWindowWidth(qreal width)
{
    // qFuzzyCompare's tolerance is relative and shrinks to nothing at zero; adding 1 to both sides
    // lets 0 and a tiny rounding remainder count as equal.
    if (qFuzzyCompare(width + 1, m_windowWidth + 1))
        return;
    m_windowWidth = width;
    place();
}

void AppNoticeStackModel::setBottomSafeArea(qreal inset)
{
    if (qFuzzyCompare(inset + 1, m_bottomSafeArea + 1))
        return;
    m_bottomSafeArea = inset;
    place();
}

void AppNoticeStackModel::dismiss(const QString &id)
{
    // The QPointer is null once the centre is gone, and a late click then does nothing.
    if (m_centre)
        m_centre->dismiss(id.toStdString());
}

void AppNoticeStackModel::activateAction(const QString &id)
{
    if (m_centre)
        m_centre->activateAction(id.toStdString());
}

void AppNoticeStackModel::activateTap(const QString &id)
{
    if (m_centre)
        m_centre->activateTap(id.toStdString());
}

void AppNoticeStackModel::reload()
{
    // Taken before the rows change: swapping one notice for another resets the rows but leaves the
    // count at 1, and countChanged stays silent.
    const int before = count();
    // The assignment has to stay between the begin and end calls, or attached views would keep
    // indexes into rows that no longer exist.
    beginResetModel();
    m_rows = m_centre ? m_centre->visible() : std::vector<AppNoticeSpec>{};
    endResetModel();
    if (count() != before)
        Q_EMIT countChanged();
}

void AppNoticeStackModel::place()
{
    // Stored before the signal, because its receivers read the new values through the getters. The
    // signal goes out even if the result is the same, as the width and safe-area properties share
    // it.
    m_placement = placeNoticeStack(m_windowWidth, m_bottomSafeArea,
                                   m_registry ? m_registry->maxActiveBottomExtent() : 0,
                                   m_registry ? m_registry->maxActiveEndExtent() : 0);
    Q_EMIT placementChanged();
}

} // namespace zavro

#include "moc_app_notice_stack_model.cpp"
