#pragma once

#include <QPointer>

#include <functional>
#include <memory>

class QObject;

namespace zavro {

class AppLocalizations;
class AppTranslator;

/// The catalogue of the QML engine that shows a C++-owned object, for the texts that object
/// builds itself: the engine is known once QML has read the object, and until then the default
/// catalogue answers. Tells its owner when that engine's language changes. Main thread; a member
/// of the object it serves.
class ViewLocalizations
{
public:
    /// `onChange` runs after each language change of the engine found.
    ViewLocalizations(const QObject &owner, std::function<void()> onChange);
    ~ViewLocalizations();
    ViewLocalizations(const ViewLocalizations &) = delete;
    ViewLocalizations &operator=(const ViewLocalizations &) = delete;

    const AppLocalizations &get() const;

private:
    const QObject &m_owner;
    std::function<void()> m_onChange;
    mutable QPointer<AppTranslator> m_translator;
    mutable std::unique_ptr<AppLocalizations> m_fallback;
};

} // namespace zavro
