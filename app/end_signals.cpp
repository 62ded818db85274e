#include "app/end_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>

namespace valutrix {

namespace {

constexpr int kEndSignals[] = {SIGTERM, SIGHUP, SIGINT};

// [0] is read by the event loop, [1] written by the handler.
int endPipe[2] = {-1, -1};

extern "C" void OnEndSignal(int signal) {
    const int savedErrno = errno;
    const char byte = static_cast<char>(signal);
    // Non-blocking: with the pipe full, one more byte changes nothing.
    [[maybe_unused]] const ssize_t written = write(endPipe[1], &byte, 1);
    errno = savedErrno;
}

}  // namespace

void CatchEndSignals() {
    if (endPipe[0] >= 0) return;
    if (pipe2(endPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        endPipe[0] = endPipe[1] = -1;
        return;  // the signals then keep their default action
    }
    for (int signal : kEndSignals) {
        struct sigaction old {};
        if (sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = OnEndSignal;
        sigemptyset(&action.sa_mask);
        // Interrupted system calls elsewhere carry on as if nothing happened.
        action.sa_flags = SA_RESTART;
        sigaction(signal, &action, nullptr);
    }
}

EndSignalWatcher::EndSignalWatcher(QObject* parent) : QObject(parent), notifier_(nullptr) {
    CatchEndSignals();
    if (endPipe[0] < 0) return;
    notifier_ = new QSocketNotifier(endPipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { Drain(); });
}

void EndSignalWatcher::Drain() {
    char bytes[64];
    while (read(endPipe[0], bytes, sizeof bytes) > 0) {
    }
    // As closing the main window: the windows are asked to close and the
    // event loop ends, with exit code 0.
    QCoreApplication::quit();
}

}  // namespace valutrix
