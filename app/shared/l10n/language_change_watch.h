#pragma once

#include <QObject>

#include <functional>

namespace zavro {

/// Calls back after every change of the application's translators (the application's
/// LanguageChange event, which Qt sends once for each translator put in or taken out), so that a
/// container whose properties are translated texts can tell its views to read them again:
/// `engine->retranslate()` refreshes only the bindings that call `qsTr()` themselves. The call
/// comes while the event is delivered. Main thread; owned by that container.
class LanguageChangeWatch : public QObject
{
public:
    explicit LanguageChangeWatch(std::function<void()> onChange, QObject *parent = nullptr);
    ~LanguageChangeWatch() override;

private:
    std::function<void()> m_onChange;
};

} // namespace zavro
