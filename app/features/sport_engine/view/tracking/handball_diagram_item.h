#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

namespace zavro {

/// The drawings of the handball player analysis, from their geometry: `kind` "goal" (the goal
/// with its target zones) or "court" (outline, half-way line, goal areas), in one dark stroke.
/// Marks of the player's actions are not drawn. Main thread; a QML item.
class HandballDiagramItem : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString kind READ kind WRITE setKind NOTIFY kindChanged)
    Q_PROPERTY(QColor strokeColor READ strokeColor WRITE setStrokeColor NOTIFY strokeColorChanged)
public:
    explicit HandballDiagramItem(QQuickItem *parent = nullptr);

    QString kind() const { return m_kind; }
    void setKind(const QString &kind);
    QColor strokeColor() const { return m_stroke; }
    void setStrokeColor(const QColor &color);

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void kindChanged();
    void strokeColorChanged();

private:
    QString m_kind = QStringLiteral("goal");
    QColor m_stroke = QColor(QStringLiteral("#1F2328"));
};

} // namespace zavro
