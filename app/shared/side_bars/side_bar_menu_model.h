#pragma once

#include "app/shared/side_bars/side_bar_layout.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QtQmlIntegration/qqmlintegration.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zavro {

class OneShotTimer;
class SideBarMenuController;
class TimerSource;

/// The displayed side bars of one menu view, window edge first: it turns the controller's open
/// path into bars within the width budget of the view's width, keeps each bar's width while it
/// stays open, remembers dragged widths while it lives, and drops closed bars (or the content a
/// switched bar slid over) 200 ms after each change, when their animation has run. Rows are
/// inserted, changed and removed, never reset, so delegates keep their animations. Main thread
/// only; owned by the page next to its controller, which must outlive it.
class SideBarMenuModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by its page with the menu controller")
    Q_PROPERTY(zavro::SideBarMenuController *controller READ controller CONSTANT)
    Q_PROPERTY(double totalWidth READ totalWidth NOTIFY barsChanged)
    Q_PROPERTY(int animationDuration READ animationDuration CONSTANT)
    Q_PROPERTY(int handleSize READ handleSize CONSTANT)
    Q_MOC_INCLUDE("app/shared/side_bars/side_bar_menu_controller.h")
public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        WidthRole,
        ClosingRole,
        StartOpenRole,
        PreviousIdRole,
        ResizableRole,
        HandleOffsetRole,
    };

    /// How long a bar animates in or out, and how long closed bars stay in the list.
    static constexpr int animationMs = 200;
    /// The width of the drag area centred on a bar's inner border.
    static constexpr int handleWidth = 20;

    SideBarMenuModel(SideBarMenuController &controller, std::shared_ptr<TimerSource> timers,
                     QObject *parent = nullptr);
    ~SideBarMenuModel() override;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    /// The width the view gives the menu, main content and bars together.
    Q_INVOKABLE void setAvailableWidth(double width);
    /// A drag of row `row`'s handle by `dx` to the right.
    Q_INVOKABLE void drag(int row, double dx);
    /// The drag ended: the width is remembered and handed to the controller's callback.
    Q_INVOKABLE void endDrag(int row);

    SideBarMenuController *controller() const { return m_controller; }
    int animationDuration() const { return animationMs; }
    int handleSize() const { return handleWidth; }
    const std::vector<SideBarState> &states() const { return m_states; }
    /// The sum of the widths of every displayed bar, closing ones included.
    double totalWidth() const;
    /// The distance of the row's inner border from the window edge; only open bars count.
    double handleOffset(int row) const;

Q_SIGNALS:
    void barsChanged();

private:
    void rebuild();
    void apply(std::vector<SideBarState> next);
    void settle(bool inPlaceSwitch);

    QPointer<SideBarMenuController> m_controller;
    std::shared_ptr<TimerSource> m_timers;
    std::unique_ptr<OneShotTimer> m_timer;
    std::vector<SideBarState> m_states;
    std::map<std::string, double> m_remembered;
    double m_availableWidth = 0;
    bool m_settlesSwitch = false;
};

} // namespace zavro
