// Whether Qt will find a display to open, asked before Qt is started: when
// its platform plugin cannot connect, Qt aborts the process (a crash with a
// core dump) instead of reporting an error the program could show.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace valutrix {

// Reads an environment variable; null when it is not set.
using EnvironmentReader = std::function<const char*(const char* name)>;

// Tries to connect to an X server (an empty name: the default display);
// true when the connection is accepted.
using XConnector = std::function<bool(const std::string& display)>;

// Tries to connect to a Wayland compositor's socket (an absolute path).
using WaylandConnector = std::function<bool(const std::string& socketPath)>;

// Null when the window can be shown; otherwise what could not be opened, as
// the text that follows "cannot open the display" in the message:
//   ":5 (X11)"   "wayland-0 (Wayland)"   ":0 (X11) or wayland-1 (Wayland)"
//   "(neither DISPLAY nor WAYLAND_DISPLAY is set)"
//
// The platforms looked at are those of QT_QPA_PLATFORM (a list separated by
// ';', each possibly followed by ':options'), which Qt tries in turn; when it
// is not set, X11 and Wayland, whichever the environment names. A platform
// that draws without a display server (offscreen, minimal, linuxfb, eglfs,
// vnc...) always counts as available.
std::optional<std::string> UnavailableDisplay(const EnvironmentReader& environment,
    const XConnector& connectX, const WaylandConnector& connectWayland);

// The same for this process: its environment and real connection attempts
// (libxcb, loaded at run time, and the Wayland socket). An X connection that
// succeeds stays open until CloseDisplayProbe: an X server whose last client
// leaves resets, and Qt's connection would then wait for the reset (some
// 50 ms on Xvfb) when the program is the server's only client, as under
// xvfb-run or xinit.
std::optional<std::string> UnavailableDisplay();

// Closes the check's X connection; call it once Qt has connected.
void CloseDisplayProbe();

}  // namespace valutrix
