// The end of the session or of the terminal: SIGTERM (log-off, shutdown,
// `kill`), SIGHUP (the terminal went away) and SIGINT (Ctrl+C) end the event
// loop the normal way, so that the program ends as when its window is
// closed, with exit code 0.
//
// A signal handler may not call Qt, so the handler only writes the signal's
// number into a pipe; a socket notifier on the other end runs in the event
// loop and asks the application to quit there.
#pragma once

#include <QObject>

class QSocketNotifier;

namespace valutrix {

// Installs the handlers, once per process; call it as early as possible. A
// signal that arrives before the event loop runs is kept in the pipe and ends
// the loop as soon as it starts. A signal that the program was started with
// ignored (nohup, for one) stays ignored.
void CatchEndSignals();

// Quits the application when one of the signals has arrived. Creates the
// pipe's notifier as a child of `parent`; catches the signals too, if that
// has not been done yet.
class EndSignalWatcher : public QObject {
    Q_OBJECT

public:
    explicit EndSignalWatcher(QObject* parent);

private:
    void Drain();

    QSocketNotifier* notifier_;
};

}  // namespace valutrix
