#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QWidget>

#include <algorithm>

// Keys as a user's keyboard sends them, for the GUI tests that drive a
// window by keyboard alone.

// A key to the widget that has the focus in the active window (or to the
// window itself); access keys reach the window's shortcuts.
inline void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget *target = QApplication::focusWidget();
    if (!target)
        target = QApplication::activeWindow();
    QTest::keyClick(target, key, modifiers);
}

// An access key with Alt. A button's key clicks it the way the mouse does,
// after Qt's short press animation: the key is done once no button of the
// window is down any more.
inline void accessKey(Qt::Key key)
{
    const QPointer<QWidget> window = QApplication::activeWindow();
    press(key, Qt::AltModifier);
    const auto anyDown = [&window] {
        const auto buttons =
            window ? window->findChildren<QAbstractButton *>() : QList<QAbstractButton *>();
        return std::any_of(buttons.begin(), buttons.end(),
                           [](const QAbstractButton *b) { return b->isDown(); });
    };
    QTRY_VERIFY(!anyDown());
}

// Text typed into the widget that has the focus.
inline void type(const QString &text)
{
    QTest::keyClicks(QApplication::focusWidget(), text);
}
