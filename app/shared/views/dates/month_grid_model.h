#pragma once

#include "app/shared/l10n/view_localizations.h"
#include "app/shared/views/lists/named_rows_model.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQmlIntegration/qqmlintegration.h>

#include <memory>

namespace zavro {

/// The days of one month as a date picker shows them: six weeks from Monday, the days of the
/// neighbouring months greyed, and only the days from `first` to `last` (inclusive) to choose.
/// The shown month never leaves the months of that range. Main thread only; made by its view.
class MonthGridModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    /// The first and the last day that can be chosen, "yyyy-MM-dd"; an invalid text limits
    /// nothing on that side.
    Q_PROPERTY(QString first READ first WRITE setFirst NOTIFY changed)
    Q_PROPERTY(QString last READ last WRITE setLast NOTIFY changed)
    /// The chosen day, "yyyy-MM-dd"; setting it shows its month.
    Q_PROPERTY(QString selected READ selected WRITE setSelected NOTIFY changed)
    /// The shown month: its year and its number from 1.
    Q_PROPERTY(int year READ year NOTIFY changed)
    Q_PROPERTY(int month READ month NOTIFY changed)
    /// "März 2026" in the language of the texts.
    Q_PROPERTY(QString title READ title NOTIFY changed)
    /// The short weekday names from Monday.
    Q_PROPERTY(QStringList weekdays READ weekdays NOTIFY changed)
    /// 42 cells: "date" ("yyyy-MM-dd"), "day", "inMonth", "enabled", "selected", "today".
    Q_PROPERTY(zavro::NamedRowsModel *days READ days CONSTANT)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY changed)
    Q_PROPERTY(bool canGoForward READ canGoForward NOTIFY changed)
public:
    explicit MonthGridModel(QObject *parent = nullptr);

    QString first() const;
    void setFirst(const QString &date);
    QString last() const;
    void setLast(const QString &date);
    QString selected() const;
    void setSelected(const QString &date);
    int year() const { return m_shown.year(); }
    int month() const { return m_shown.month(); }
    QString title() const;
    QStringList weekdays() const;
    NamedRowsModel *days() const { return m_days.get(); }
    bool canGoBack() const;
    bool canGoForward() const;

    /// The day shown on its own when nothing is chosen: today, unless a test says otherwise.
    void setToday(QDate today);

    Q_INVOKABLE void goBack();
    Q_INVOKABLE void goForward();
    /// A tap on a day; a day outside the range is ignored. True when it was taken.
    Q_INVOKABLE bool choose(const QString &date);

Q_SIGNALS:
    void changed();

private:
    bool allows(QDate date) const;
    void show(QDate anyDayOfMonth);
    QVariantList dayCells() const;

    QDate m_first;
    QDate m_last;
    QDate m_selected;
    QDate m_today = QDate::currentDate();
    /// The first day of the shown month.
    QDate m_shown;
    /// Month and weekday names follow the language of the texts.
    std::unique_ptr<NamedRowsModel> m_days = std::make_unique<NamedRowsModel>(
        QByteArrayList{"date", "day", "inMonth", "enabled", "selected", "today"});
    ViewLocalizations m_l10n;
};

} // namespace zavro
