#pragma once

#include <QObject>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zavro {

class SideBarMenuItem;

/// Which items of a side-bar menu tree are open and whether the bars are shown. Selecting an
/// item opens it and its ancestors: `After` items nearer the window edge than their open
/// descendants, `Before` items farther. The page owns it for its lifetime and may hand two
/// callbacks through which panel widths are stored across runs. Main thread only.
class SideBarMenuController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by its page with the menu tree")
    Q_PROPERTY(QString currentId READ currentId NOTIFY changed)
    Q_PROPERTY(QString rootId READ rootId NOTIFY changed)
    Q_PROPERTY(bool sideBarsVisible READ isVisible NOTIFY changed)
public:
    using InitialWidth = std::function<std::optional<double>(const std::string &id)>;
    using WidthUpdate = std::function<void(const std::string &id, double width)>;

    explicit SideBarMenuController(std::shared_ptr<SideBarMenuItem> root,
                                   InitialWidth initialWidth = {}, WidthUpdate onWidthUpdate = {},
                                   QObject *parent = nullptr);
    ~SideBarMenuController() override;

    /// Opens the item and its ancestors; an id outside the tree changes nothing and notifies
    /// nobody.
    Q_INVOKABLE void select(const QString &id);
    void select(const std::string &id);
    /// Whether the item is on the open path.
    Q_INVOKABLE bool contains(const QString &id) const;
    /// A rail button's tap: an open item closes (the root is selected), a closed one opens.
    Q_INVOKABLE void toggle(const QString &id);
    /// Replaces the tree; only the new root stays open.
    void setRoot(std::shared_ptr<SideBarMenuItem> root);
    Q_INVOKABLE void toggleVisibility();

    QString currentId() const { return QString::fromStdString(m_current); }
    QString rootId() const;
    bool isVisible() const { return m_visible; }
    /// Window edge first.
    const std::vector<std::shared_ptr<SideBarMenuItem>> &openPath() const { return m_openPath; }
    const InitialWidth &initialWidth() const { return m_initialWidth; }
    const WidthUpdate &onWidthUpdate() const { return m_onWidthUpdate; }

Q_SIGNALS:
    void changed();

private:
    void index(const std::shared_ptr<SideBarMenuItem> &item);

    std::shared_ptr<SideBarMenuItem> m_root;
    InitialWidth m_initialWidth;
    WidthUpdate m_onWidthUpdate;
    std::map<std::string, std::shared_ptr<SideBarMenuItem>> m_items;
    std::vector<std::shared_ptr<SideBarMenuItem>> m_openPath;
    std::string m_current;
    bool m_visible = true;
};

} // namespace zavro
