#pragma once

#include "app/shared/notices/app_notice_spec.h"
#include "app/shared/notices/notice_stack_placement.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QtQmlIntegration/qqmlintegration.h>

#include <vector>

namespace zavro {

class AppNoticeCenter;
class AppNoticeInsetRegistry;
class AppNoticeRouteObserver;

/// The notice stack as the notice host draws it: one row per visible notice, in the order they
/// came up, and where the stack sits in a window of `windowWidth` with the registry's
/// reservations. Forwards the card's buttons to the centre. Main thread only.
class AppNoticeStackModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The root view gets it from the App")
    Q_PROPERTY(qreal windowWidth READ windowWidth WRITE setWindowWidth NOTIFY placementChanged)
    Q_PROPERTY(
        qreal bottomSafeArea READ bottomSafeArea WRITE setBottomSafeArea NOTIFY placementChanged)
    Q_PROPERTY(bool compact READ compact NOTIFY placementChanged)
    Q_PROPERTY(qreal stackWidth READ stackWidth NOTIFY placementChanged)
    Q_PROPERTY(qreal endMargin READ endMargin NOTIFY placementChanged)
    Q_PROPERTY(qreal bottomOffset READ bottomOffset NOTIFY placementChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    /// The application lays out right to left: the stack's end edge is the window's left one,
    /// as the reservations measure it.
    Q_PROPERTY(bool mirrored READ mirrored NOTIFY mirroredChanged)
public:
    enum Role {
        NoticeIdRole = Qt::UserRole + 1,
        TitleRole,
        MessageRole,
        /// 0 success, 1 info, 2 warning, 3 error.
        VariantRole,
        /// The `AppNoticeIcon`'s number; 0 for none.
        IconRole,
        ActionLabelRole,
        HasActionRole,
        ActionKeyRole,
        TappableRole,
    };
    Q_ENUM(Role)

    /// `routes` tells the views that reserve room whether their page is covered; may be null.
    AppNoticeStackModel(AppNoticeCenter *centre, AppNoticeInsetRegistry *registry,
                        AppNoticeRouteObserver *routes = nullptr, QObject *parent = nullptr);
    ~AppNoticeStackModel() override;

    /// Where the views under the notice host reserve their room.
    AppNoticeInsetRegistry *insetRegistry() const;
    AppNoticeRouteObserver *routes() const { return m_routes; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    qreal windowWidth() const { return m_windowWidth; }
    void setWindowWidth(qreal width);
    qreal bottomSafeArea() const { return m_bottomSafeArea; }
    void setBottomSafeArea(qreal inset);
    bool compact() const { return m_placement.compact; }
    qreal stackWidth() const { return m_placement.width; }
    qreal endMargin() const { return m_placement.endMargin; }
    qreal bottomOffset() const { return m_placement.bottomOffset; }
    int count() const { return int(m_rows.size()); }
    bool mirrored() const;

    Q_INVOKABLE void dismiss(const QString &id);
    Q_INVOKABLE void activateAction(const QString &id);
    Q_INVOKABLE void activateTap(const QString &id);

Q_SIGNALS:
    void placementChanged();
    void countChanged();
    void mirroredChanged();

private:
    void reload();
    void place();

    QPointer<AppNoticeCenter> m_centre;
    QPointer<AppNoticeInsetRegistry> m_registry;
    AppNoticeRouteObserver *m_routes = nullptr;
    std::vector<AppNoticeSpec> m_rows;
    qreal m_windowWidth = 0;
    qreal m_bottomSafeArea = 0;
    NoticeStackPlacement m_placement;
};

} // namespace zavro
