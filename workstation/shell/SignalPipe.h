#pragma once

#include <QList>
#include <QObject>

#include <csignal>

#include <functional>
#include <initializer_list>

class QSocketNotifier;

// Runs a function in the event loop when the process gets one of the given signals. A signal handler may
// do almost nothing safely: it only writes a byte into a pipe, whose other end the event loop watches.
// Signals arriving together run the function once. Each signal's earlier handling is back when the pipe
// goes.
class SignalPipe : public QObject {
public:
    SignalPipe(std::initializer_list<int> signalNumbers, std::function<void()> onSignal,
               QObject* parent = nullptr);
    ~SignalPipe() override;

private:
    std::function<void()> onSignal;
    QList<int> signalNumbers;
    QList<struct sigaction> earlier;
    int fds[2] = {-1, -1};
    QSocketNotifier* wakeUp = nullptr;
};
