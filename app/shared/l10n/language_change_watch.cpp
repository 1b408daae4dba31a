#include "app/shared/l10n/language_change_watch.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

namespace zavro {

namespace {

/// The one filter on the application for every watch: a filter there sees every event of every
/// object, so each watch installing its own would cost each event once per watch.
class LanguageChangeAnnouncer : public QObject
{
    Q_OBJECT
public:
    static LanguageChangeAnnouncer *instance()
    {
        static QPointer<LanguageChangeAnnouncer> announcer;
        auto *application = QCoreApplication::instance();
        if (!announcer && application) {
            announcer = new LanguageChangeAnnouncer(application);
            application->installEventFilter(announcer);
        }
        return announcer;
    }

Q_SIGNALS:
    void languageChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::LanguageChange && watched == QCoreApplication::instance())
            Q_EMIT languageChanged();
        return QObject::eventFilter(watched, event);
    }

private:
    using QObject::QObject;
};

} // namespace

LanguageChangeWatch::LanguageChangeWatch(std::function<void()> onChange, QObject *parent)
    : QObject(parent), m_onChange(std::move(onChange))
{
    if (auto *announcer = LanguageChangeAnnouncer::instance())
        connect(announcer, &LanguageChangeAnnouncer::languageChanged, this, [this] {
            if (m_onChange)
                m_onChange();
        });
}

LanguageChangeWatch::~LanguageChangeWatch() = default;

} // namespace zavro

#include "language_change_watch.moc"
