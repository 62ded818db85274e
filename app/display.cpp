#include "app/display.h"

#include <dlfcn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace valutrix {

namespace {

// The platform names of a QT_QPA_PLATFORM list ("wayland;xcb:nodri"), each
// without its options, which do not matter here.
std::vector<std::string> PlatformNames(const std::string& list) {
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t end = list.find(';', start);
        if (end == std::string::npos) end = list.size();
        std::string entry = list.substr(start, end - start);
        entry = entry.substr(0, entry.find(':'));
        if (!entry.empty()) names.push_back(entry);
        start = end + 1;
    }
    return names;
}

bool IsWayland(const std::string& platform) { return platform.rfind("wayland", 0) == 0; }

// The socket that a Wayland client connects to: WAYLAND_DISPLAY (default
// wayland-0), relative to XDG_RUNTIME_DIR unless it is an absolute path.
// Empty when it cannot be located.
std::string WaylandSocketPath(const EnvironmentReader& environment) {
    const char* display = environment("WAYLAND_DISPLAY");
    const std::string name = display && *display ? display : "wayland-0";
    if (name.front() == '/') return name;
    const char* runtimeDir = environment("XDG_RUNTIME_DIR");
    if (!runtimeDir || !*runtimeDir) return std::string();
    return std::string(runtimeDir) + "/" + name;
}

// The X connection of the check, kept open until Qt has its own (see
// CloseDisplayProbe), with the library it came from.
using XDisconnect = void (*)(void*);
void* xLibrary = nullptr;
void* xProbe = nullptr;
XDisconnect xDisconnect = nullptr;

bool ConnectX(const std::string& display) {
    // libxcb is what Qt's X11 plugin connects with; without it that plugin
    // cannot load either.
    using Connect = void* (*)(const char*, int*);
    using HasError = int (*)(void*);
    CloseDisplayProbe();
    xLibrary = dlopen("libxcb.so.1", RTLD_LAZY | RTLD_LOCAL);
    if (!xLibrary) return false;
    auto connect = reinterpret_cast<Connect>(dlsym(xLibrary, "xcb_connect"));
    auto hasError = reinterpret_cast<HasError>(dlsym(xLibrary, "xcb_connection_has_error"));
    xDisconnect = reinterpret_cast<XDisconnect>(dlsym(xLibrary, "xcb_disconnect"));
    if (!connect || !hasError || !xDisconnect) {
        CloseDisplayProbe();
        return false;
    }
    xProbe = connect(display.empty() ? nullptr : display.c_str(), nullptr);
    const bool connected = xProbe && hasError(xProbe) == 0;
    if (!connected) CloseDisplayProbe();
    return connected;
}

bool ConnectWayland(const std::string& socketPath) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (socketPath.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const bool connected =
        connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return connected;
}

}  // namespace

std::optional<std::string> UnavailableDisplay(const EnvironmentReader& environment,
    const XConnector& connectX, const WaylandConnector& connectWayland) {
    const char* requested = environment("QT_QPA_PLATFORM");
    const char* xDisplay = environment("DISPLAY");
    const char* waylandDisplay = environment("WAYLAND_DISPLAY");
    const bool xNamed = xDisplay && *xDisplay;
    const bool waylandNamed = (waylandDisplay && *waylandDisplay) || environment("WAYLAND_SOCKET");

    std::vector<std::string> platforms;
    if (requested && *requested) {
        platforms = PlatformNames(requested);
    } else {
        if (!xNamed && !waylandNamed)
            return std::string("(neither DISPLAY nor WAYLAND_DISPLAY is set)");
        if (waylandNamed) platforms.push_back("wayland");
        if (xNamed) platforms.push_back("xcb");
    }

    std::string tried;
    for (const std::string& platform : platforms) {
        std::string what;
        if (platform == "xcb") {
            if (!xNamed) {
                what = "(DISPLAY is not set)";
            } else if (connectX(xDisplay)) {
                return std::nullopt;
            } else {
                what = std::string(xDisplay) + " (X11)";
            }
        } else if (IsWayland(platform)) {
            // A compositor that started the program hands it a connected
            // socket; there is nothing to try then.
            if (environment("WAYLAND_SOCKET")) return std::nullopt;
            const std::string path = WaylandSocketPath(environment);
            if (!path.empty() && connectWayland(path)) return std::nullopt;
            what = (waylandDisplay && *waylandDisplay ? std::string(waylandDisplay)
                                                      : std::string("wayland-0")) +
                   " (Wayland)";
        } else {
            return std::nullopt;
        }
        if (!tried.empty()) tried += " or ";
        tried += what;
    }
    if (tried.empty())  // QT_QPA_PLATFORM held only separators: Qt's default
        return UnavailableDisplay(
            [&](const char* name) {
                return std::strcmp(name, "QT_QPA_PLATFORM") == 0 ? nullptr : environment(name);
            },
            connectX, connectWayland);
    return tried;
}

void CloseDisplayProbe() {
    if (xProbe && xDisconnect) xDisconnect(xProbe);
    xProbe = nullptr;
    xDisconnect = nullptr;
    if (xLibrary) dlclose(xLibrary);
    xLibrary = nullptr;
}

std::optional<std::string> UnavailableDisplay() {
    return UnavailableDisplay(
        [](const char* name) { return std::getenv(name); }, ConnectX, ConnectWayland);
}

}  // namespace valutrix
