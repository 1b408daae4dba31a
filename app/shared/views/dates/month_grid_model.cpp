/*
 * Computes a month page for a date picker from four dates: the two limits, the choice and today.
 * Nearly every change goes through show, which reduces a date to the first of its month, moves it
 * into the months of the range and emits the change signal. That signal also rebuilds the cells,
 * so state must be stored before it is emitted.
 */
#include "app/shared/views/dates/month_grid_model.h"

#include "app/shared/l10n/app_localizations.h"

#include <QLocale>
#include <QVariantMap>

namespace zavro {

namespace {

// Text that is no ISO date gives an invalid QDate, which stands for "no limit" or "no choice"
// throughout; iso turns it back into an empty string.
QDate parsed(const QString &text)
{
    return QDate::fromString(text, Qt::ISODate);
}

QString iso(QDate date)
{
    return date.isValid() ? date.toString(Qt::ISODate) : QString();
}

} // namespace

MonthGridModel::MonthGridModel(QObject *parent)
    : QObject(parent), m_l10n(*this, [this] { Q_EMIT changed(); })
{
    // The 42 cells keep their places; a change of month or choice changes them in place.
    connect(this, &MonthGridModel::changed, this,
            [this] { m_days->setRows(NamedRowsModel::numbered(dayCells())); });
    // Comes after the connect, so that this first signal already fills the cells.
    show(m_today);
}

QString MonthGridModel::first() const
{
    return iso(m_first);
}

void MonthGridModel::setFirst(const QString &date)
{
    m_first = parsed(date);
    // Moves the page if the new limit excludes it: with April 2026 shown, a first day of
    // 2026-06-10 leads to June. The chosen day stays as it is.
    show(m_shown);
}

QString MonthGridModel::last() const
{
    return iso(m_last);
}

void MonthGridModel::setLast(const QString &date)
{
    m_last = parsed(date);
    show(m_shown);
}

QString MonthGridModel::selected() const
{
    return iso(m_selected);
}

void MonthGridModel::setSelected(const QString &date)
{
    m_selected = parsed(date);
    // The range is not checked here, unlike in choose: with a last day of 2026-03-20, selecting
    // 2026-05-02 keeps that date but shows March.
    show(m_selected.isValid() ? m_selected : m_today);
}

void MonthGridModel::setToday(QDate today)
{
    m_today = today;
    if (!m_selected.isValid())
        show(m_today);
    else
        Q_EMIT changed();
}

bool MonthGridModel::allows(QDate date) const
{
    return date.isValid() && (!m_first.isValid() || date >= m_first) &&
           (!m_last.isValid() || date <= m_last);
}

// Limits are compared by the first of their month; against 2026-03-10 itself, the page 2026-03-01
// would count as too early. An invalid date falls back to today.
void MonthGridModel::show(QDate anyDayOfMonth)
{
    QDate month = anyDayOfMonth.isValid() ? anyDayOfMonth : m_today;
    month = QDate(month.year(), month.month(), 1);
    // A day outside the range still opens on a month the range reaches.
    if (m_first.isValid() && month < QDate(m_first.year(), m_first.month(), 1))
        month = QDate(m_first.year(), m_first.month(), 1);
    if (m_last.isValid() && month > QDate(m_last.year(), m_last.month(), 1))
        month = QDate(m_last.year(), m_last.month(), 1);
    m_shown = month;
    Q_EMIT changed();
}

QString MonthGridModel::title() const
{
    const QLocale locale(QString::fromStdString(m_l10n.get().localeName()));
    return QStringLiteral("%1 %2").arg(locale.standaloneMonthName(m_shown.month()),
                                       QString::number(m_shown.year()));
}

QStringList MonthGridModel::weekdays() const
{
    const QLocale locale(QString::fromStdString(m_l10n.get().localeName()));
    QStringList names;
    // Qt numbers the days from 1 for Monday, which matches the first column of the grid.
    for (int day = 1; day <= 7; ++day)
        names.push_back(locale.standaloneDayName(day, QLocale::ShortFormat));
    return names;
}

QVariantList MonthGridModel::dayCells() const
{
    QVariantList cells;
    // March 2026 begins on a Sunday, day 7, so the start is 6 days earlier, on 23 February, and
    // the 42 cells end on 5 April. At most 6 leading days plus 31 make 37, so six weeks hold any
    // month.
    const QDate start = m_shown.addDays(1 - m_shown.dayOfWeek()); // Monday of the first week
    for (int i = 0; i < 42; ++i) {
        const QDate day = start.addDays(i);
        cells.push_back(QVariantMap{
            {"date", iso(day)},
            {"day", day.day()},
            {"inMonth", day.month() == m_shown.month()},
            {"enabled", allows(day)},
            {"selected", day == m_selected},
            {"today", day == m_today},
        });
    }
    return cells;
}

bool MonthGridModel::canGoBack() const
{
    return !m_first.isValid() || m_shown > QDate(m_first.year(), m_first.month(), 1);
}

bool MonthGridModel::canGoForward() const
{
    return !m_last.isValid() || m_shown < QDate(m_last.year(), m_last.month(), 1);
}

void MonthGridModel::goBack()
{
    if (canGoBack())
        show(m_shown.addMonths(-1));
}

void MonthGridModel::goForward()
{
    if (canGoForward())
        show(m_shown.addMonths(1));
}

bool MonthGridModel::choose(const QString &date)
{
    const auto day = parsed(date);
    if (!allows(day))
        return false;
    // Stored before show, whose signal rebuilds the cells with the new mark. Tapping 2 April on
    // the March page also turns to April.
    m_selected = day;
    show(day);
    return true;
}

} // namespace zavro

#include "moc_month_grid_model.cpp"
