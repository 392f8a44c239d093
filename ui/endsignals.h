#pragma once

#include <QObject>

class QSocketNotifier;

// Turns the termination signals SIGTERM, SIGHUP and SIGINT into a Qt signal
// delivered on the event loop. The POSIX handler only writes the signal
// number into a socket pair; everything else happens when the event loop
// reads it. One instance at a time; the destructor restores the default
// handling.
class EndSignals : public QObject
{
    Q_OBJECT

public:
    explicit EndSignals(QObject *parent = nullptr);
    ~EndSignals() override;

signals:
    void received(int signalNumber);

private:
    void readSignals();

    QSocketNotifier *m_notifier = nullptr;
};
