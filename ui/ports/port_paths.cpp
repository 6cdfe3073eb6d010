/*
 * Turns a port name into the device file to open, by way of whichever PortPaths object is
 * installed at that moment. Scopes put objects in and out of one global pointer, each remembering
 * the one before it, and current() reads that pointer on every call. All the lookups end in the
 * same built-in table when they have nothing better.
 */
#include "ui/ports/port_paths.h"

#include "ui/core/database.h"
#include "ui/core/table_ini.h"

#include <array>
#include <memory>

namespace tavelon::ui {

namespace {

struct DefaultPath {
    const char* port;
    const char* device;
};
constexpr std::array<DefaultPath, 6> defaultPaths = {{
    {"COM1", "/dev/ttyS0"},
    {"COM2", "/dev/ttyS1"},
    {"COM3", "/dev/ttyS2"},
    {"COM4", "/dev/ttyS3"},
    {"LPT1", "/dev/lp0"},
    {"LPT2", "/dev/lp1"},
}};

// Not owned; null stands for the plain defaults that current() keeps.
const PortPaths* installedPaths = nullptr;

// What the library installed at its start.
std::unique_ptr<ScopedPortPaths>& libraryPortPaths() {
    static std::unique_ptr<ScopedPortPaths> installed;
    return installed;
}

} // namespace

wxString PortPaths::devicePath(const wxString& portName) const {
    return defaultDevicePath(portName);
}

const PortPaths& PortPaths::current() {
    static const PortPaths defaults;
    return installedPaths ? *installedPaths : defaults;
}

ScopedPortPaths::ScopedPortPaths(const PortPaths& paths)
    : previous_(installedPaths) {
    // Only the address is kept, so paths must outlive this scope. Scopes must end in reverse order
    // of their start, or an ended one's paths come back.
    installedPaths = &paths;
}

ScopedPortPaths::~ScopedPortPaths() {
    installedPaths = previous_;
}

wxString defaultDevicePath(const wxString& portName) {
    // The match is exact, case included: "com1" gives an empty path.
    for (const DefaultPath& path : defaultPaths)
        if (portName == path.port)
            return path.device;
    return wxString();
}

wxString MappedPortPaths::devicePath(const wxString& portName) const {
    const auto found = paths_.find(portName);
    return found != paths_.end() ? found->second : defaultDevicePath(portName);
}

wxString SettingsPortPaths::devicePath(const wxString& portName) const {
    const wxString fallback = defaultDevicePath(portName);
    Database* database = Database::get();
    // Only the six port names are keys: no other text reaches the settings path.
    if (fallback.empty() || !database)
        return fallback;
    TableIni settings(*database, "_SETTINGS");
    const wxString stored = settings.Read("/Ports/" + portName, fallback);
    // A cleared value means the default too.
    return stored.empty() ? fallback : stored;
}

void installLibraryPortPaths() {
    // Static, so that it outlives the scope holding its address. A repeated call changes nothing
    // while that scope exists.
    static const SettingsPortPaths settingsPaths;
    if (!libraryPortPaths())
        libraryPortPaths() = std::make_unique<ScopedPortPaths>(settingsPaths);
}

void removeLibraryPortPaths() {
    libraryPortPaths().reset();
}

} // namespace tavelon::ui
