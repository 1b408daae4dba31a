#pragma once

#include "app/features/recorder_setup/recorder_setup_bloc.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QtQmlIntegration/qqmlintegration.h>

#include <memory>

namespace zavro {

class AppBloc;
class ServiceLocator;

/// The set-up page's wizard for QML: a new wizard over the App's services each time the page is
/// shown, started at once and closed with the page. Main thread only.
class RecorderSetupPageHost : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(zavro::RecorderSetupBloc *bloc READ bloc NOTIFY blocChanged)
public:
    explicit RecorderSetupPageHost(QObject *parent = nullptr);
    ~RecorderSetupPageHost() override;

    RecorderSetupBloc *bloc() const { return m_bloc.get(); }

    void classBegin() override {}
    void componentComplete() override;

    /// The wizard's services from `locator`: the account's token is read from `appBloc` at each
    /// tap, and a pin goes to the trusted-box store at the numeric address the box answered at.
    static RecorderSetupServices servicesOf(ServiceLocator &locator, AppBloc *appBloc);

Q_SIGNALS:
    void blocChanged();

private:
    std::unique_ptr<RecorderSetupBloc> m_bloc;
};

} // namespace zavro
