#pragma once

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <vector>

namespace zavro {

/// The rows of the speed menu, fastest first, each read by its delegate through the roles
/// "speed", "label", "key" (the item's object name) and "current". The rows never change; a new
/// current speed only changes the "current" role of the rows it concerns. The label is written
/// when it is read, so it follows the language. Main thread; owned by the control model.
class SpeedMenuModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the player's control model")
public:
    enum Role { SpeedRole = Qt::UserRole + 1, LabelRole, KeyRole, CurrentRole };

    SpeedMenuModel(std::vector<double> speeds, std::function<QString(double)> label, double current,
                   QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setCurrent(double speed);

private:
    std::vector<double> m_speeds;
    std::function<QString(double)> m_label;
    double m_current;
};

} // namespace zavro
