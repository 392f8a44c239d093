#pragma once

#include <QObject>

// Installed on a push button: Return or the keypad's Enter presses the
// button that has the keyboard focus, as the space key does. Qt presses a
// focused button on Enter only in dialogs; users of a small tool window
// expect it everywhere. A key held down presses once.
class EnterPressesButton : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
