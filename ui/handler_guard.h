// Keeps exceptions of the window's handlers out of Qt's own code.
//
// Qt's widget libraries are built without exception support: an exception
// unwinding through their frames would skip their clean-ups (scope counters,
// guards, half-finished state). So every handler is connected through
// Guarded(): an exception that escapes the handler stops at the handler's
// edge and is parked here; the application's event guard collects it as soon
// as the event that ran the handler has been delivered, and reports it then.
// The handler itself is cut short at the throw, exactly as if the exception
// had travelled on, and Qt finishes delivering the event normally.
#pragma once

#include <exception>
#include <utility>

namespace valutrix {

// Parks `error` unless one is parked already (the first failure of an event
// is the one reported).
void ParkHandlerException(std::exception_ptr error) noexcept;

// Returns the parked exception, or null, and clears it.
std::exception_ptr TakeHandlerException() noexcept;

// Wraps `handler` (callable with no arguments) for QObject::connect; the
// signal's arguments are dropped.
template <class Handler>
auto Guarded(Handler handler) {
    return [handler = std::move(handler)]() noexcept {
        try {
            handler();
        } catch (...) {
            ParkHandlerException(std::current_exception());
        }
    };
}

}  // namespace valutrix
