#pragma once

#include <QPointer>

#include <functional>
#include <memory>

class QObject;

namespace zavro {

class AppLocalizations;
class AppTranslator;
class LanguageChangeWatch;

/// The catalogue of the QML engine that shows a C++-owned object, for the texts that object
/// builds itself: the engine is known once QML has read the object; until then the catalogue of
/// the language the application speaks answers. Tells its owner after every change of the
/// application's language, whether or not a view has shown the owner yet. Main thread; a member
/// of the object it serves.
class ViewLocalizations
{
public:
    /// `onChange` runs once per language change, when `get()` answers in the new language: right
    /// after the switch once a view has shown the owner, from the event loop before that.
    ViewLocalizations(const QObject &owner, std::function<void()> onChange);
    ~ViewLocalizations();
    ViewLocalizations(const ViewLocalizations &) = delete;
    ViewLocalizations &operator=(const ViewLocalizations &) = delete;

    const AppLocalizations &get() const;

private:
    void scheduleChange();

    const QObject &m_owner;
    std::function<void()> m_onChange;
    std::unique_ptr<LanguageChangeWatch> m_watch;
    bool m_changePending = false;
    mutable QPointer<AppTranslator> m_translator;
    mutable std::unique_ptr<AppLocalizations> m_fallback;
};

} // namespace zavro
