#pragma once

#include <QQuickWindow>

namespace zavro {

/// The window on the external display: borderless, black, above other windows and never focused,
/// so the main window keeps the keyboard. A close from the window manager only hides it and says
/// so through `closeRequested`; whoever owns it decides what ends.
class PresentationWindow : public QQuickWindow
{
    Q_OBJECT
public:
    explicit PresentationWindow(QWindow *parent = nullptr);

Q_SIGNALS:
    void closeRequested();

protected:
    bool event(QEvent *event) override;
};

} // namespace zavro
