/*
 * The handler writes one byte to a non-blocking pipe for each signal, and a socket notifier on the
 * read end drains every pending byte and runs the function once per wake-up. The destructor puts
 * back each saved handler, matched to signalNumbers by position, and closes both ends.
 */
#include "SignalPipe.h"

#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The write end per signal number, read by the handler: a plain array, as the handler may touch nothing
// that locks or allocates.
std::array<volatile sig_atomic_t, NSIG> writeEnds = [] {
    std::array<volatile sig_atomic_t, NSIG> ends{};
    for (auto& end : ends)
        end = -1;
    return ends;
}();

void onAnySignal(int number) {
    // write may change errno, which the interrupted code may be about to read.
    const int savedErrno = errno;
    const char byte = 1;
    if (number > 0 && number < NSIG && writeEnds[number] >= 0) [[maybe_unused]]
        const auto n = ::write(writeEnds[number], &byte, 1);
    errno = savedErrno;
}

} // namespace

SignalPipe::SignalPipe(std::initializer_list<int> numbers, std::function<void()> function, QObject* parent)
    : QObject(parent)
    , onSignal(std::move(function))
    , signalNumbers(numbers) {
    // If the pipe cannot be made, no handler is installed, so the signals keep their earlier
    // handling and the function never runs.
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    wakeUp = new QSocketNotifier(fds[0], QSocketNotifier::Read, this);
    connect(wakeUp, &QSocketNotifier::activated, this, [this] {
        char bytes[64];
        while (::read(fds[0], bytes, sizeof bytes) > 0) {
        }
        onSignal();
    });
    struct sigaction action {};
    action.sa_handler = onAnySignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (const int number : signalNumbers) {
        writeEnds[number] = fds[1];
        struct sigaction before {};
        sigaction(number, &action, &before);
        earlier << before;
    }
}

SignalPipe::~SignalPipe() {
    for (qsizetype i = 0; i < earlier.size(); ++i) {
        sigaction(signalNumbers[i], &earlier[i], nullptr);
        writeEnds[signalNumbers[i]] = -1;
    }
    for (const int fd : fds)
        if (fd >= 0)
            ::close(fd);
}
