#pragma once

#include "app/features/sport_engine/model/athlete_assignment.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QtQmlIntegration/qqmlintegration.h>

#include <optional>

namespace zavro {

class AthletePickerSheetModel;

/// Where a page shows its athlete picker: at most one sheet at a time, as `current`, which the
/// page's view draws. `picker()` opens one for `assignAthlete`; a second opening dismisses the
/// first. Main thread only; owned by the page's controller.
class AthletePickerHost : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the page's controller")
    /// A picker is open.
    Q_PROPERTY(bool open READ isOpen NOTIFY currentChanged)
    /// The picker open last: it stays until it is gone, so that its view never reads null.
    Q_PROPERTY(zavro::AthletePickerSheetModel *current READ shown NOTIFY currentChanged)
    Q_MOC_INCLUDE("app/features/sport_engine/view/widgets/athlete_picker_sheet_model.h")
public:
    explicit AthletePickerHost(QObject *parent = nullptr);
    ~AthletePickerHost() override;

    /// The open picker; null while none is open.
    AthletePickerSheetModel *current() const { return m_current; }
    bool isOpen() const { return m_current != nullptr; }
    AthletePickerSheetModel *shown() const;
    /// Opens the sheet in this host; once the host is gone an opening ends as dismissed.
    AthletePicker picker();
    /// Dismisses an open sheet.
    void closeCurrent();

Q_SIGNALS:
    void currentChanged();

private:
    static QCoro::Task<std::optional<AthletePickerResult>> open(QPointer<AthletePickerHost> host,
                                                                AthletePickerRequest request);
    void drop(AthletePickerSheetModel *sheet);

    AthletePickerSheetModel *m_current = nullptr;
    /// Held as a QObject: the sheet's type is only declared here.
    QPointer<QObject> m_shown;
};

} // namespace zavro
