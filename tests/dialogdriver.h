#pragma once

// A modal dialog answered from the event loop, as a user at the keyboard
// would answer it while the command that opened it waits.

#include <QApplication>
#include <QObject>
#include <QTest>
#include <QTimer>

#include <functional>

// A modal dialog of type D, answered once from the event loop with `steps`;
// one the steps leave open is cancelled, so a faulty test cannot hang.
template <class D> class DialogDriver : public QObject
{
public:
    using Steps = std::function<void(D &)>;

    explicit DialogDriver(Steps steps) : m_steps(std::move(steps))
    {
        connect(&m_timer, &QTimer::timeout, this, &DialogDriver::look);
        m_timer.start(5);
    }

    bool seen = false;
    bool leftOpen = false;

private:
    void look()
    {
        auto *dialog = qobject_cast<D *>(QApplication::activeModalWidget());
        if (seen || !dialog || !dialog->isVisible())
            return;
        seen = true;
        QApplication::setActiveWindow(dialog);
        if (QTest::qWaitForWindowActive(dialog))
            m_steps(*dialog);
        if (dialog->isVisible()) {
            leftOpen = true;
            dialog->reject();
        }
    }

    Steps m_steps;
    QTimer m_timer;
};
