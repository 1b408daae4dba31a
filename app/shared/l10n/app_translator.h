#pragma once

#include "core/result/result.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <string>
#include <string_view>

class QQmlEngine;

namespace zavro {

class AppLocalizations;

/// The translator of one QML engine: the catalogue of the chosen language, installed in the
/// application for `qsTr()` and `tr()` while this object lives, and the engine retranslated on
/// every change. German until a language is chosen. The application's translators are
/// process-wide: every engine of a process follows the same language setting, so the one
/// installed last speaks for all. Main thread; a child of its engine, or owned by a test.
class AppTranslator : public QObject
{
    Q_OBJECT
public:
    /// The engine's translator, made (German, installed) on the first call.
    static AppTranslator &of(QQmlEngine &engine);

    /// A translator of no engine: it installs and removes the catalogue, and retranslates
    /// nothing. For code that shows texts without QML.
    explicit AppTranslator(QObject *parent = nullptr);
    ~AppTranslator() override;

    /// Installs the catalogue of `locale` ("de", "en", "de-AT"…) in place of the current one
    /// and retranslates the engine. An unsupported locale is a failure and keeps the language.
    Result<void> setLanguage(std::string_view locale);
    /// "de" or "en".
    std::string language() const;
    const AppLocalizations &localizations() const { return *m_current; }

    /// The language of the catalogue installed last in this process, "de" until one is: the one
    /// that `qsTr()` and `tr()` speak, whichever engine installed it.
    static std::string installedLanguage();

Q_SIGNALS:
    /// After the new catalogue is installed and the engine retranslated.
    void languageChanged();

private:
    AppTranslator(QQmlEngine *engine, QObject *parent);
    void install(std::unique_ptr<AppLocalizations> next);

    QPointer<QQmlEngine> m_engine;
    std::unique_ptr<AppLocalizations> m_current;
};

} // namespace zavro
