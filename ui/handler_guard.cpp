#include "ui/handler_guard.h"

namespace valutrix {

namespace {
// Only the GUI thread runs handlers, so a plain variable suffices.
std::exception_ptr parked;
}  // namespace

void ParkHandlerException(std::exception_ptr error) noexcept {
    if (!parked) parked = std::move(error);
}

std::exception_ptr TakeHandlerException() noexcept { return std::exchange(parked, nullptr); }

}  // namespace valutrix
