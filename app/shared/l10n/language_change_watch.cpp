#include "app/shared/l10n/language_change_watch.h"

#include <QCoreApplication>
#include <QEvent>

namespace zavro {

LanguageChangeWatch::LanguageChangeWatch(std::function<void()> onChange, QObject *parent)
    : QObject(parent), m_onChange(std::move(onChange))
{
    if (auto *application = QCoreApplication::instance())
        application->installEventFilter(this);
}

LanguageChangeWatch::~LanguageChangeWatch()
{
    if (auto *application = QCoreApplication::instance())
        application->removeEventFilter(this);
}

bool LanguageChangeWatch::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == QCoreApplication::instance() && event->type() == QEvent::LanguageChange &&
        m_onChange)
        m_onChange();
    return QObject::eventFilter(watched, event);
}

} // namespace zavro
